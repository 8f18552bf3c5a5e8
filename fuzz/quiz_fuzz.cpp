// The whole quiz on the headless console, with fuzzed category files, settings file, command
// tail, printer faults and keys.
// Input, in parts separated by a line holding "#" (fuzz_support.hpp):
//   0  the command tail ("S" sound, "C" monochrome)
//   1  the keys
//   2  "corvane.set" (no part: no settings file)
//   3-7  "cat1.dat" to "cat5.dat", laid over the fixture bank (no part or an empty one: the
//      fixture file; "!": no file)
//   8  "WRITE NUMBER COUNT": the printer's WRITE-th write fails with error NUMBER, COUNT times
// Checks: the program ends as it ends (or waits for a key the input does not have), the cursor
// is on the screen whenever the screen is shown, the bank is never written, the settings file
// only after a printout the printer took whole, and no other file appears.
#include <array>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

#include "console/errors.hpp"
#include "console/headless/headless.hpp"
#include "fuzz/fuzz_support.hpp"
#include "quiz/core/question_record.hpp"
#include "quiz/shell/startup.hpp"
#include "testing/scratch_dir.hpp"

namespace {

namespace fs = std::filesystem;

constexpr long MaxFileLength = 2 * quiz::CategoryFileLength;
constexpr int PrinterErrors[] = {24, 25, 27, 57, 61, 68};

std::string fileName(int category) { return "cat" + std::to_string(category) + ".dat"; }

const std::string& fixtureFile(int category) {
    static const std::array<std::string, quiz::CategoryCount + 1> files = [] {
        std::array<std::string, quiz::CategoryCount + 1> bank;
        for (int c = 1; c <= quiz::CategoryCount; ++c) {
            const std::optional<std::string> bytes = fuzz::readFile(fs::path(QUIZ_FIXTURE_DIR) / fileName(c));
            FUZZ_CHECK(bytes && static_cast<long long>(bytes->size()) == quiz::CategoryFileLength,
                       "the fixture bank is missing: build the quiz_fixture target");
            bank[static_cast<std::size_t>(c)] = *bytes;
        }
        return bank;
    }();
    return files[static_cast<std::size_t>(category)];
}

// A printer that also notes whether a printout was completed.
class FuzzPrinter : public console::CapturedPrinter {
public:
    void finish() override { finished = true; }
    bool finished = false;
};

void setPrinterFaults(FuzzPrinter& printer, std::string_view faults) {
    long values[3] = {0, 0, 0};
    for (long& value : values) {
        value = fuzz::takeNumber(faults, 0, 1000000);
        if (!faults.empty()) faults.remove_prefix(1);
    }
    printer.failAtWrite = static_cast<int>(values[0]);
    printer.failNumber = PrinterErrors[values[1] % std::size(PrinterErrors)];
    printer.failCount = static_cast<int>(values[2] % 4);
}

std::set<std::string> filesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const console::ScratchDir dir("quiz-fuzz");
    const fs::path& path = dir.path();
    const fuzz::Parts parts(fuzz::asText(data, size));

    std::array<std::optional<std::string>, quiz::CategoryCount + 1> bankBefore;
    for (int c = 1; c <= quiz::CategoryCount; ++c) {
        const auto part = parts[static_cast<std::size_t>(2 + c)];
        if (part && *part == "!") {
            fuzz::placeFile(path / fileName(c), "", std::nullopt, MaxFileLength);
        } else {
            fuzz::placeFile(path / fileName(c), fixtureFile(c), part.value_or(std::string_view()), MaxFileLength);
        }
        bankBefore[static_cast<std::size_t>(c)] = fuzz::readFile(path / fileName(c));
    }
    fuzz::placeFile(path / "corvane.set", "", parts[2], MaxFileLength);
    const std::optional<std::string> settingsBefore = fuzz::readFile(path / "corvane.set");

    FuzzPrinter printer;
    {
        console::HeadlessBackend backend;
        console::RecordedSound sound{backend};
        setPrinterFaults(printer, parts.text(8));
        console::Console con(console::Devices{backend, sound, printer}, path, std::string(parts.text(0)));
        fuzz::scriptKeys(backend, parts.text(1));
        backend.onPresent = [](const console::ScreenModel& screen) {
            FUZZ_CHECK(fuzz::cursorOnScreen(screen),
                       std::to_string(screen.cursorRow) + "," + std::to_string(screen.cursorColumn));
        };
        try {
            quiz::runQuiz(con);
            FUZZ_CHECK(false, "the quiz returned instead of ending");
        } catch (const console::ProgramExit&) {
        } catch (const console::ScriptExhausted&) {
        } catch (const console::RuntimeError&) {
        }
        FUZZ_CHECK(fuzz::cursorOnScreen(con.screen()), "cursor off the screen at the end");
    }

    for (int c = 1; c <= quiz::CategoryCount; ++c) {
        const std::optional<std::string>& before = bankBefore[static_cast<std::size_t>(c)];
        const std::optional<std::string> after = fuzz::readFile(path / fileName(c));
        // A missing category file is created empty when it is opened, and then reported missing.
        if (!before) {
            FUZZ_CHECK(!after || after->empty(), fileName(c) + " was written");
        } else {
            FUZZ_CHECK(after == before, fileName(c) + " changed");
        }
    }
    const std::optional<std::string> settingsAfter = fuzz::readFile(path / "corvane.set");
    if (settingsAfter != settingsBefore && !(!settingsBefore && settingsAfter && settingsAfter->empty())) {
        FUZZ_CHECK(printer.finished, "the settings file changed without a finished printout");
    }
    std::set<std::string> expected = {"corvane.set"};
    for (int c = 1; c <= quiz::CategoryCount; ++c) expected.insert(fileName(c));
    for (const std::string& name : filesIn(path)) FUZZ_CHECK(expected.count(name) != 0, "a new file: " + name);
    return 0;
}
