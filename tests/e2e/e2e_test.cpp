// The built programs in a pseudo-terminal, typed at with the bytes a terminal sends, their screens
// read back by a terminal emulator and compared with golden screens in tests/e2e/golden/.
//
// The clock is frozen with faketime: the planner's "today" is a fixed date, and the quiz seeds
// its random numbers from the clock, so its draws are the same on every run. The monotonic clock
// is left alone so that waits and animations run as usual.
//
// E2E_REMAKE=1 writes the goldens afresh (tests/e2e/remake-goldens.sh): each screen is taken
// once its program shows the text named with it and has then been quiet for a moment.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "testing/file_bytes.hpp"
#include "testing/program_pty.hpp"
#include "testing/quiz_fixture.hpp"
#include "testing/scratch_dir.hpp"
#include "tests/e2e/golden_screen.hpp"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Long enough for a sanitizer build on a busy machine; a passing run waits only for the screens.
constexpr auto ScreenTimeout = 15s;

// Terminal key bytes (xterm; the backend decodes the application-mode forms too).
constexpr std::string_view Enter = "\r";
constexpr std::string_view Esc = "\x1b";
constexpr std::string_view RightArrow = "\x1b[C";
constexpr std::string_view Insert = "\x1b[2~";
constexpr std::string_view PageUp = "\x1b[5~";

bool remaking() {
    const char* remake = std::getenv("E2E_REMAKE");
    return remake != nullptr && std::string(remake) == "1";
}

// A program started under a frozen clock, in its own directory.
Launch frozenAt(const std::string& program, const std::string& dateTime, const fs::path& directory) {
    Launch launch;
    launch.argv = {FAKETIME_PROGRAM, "-f", dateTime, program};
    launch.directory = directory;
    const char* asan = std::getenv("ASAN_OPTIONS");
    launch.environment = {"FAKETIME_DONT_FAKE_MONOTONIC=1", "CORVANE_AUDIO=none",
                          // faketime is preloaded ahead of a sanitizer build's runtime.
                          "ASAN_OPTIONS=verify_asan_link_order=0" + (asan != nullptr ? ":" + std::string(asan) : "")};
    return launch;
}

// Waits for the screen to be the golden one.
void expectSameScreen(ProgramPty& program, const std::string& golden) {
    const std::optional<std::string> expected = readGolden(golden);
    ASSERT_TRUE(expected) << "no golden screen " << goldenPath(golden) << ": run tests/e2e/remake-goldens.sh";
    std::string actual;
    const bool same = program.waitUntil(
        [&] {
            actual = goldenText(program.capture());
            return actual == *expected;
        },
        ScreenTimeout);
    if (same) return;
    const fs::path kept = fs::path(E2E_ACTUAL_DIR) / (golden + ".txt");
    fs::create_directories(kept.parent_path());
    std::ofstream(kept, std::ios::binary | std::ios::trunc) << actual;
    ADD_FAILURE() << golden << ": the screen differs from " << goldenPath(golden) << " (the screen shown is in " << kept
                  << ")" << goldenDifferences(*expected, actual);
}

// The same; remaking, waits for `ready` and then for quiet, and keeps the screen as the golden.
void expectScreen(ProgramPty& program, const std::string& golden, std::string_view ready) {
    if (!remaking()) return expectSameScreen(program, golden);
    ASSERT_TRUE(program.waitUntil([&] { return program.shows(ready); }, ScreenTimeout))
        << golden << ": never showed \"" << ready << "\"\n"
        << program.capture().text();
    program.waitForQuiet(300ms, ScreenTimeout);
    writeGolden(golden, goldenText(program.capture()));
}

// Waits for a screen between the goldens, one the flow passes through.
void waitFor(ProgramPty& program, std::string_view text) {
    ASSERT_TRUE(program.waitUntil([&] { return program.shows(text); }, ScreenTimeout))
        << "never showed \"" << text << "\"\n"
        << program.capture().text();
}

