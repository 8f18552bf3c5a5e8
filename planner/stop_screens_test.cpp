/*
 * Runs the planner on a headless console and compares the screen it stops on, text and colours,
 * with an expected one. checkStopScreen does the work for the case table and for both
 * write-protection tests: one run without a final key to look at the waiting screen, one with a
 * key to look at the end of the program. The remaining test checks what a start with a data file
 * absent leaves in the directory. Data files are written before a machine is started, since the
 * planner reads them from the directory the machine was given.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "testing/planner_fixture.hpp"
#include "testing/read_only_dir.hpp"

namespace planner {
namespace {

using namespace planner::testing;

// Puts the strings on successive rows from `row`, column 1, over an otherwise empty screen in
// `attribute`. An empty string still uses up a row, which is how the blank lines of a stop screen
// are counted.
ExpectedScreen linesFrom(int row, const std::vector<std::string>& lines, std::uint8_t attribute) {
    ExpectedScreen e(attribute);
    for (const std::string& line : lines) e.put(row++, 1, line, attribute);
    return e;
}

// The blank at the end of the first string is printed by the screen as well. The empty entry
// stands for the bare printLine(), so the last line falls on row 7.
const std::vector<std::string> MissingFilesLines = {
    "Sorry, I can't seem to find one of the files which ",
    "I need to run this program. I must be able to find these",
    "files:  'splift.pas', and 'readings'.",
    "These files must be in the same directory as tolvara.exe,",
    "and you must be in that directory when you start the program.",
    "",
    "Press any key to end.",
};

// The error trap moves to row 10 before printing this text, so its cases pass 10 as firstRow and
// the four entries fall on rows 10 to 13.
const std::vector<std::string> WriteProtectLines = {
    "DO NOT WRITE-PROTECT YOUR TOLVARA DISK.  Please remove",
    "the tab and run the program again.",
    "",
    "Press any key to end program.",
};

// `numberLine` has to carry the blanks that printNumber puts round a number: " 5 ", " at line "
// and " 0 " join to " 5  at line  0 ", with two blanks on either side of the words.
std::vector<std::string> errorLines(const std::string& numberLine) {
    return {"Please notify the author of the following error:", numberLine, "List the equipment that you are using.",
            "", "Press any key to end program."};
}

// One way to reach a stop screen. `files` fills the directory and is called by the table test
// only, without a check, so each table entry needs one; the write-protection tests leave it empty
// because their disk is already filled. `script` may be empty, and then the start alone must lead
// to the screen.
struct StopCase {
    const char* what;
    std::function<void(const fs::path&)> files;
    bool mono = false;
    std::function<void(console::HeadlessMachine&)> script;
    int firstRow = 1;
    std::vector<std::string> lines;
    std::uint8_t attribute = 0;
    bool keyRead = true;  // the missing-files screen takes its key; the error trap leaves it
};

// The screen while it waits, then, with a key, the end: cleared in the same colours.
void checkStopScreen(const StopCase& c, const fs::path& dir) {
    {
        // This machine gets no key for the stop screen, so the run halts with the text still
        // displayed. The block destroys it before the second machine starts on the same directory.
        console::HeadlessMachine m(dir);
        m.backend.setMonochrome(c.mono);
        setToday(m, 2026, 1, 8);
        if (c.script) c.script(m);
        ASSERT_EQ(runPlanner(m), Ending::WaitingForKey) << c.what;
        EXPECT_TRUE(sameScreen(m.console.screen(), linesFrom(c.firstRow, c.lines, c.attribute))) << c.what;
    }
    // The second run repeats the same steps on whatever the first left in the directory, such as a
    // data file created empty, and must reach the same stop screen. The extra key comes after the
    // script, so the stop screen is what meets it.
    console::HeadlessMachine m(dir);
    m.backend.setMonochrome(c.mono);
    setToday(m, 2026, 1, 8);
    if (c.script) c.script(m);
    m.backend.press(console::characterKey('x'));
    ASSERT_EQ(runPlanner(m), Ending::Failed) << c.what;
    // Nothing is put on the expected screen: endPlanner clears the text, and the attribute shows
    // that the colours were kept.
    EXPECT_TRUE(sameScreen(m.console.screen(), ExpectedScreen(c.attribute))) << c.what << ": cleared at the end";
    // Left in the keyboard itself, not only in the console, so the shell gets it.
    EXPECT_EQ(m.backend.scriptEmpty(), c.keyRead) << c.what;
    EXPECT_EQ(m.console.keyWaiting(), !c.keyRead) << c.what;
}

TEST(StopScreens, MissingRecordsAndRunTimeErrors) {
    const StopCase cases[] = {
        {"no readings: red on black, as at start-up",
         [](const fs::path& d) { writeDays(d, 366); },
         false,
         {},
         1,
         MissingFilesLines,
         attr(4, 0)},
        {"no splift.pas",
         [](const fs::path& d) { writeReadings(d, 366); },
         false,
         {},
         1,
         MissingFilesLines,
         attr(4, 0)},
        {"reading 366 of a 365-record file",
         [](const fs::path& d) {
             writeDays(d, 366);
             writeReadings(d, 365);
             // The start shows the reading after the marked one, so a marker of 365 asks for
             // reading 366, one past the end of this file.
             writeBytes(d / "marker", " 365");
         },
         false,
         {},
         1,
         MissingFilesLines,
         attr(4, 0)},
        {"a short splift.pas paged past its end: the legend colours", copyFixture, false,
         [](console::HeadlessMachine& m) { m.backend.press(RightKey); }, 1, MissingFilesLines, attr(10, 0)},
        {"the same on a monochrome display", copyFixture, true,
         [](console::HeadlessMachine& m) { m.backend.press(RightKey); }, 1, MissingFilesLines, attr(7, 0)},
        {"13/1/90 typed at the date prompt: error 5", writeYear, false,
         [](console::HeadlessMachine& m) {
             // The script runs after checkStopScreen has set its own date, so this one replaces 8
             // January 2026.
             setToday(m, 1987, 12, 31);
             m.backend.typeLine("13/1/90");
         },
         1, errorLines(" 5  at line  0 "), attr(4, 0), false},
        {"a data file the disk cannot open: error 75",
         [](const fs::path& d) {
             writeReadings(d, 366);
             // A directory under the data file's name exists but cannot be opened as a file, which
             // leads to the error trap instead of the missing-files screen.
             fs::create_directory(d / "splift.pas");
         },
         false,
         {},
         1,
         errorLines(" 75  at line  0 "),
         attr(4, 0),
         false},
    };
    for (const StopCase& c : cases) {
        // A new directory for each case, so files written or created in one cannot satisfy the
        // next.
        ScratchDir dir;
        c.files(dir.path());
        checkStopScreen(c, dir.path());
    }
}

TEST(StopScreens, MissingDataFilesAreLeftBehindEmpty) {
    // The loop variable is a std::string, not a const char*, so the comparisons below are made on
    // the text and not on pointers.
    for (const std::string missing : {"readings", "splift.pas"}) {
        ScratchDir dir;
        if (missing != "splift.pas") writeDays(dir.path(), 366);
        if (missing != "readings") writeReadings(dir.path(), 366);
        console::HeadlessMachine m(dir.path());
        setToday(m, 2026, 1, 8);
        ASSERT_EQ(runPlanner(m), Ending::WaitingForKey) << missing;
        ASSERT_TRUE(fs::exists(dir.path() / missing));
        // Opening the absent file creates it with no records in it, and the missing-files screen
        // does not remove it. The run stops before any marker is made.
        EXPECT_EQ(fs::file_size(dir.path() / missing), 0u) << missing;
        EXPECT_FALSE(fs::exists(dir.path() / "marker"));
    }
}

// Maps each file name to its bytes. Comparing the maps from before and after a run shows a changed
// file as well as one added or removed.
std::map<std::string, std::string> contents(const fs::path& dir) {
    std::map<std::string, std::string> all;
    for (const auto& entry : fs::directory_iterator(dir))
        all[entry.path().filename().string()] = fileBytes(entry.path());
    return all;
}

TEST(StopScreens, AWriteProtectedDiskAtStartUp) {
    ScratchDir scratch;
    console::ReadOnlyDir disk(scratch.path() / "disk", [](const fs::path& d) { writeYear(d); });
    // Without a directory that really refuses writes the test would prove nothing, so it is
    // skipped with the reason given.
    if (!disk.failure().empty()) GTEST_SKIP() << disk.failure();
    const auto before = contents(disk.path());
    // No marker yet: it cannot be created to be read.
    checkStopScreen({"no marker on a write-protected disk", {}, false, {}, 10, WriteProtectLines, attr(4, 0), false},
                    disk.path());
    EXPECT_EQ(contents(disk.path()), before);
}

TEST(StopScreens, InsOnAWriteProtectedDisk) {
    ScratchDir scratch;
    console::ReadOnlyDir disk(scratch.path() / "disk", [](const fs::path& d) {
        // The marker is there from the start, unlike in the test above, so start-up succeeds and
        // the first write is the one Ins asks for.
        writeYear(d);
        writeBytes(d / "marker", " 12 ");
    });
    if (!disk.failure().empty()) GTEST_SKIP() << disk.failure();
    const auto before = contents(disk.path());
    {
        console::HeadlessMachine m(disk.path());
        setToday(m, 2026, 1, 8);
        ASSERT_EQ(runPlanner(m), Ending::WaitingForKey);
        EXPECT_EQ(shownReadingNumber(m), 13) << "the marker is read from the protected disk";
    }
    // A day screen has been drawn by the time Ins fails, so the legend colours are expected here
    // and not the red of start-up.
    checkStopScreen({"Ins on a write-protected disk",
                     {},
                     false,
                     [](console::HeadlessMachine& m) { m.backend.press(InsKey); },
                     10,
                     WriteProtectLines,
                     attr(10, 0),
                     false},
                    disk.path());
    // The failed Ins must leave the marker at 12 and add no file.
    EXPECT_EQ(contents(disk.path()), before);
}

}  // namespace
}  // namespace planner
