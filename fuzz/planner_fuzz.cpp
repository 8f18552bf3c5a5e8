// The whole planner on the headless console, with fuzzed data files, marker, date and keys.
// Input, in parts separated by a line holding "#" (fuzz_support.hpp):
//   0  "YEAR MONTH DAY MONO": the clock's date (a year before 1988 asks for the date) and,
//      when MONO is 1, a monochrome display
//   1  the keys
//   2  "marker" (no part: no marker)
//   3  "splift.pas", 4 "readings": laid over a year of plain records (no part or an empty one:
//      those records; "!": no file)
// Checks: the program ends as it ends (or waits for a key the input does not have), the cursor
// is on the screen whenever the screen is shown, the data files are never changed, and the
// marker only by Ins and only to a reading number.
#include <chrono>
#include <cstdint>
#include <string>

#include "console/errors.hpp"
#include "console/headless/headless.hpp"
#include "fuzz/fuzz_support.hpp"
#include "planner/day_screen.hpp"
#include "planner/keys_and_marker.hpp"
#include "planner/planner.hpp"
#include "testing/scratch_dir.hpp"

namespace {

namespace fs = std::filesystem;

constexpr long MaxFileLength = 400 * planner::DayTextRecord::Length;

std::string padded(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

const std::string& plainDays() {
    static const std::string days = [] {
        std::string bytes;
        for (int n = 1; n <= 366; ++n) {
            bytes += padded("The text of day " + std::to_string(n) + ".", planner::DayTextRecord::DayTextWidth);
            bytes += padded("Heading of day " + std::to_string(n), planner::DayTextRecord::DayHeadingWidth);
        }
        return bytes;
    }();
    return days;
}

const std::string& plainReadings() {
    static const std::string readings = [] {
        std::string bytes;
        for (int n = 1; n <= 366; ++n) bytes += padded("Reading " + std::to_string(n), planner::ReadingRecord::Length);
        return bytes;
    }();
    return readings;
}

void placeDataFile(const fs::path& file, const std::string& base, std::optional<std::string_view> part) {
    if (part && *part == "!") {
        fuzz::placeFile(file, base, std::nullopt, MaxFileLength);
    } else {
        fuzz::placeFile(file, base, part.value_or(std::string_view()), MaxFileLength);
    }
}

std::chrono::system_clock::time_point clockAt(std::string_view header) {
    using namespace std::chrono;
    long values[3] = {2026, 1, 1};
    for (long& value : values) {
        value = fuzz::takeNumber(header, value, 100000);
        if (!header.empty()) header.remove_prefix(1);
    }
    const int year = static_cast<int>(1970 + (values[0] - 1970 + 230 * 1000) % 230);
    const unsigned month = static_cast<unsigned>((values[1] + 11) % 12 + 1);
    // Day 31 of a short month runs on into the next, as a clock's day count would.
    const sys_days first = sys_days{std::chrono::year{year} / std::chrono::month{month} / 1};
    return first + days{(values[2] + 30) % 31} + hours{12};
}

bool monochrome(std::string_view header) {
    for (int i = 0; i < 3; ++i) {
        fuzz::takeNumber(header, 0, 100000);
        if (!header.empty()) header.remove_prefix(1);
    }
    return fuzz::takeNumber(header, 0, 1) == 1;
}

bool typesIns(std::string_view keys) {
    for (const console::KeyGroup& group : fuzz::keyGroups(keys)) {
        for (const console::KeyPress& key : group.keys) {
            if (key.isExtended() && key.scanCode == console::ScanCode::Ins) return true;
        }
    }
    return false;
}

void checkMarker(const std::optional<std::string>& before, const std::optional<std::string>& after, bool insTyped) {
    if (after == before) return;
    // An empty marker is what reading a missing one leaves; it goes again.
    if (before && before->empty() && !after) return;
    FUZZ_CHECK(insTyped, "the marker changed without Ins");
    FUZZ_CHECK(after.has_value(), "the marker went away");
    const std::size_t length = planner::MarkerRecord::Length;
    FUZZ_CHECK(after->size() >= length, "a short marker");
    bool written = false;
    for (int reading = 1; reading <= 366 && !written; ++reading)
        written = after->substr(0, length) == planner::markerText(reading);
    FUZZ_CHECK(written, "the marker holds \"" + after->substr(0, length) + "\"");
    if (before && before->size() > length)
        FUZZ_CHECK(after->substr(length) == before->substr(length), "past the marker record");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const console::ScratchDir dir("planner-fuzz");
    const fs::path& path = dir.path();
    const fuzz::Parts parts(fuzz::asText(data, size));

    placeDataFile(path / "splift.pas", plainDays(), parts[3]);
    placeDataFile(path / "readings", plainReadings(), parts[4]);
    fuzz::placeFile(path / "marker", "", parts[2], MaxFileLength);
    const std::optional<std::string> daysBefore = fuzz::readFile(path / "splift.pas");
    const std::optional<std::string> readingsBefore = fuzz::readFile(path / "readings");
    const std::optional<std::string> markerBefore = fuzz::readFile(path / "marker");

    {
        console::HeadlessMachine m{path};
        m.backend.setWallClock(clockAt(parts.text(0)));
        m.backend.setMonochrome(monochrome(parts.text(0)));
        fuzz::scriptKeys(m.backend, parts.text(1));
        m.backend.onPresent = [](const console::ScreenModel& screen) {
            FUZZ_CHECK(fuzz::cursorOnScreen(screen),
                       std::to_string(screen.cursorRow) + "," + std::to_string(screen.cursorColumn));
        };
        try {
            planner::startPlanner(m.console);
        } catch (const console::ProgramExit&) {
        } catch (const console::ScriptExhausted&) {
        } catch (const console::RuntimeError&) {
        }
        FUZZ_CHECK(fuzz::cursorOnScreen(m.console.screen()), "cursor off the screen at the end");
    }

    for (const auto& [name, before] : {std::pair{"splift.pas", daysBefore}, std::pair{"readings", readingsBefore}}) {
        const std::optional<std::string> after = fuzz::readFile(path / name);
        // A missing data file is created empty when the planner opens it.
        if (!before) {
            FUZZ_CHECK(!after || after->empty(), std::string(name) + " was written");
        } else {
            FUZZ_CHECK(after == before, std::string(name) + " changed");
        }
    }
    checkMarker(markerBefore, fuzz::readFile(path / "marker"), typesIns(parts.text(1)));
    return 0;
}