TEST(QuizEndToEnd, ManualGameFromTheTitleToTheScoreboard) {
    quiz::testing::QuizDirectory dir("e2e");
    ProgramPty quiz(frozenAt(CORVANE_PROGRAM, "2026-01-03 12:00:00", dir.path()));
    expectScreen(quiz, "corvane-title", "Press any key to continue.");
    quiz.type("x");
    expectScreen(quiz, "corvane-menu", "3) Print quiz(zes)");
    quiz.type("1");
    waitFor(quiz, "How many players");
    quiz.type("1");
    waitFor(quiz, "Player one");
    quiz.type("Ann");
    quiz.type(Enter);
    expectScreen(quiz, "corvane-board", "F2:  Get new round.");
    quiz.type(Enter);
    expectScreen(quiz, "corvane-question", "Type letter or use up and down arrows");
    quiz.type("a");
    expectScreen(quiz, "corvane-answered", "Press any key to continue.");
    quiz.type(" ");
    expectScreen(quiz, "corvane-board-after-answer", "F2:  Get new round.");
    quiz.type(Esc);
    expectScreen(quiz, "corvane-quit-box", "QUIT (y or n)?");
    // Declined: the board comes back as it was under the box.
    quiz.type("n");
    expectSameScreen(quiz, "corvane-board-after-answer");
    quiz.type(Esc);
    waitFor(quiz, "QUIT (y or n)?");
    quiz.type("y");
    expectScreen(quiz, "corvane-scoreboard", "Press any key to end.");
    quiz.type(" ");
    EXPECT_EQ(quiz.waitForExit(ScreenTimeout), 0);
}

TEST(QuizEndToEnd, CtrlAAtTheMenuIsRefusedLikeAnyOtherKey) {
    quiz::testing::QuizDirectory dir("e2e-ctrl");
    ProgramPty quiz(frozenAt(CORVANE_PROGRAM, "2026-01-03 12:00:00", dir.path()));
    waitFor(quiz, "Press any key to continue.");
    quiz.type("x");
    waitFor(quiz, "3) Print quiz(zes)");
    quiz.type("\x01");
    waitFor(quiz, "Please type 1,2 or 3.");
    quiz.type(Esc);
    waitFor(quiz, "QUIT (y or n)?");
    quiz.type("y");
    quiz.type(" ");
    EXPECT_EQ(quiz.waitForExit(ScreenTimeout), 0);
}

class PlannerDirectory {
public:
    explicit PlannerDirectory(bool withReadings = true) {
        const fs::path fixture = PLANNER_FIXTURE_DIR;
        fs::copy_file(fixture / "splift.pas", path() / "splift.pas");
        if (withReadings) fs::copy_file(fixture / "readings", path() / "readings");
    }
    [[nodiscard]] const fs::path& path() const { return scratch_.path(); }

private:
    console::ScratchDir scratch_{"e2e-planner"};
};

TEST(PlannerEndToEnd, PagesMarksAReadingAndStartsAfterIt) {
    PlannerDirectory dir;
    {
        ProgramPty planner(frozenAt(TOLVARA_PROGRAM, "2026-01-03 12:00:00", dir.path()));
        expectScreen(planner, "tolvara-day", "BIBLE READING");
        planner.type(RightArrow);
        expectScreen(planner, "tolvara-next-day", "Go back to today");
        planner.type(PageUp);
        expectSameScreen(planner, "tolvara-day");
        planner.type(RightArrow);
        expectSameScreen(planner, "tolvara-next-day");
        planner.type(Insert);
        planner.type(Esc);
        EXPECT_EQ(planner.waitForExit(ScreenTimeout), 0);
    }
    EXPECT_EQ(console::fileBytes(dir.path() / "marker"), " 2  ") << "the reading shown on the next day is marked";
    // The next start shows the reading after the marked one, on today's screen.
    ProgramPty planner(frozenAt(TOLVARA_PROGRAM, "2026-01-03 12:00:00", dir.path()));
    expectScreen(planner, "tolvara-day-after-mark", "BIBLE READING");
    planner.type(Esc);
    EXPECT_EQ(planner.waitForExit(ScreenTimeout), 0);
}

TEST(PlannerEndToEnd, EnterOpensTheReadingAndEscReturnsToTheDay) {
    PlannerDirectory dir;
    fs::copy_file(PLANNER_BIBLE_TEXT, dir.path() / "kjv.txt.gz");
    ProgramPty planner(frozenAt(TOLVARA_PROGRAM, "2026-01-03 12:00:00", dir.path()));
    expectScreen(planner, "tolvara-day", "BIBLE READING");
    planner.type(Enter);
    expectScreen(planner, "tolvara-reader", "In the beginning God created");
    planner.type(Esc);
    expectSameScreen(planner, "tolvara-day");
    planner.type(Esc);
    EXPECT_EQ(planner.waitForExit(ScreenTimeout), 0);
}

TEST(PlannerEndToEnd, AClockThatIsNotSetAsksForTheDate) {
    PlannerDirectory dir;
    ProgramPty planner(frozenAt(TOLVARA_PROGRAM, "1985-06-01 12:00:00", dir.path()));
    expectScreen(planner, "tolvara-date-entry", "for the year 2000 or later");
    planner.type("01/05/2026");
    planner.type(Enter);
    expectScreen(planner, "tolvara-entered-day", "BIBLE READING");
    planner.type(Esc);
    EXPECT_EQ(planner.waitForExit(ScreenTimeout), 0);
}

TEST(PlannerEndToEnd, AMissingDataFileStopsOnItsScreen) {
    PlannerDirectory dir(false);
    ProgramPty planner(frozenAt(TOLVARA_PROGRAM, "2026-01-03 12:00:00", dir.path()));
    expectScreen(planner, "tolvara-missing-files", "Press any key to end.");
    planner.type(" ");
    EXPECT_EQ(planner.waitForExit(ScreenTimeout), 1) << "the stop screen ends the program as a failure";
}

// Bytes typed far faster than the program can act on them, each flood ending in the middle of
// nothing: once it is over the program settles within moments and acts on the next key.
struct FloodCase {
    const char* name;
    std::string bytes;
};

std::string repeated(std::string_view unit, std::size_t times) {
    std::string bytes;
    bytes.reserve(unit.size() * times);
    for (std::size_t i = 0; i < times; ++i) bytes += unit;
    return bytes;
}

TEST(PlannerEndToEnd, AfterAFloodOfKeysThePlannerSettlesAndEscEndsIt) {
    const FloodCase cases[] = {
        // Up and Down page nothing, so the flood keeps to the fixture's few days.
        {"1.5 MB of arrow keys", repeated("\x1b[A\x1b[B", 250000)},
        {"one sequence of a million digits", "\x1b[" + std::string(1000000, '1') + "C"},
    };
    for (const FloodCase& c : cases) {
        PlannerDirectory dir;
        ProgramPty planner(frozenAt(TOLVARA_PROGRAM, "2026-01-03 12:00:00", dir.path()));
        waitFor(planner, "BIBLE READING");
        // The program's screens are read while the flood is typed, so neither side blocks.
        std::atomic<bool> typed = false;
        std::thread typist([&] {
            planner.type(c.bytes);
            typed = true;
        });
        // Short turns: a quiet program would hold a long wait for its output past the typing's end.
        const auto deadline = std::chrono::steady_clock::now() + 120s;
        while (!typed && std::chrono::steady_clock::now() < deadline) {
            planner.waitUntil([&] { return typed.load(); }, 100ms);
        }
        const bool allTyped = typed;
        typist.join();
        ASSERT_TRUE(allTyped) << c.name << ": the program stopped reading its keys";
        planner.waitForQuiet(1s, 30s);
        planner.type(Esc);
        EXPECT_EQ(planner.waitForExit(ScreenTimeout), 0) << c.name << ": Esc did not end the planner";
    }
}

}  // namespace
}  // namespace e2e
