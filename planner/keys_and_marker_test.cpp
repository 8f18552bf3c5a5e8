/*
 * Runs the planner in scratch folders and checks how the reading, the day and the marker file move
 * together, then checks the key codes on plannerKeyFor alone. The marker file carries the reading
 * from one run to the next, so tests write it beforehand, read its bytes afterwards, or start a
 * second machine on the same folder. Keys are queued before runPlanner, and the screen is read
 * once it waits for more. A clear count of 3 stands for start-up with one drawing.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "planner/keys_and_marker.hpp"
#include "testing/planner_fixture.hpp"

namespace planner {
namespace {

using namespace planner::testing;

// Tells a missing file, nullopt, from an empty one, an empty string: loadMarker must leave behind
// neither a file of its own making nor an empty one it found.
std::optional<std::string> markerBytes(const fs::path& dir) {
    if (!fs::exists(dir / "marker")) return std::nullopt;
    return fileBytes(dir / "marker");
}

// No key is pressed, so a marker with contents has to survive the run byte for byte. The reading
// is the marked number plus one, and the step from 366 to 1 is the same in any year; the year
// length matters only when paging.
TEST(Marker, TodaysReadingFollowsTheLastOneMarked) {
    struct Case {
        const char* what;
        std::optional<std::string> marker;  // none: no file
        int reading;
        std::optional<std::string> markerAfter;
    };
    const Case cases[] = {
        {"no marker file: none is left behind", std::nullopt, 1, std::nullopt},
        {"an empty file is removed", "", 1, std::nullopt},
        {"a NUL first byte: nothing marked", std::string(4, '\0'), 1, std::string(4, '\0')},
        {"12", " 12 ", 13, " 12 "},
        {"7", " 7  ", 8, " 7  "},
        {"365 goes on to 366, whatever the year", " 365", 366, " 365"},
        {"366 starts the plan again", " 366", 1, " 366"},
        {"edited by hand: letters end the number", " 7x ", 8, " 7x "},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        writeYear(dir.path());
        if (c.marker) writeBytes(dir.path() / "marker", *c.marker);
        console::HeadlessMachine m(dir.path());
        setToday(m, 2026, 3, 1);
        ASSERT_EQ(runPlanner(m), Ending::WaitingForKey) << c.what;
        EXPECT_EQ(shownReadingNumber(m), c.reading) << c.what;
        EXPECT_EQ(markerBytes(dir.path()), c.markerAfter) << c.what;
    }
}

// Only 366 wraps: a number past it asks for a reading that no file holds.
TEST(Marker, AMarkerPastThePlanEndsOnTheMissingFilesScreen) {
    // A marker of 367 gives 368 and 9999 gives 10000; readingAfterMarker turns only the sum 367
    // back to 1, so these numbers go through as they are.
    for (const std::string marker : {" 367", " 400", "9999"}) {
        ScratchDir dir;
        writeYear(dir.path());
        writeBytes(dir.path() / "marker", marker);
        console::HeadlessMachine m(dir.path());
        setToday(m, 2026, 3, 1);
        ASSERT_EQ(runPlanner(m), Ending::WaitingForKey) << marker;
        EXPECT_EQ(console::rowText(m.console.screen(), 1),
                  padTo("Sorry, I can't seem to find one of the files which ", 80))
            << marker;
        EXPECT_EQ(markerBytes(dir.path()), marker);
    }
}

TEST(Marker, InsMarksTheReadingOnScreenForTheNextRun) {
    ScratchDir dir;
    writeYear(dir.path());
    writeBytes(dir.path() / "marker", " 36 ");
    {
        console::HeadlessMachine m(dir.path());
        setToday(m, 2026, 3, 1);
        // Marker 36 makes today's reading 37, and three days ahead it is 40, which Ins writes. Ins
        // also makes 40 today's reading in memory, so PgUp shows 40 on day 60 and not 37.
        for (int i = 0; i < 3; ++i) m.backend.press(RightKey);
        m.backend.press(InsKey);
        m.backend.press(PgUpKey);
        ASSERT_EQ(runPlanner(m), Ending::WaitingForKey);
        EXPECT_EQ(markerBytes(dir.path()), " 40 ") << "marked three days ahead";
        // Today again, with the reading just marked.
        EXPECT_EQ(shownDayNumber(m), 60);
        EXPECT_EQ(m.text(5, 53, 65), "March 1, 2026");
        EXPECT_EQ(shownReadingNumber(m), 40);
        EXPECT_EQ(m.console.screen().clearCount, 7u) << "Ins draws nothing: title, text mode, five drawings";
    }
    console::HeadlessMachine m(dir.path());
    setToday(m, 2026, 3, 1);
    ASSERT_EQ(runPlanner(m), Ending::WaitingForKey);
    EXPECT_EQ(shownReadingNumber(m), 41);
}

// The date 15 June keeps the day itself clear of the year's ends, so only the reading wraps. A
// marker of 365 makes 366 today's reading even in a common year; nextDay finds it not below 365
// and goes to 1.
TEST(Paging, TheReadingWrapsAtTheYearLength) {
    struct Case {
        const char* what;
        int year;
        std::optional<std::string> marker;
        console::KeyPress key;
        int reading;
    };
    const Case cases[] = {
        {"back from 1 in a leap year", 2024, std::nullopt, LeftKey, 366},
        {"back from 1 in a common year", 2026, std::nullopt, LeftKey, 365},
        {"on from 365 in a common year", 2026, " 364", RightKey, 1},
        {"on from 366 in a common year", 2026, " 365", RightKey, 1},
        {"on from 365 in a leap year", 2024, " 364", RightKey, 366},
        {"on from 366 in a leap year", 2024, " 365", RightKey, 1},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        writeYear(dir.path());
        if (c.marker) writeBytes(dir.path() / "marker", *c.marker);
        console::HeadlessMachine m(dir.path());
        setToday(m, c.year, 6, 15);
        m.backend.press(c.key);
        ASSERT_EQ(runPlanner(m), Ending::WaitingForKey) << c.what;
        EXPECT_EQ(shownReadingNumber(m), c.reading) << c.what;
    }
}

// At either end the handler beeps and returns before touching the state or asking for a redraw,
// which is why the clear count stays at 3 and the day number is unchanged.
TEST(Paging, TheEndsOfTheYearBeepAndDrawNothing) {
    struct Case {
        int year;
        unsigned month, day;
        console::KeyPress key;
        int dayNumber;
    };
    const Case cases[] = {
        {2026, 1, 1, LeftKey, 1},
        {2026, 12, 31, RightKey, 365},
        {2024, 12, 31, RightKey, 366},
        {2024, 1, 1, LeftKey, 1},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        writeYear(dir.path());
        console::HeadlessMachine m(dir.path());
        setToday(m, c.year, c.month, c.day);
        m.backend.press(c.key);
        ASSERT_EQ(runPlanner(m), Ending::WaitingForKey);
        EXPECT_EQ(m.beeps(), 1) << c.dayNumber;
        EXPECT_EQ(m.console.screen().clearCount, 3u) << c.dayNumber << ": drawn once, at start-up";
        EXPECT_EQ(shownDayNumber(m), c.dayNumber);
    }
}

TEST(Paging, AwayFromTodayAndBack) {
    ScratchDir dir;
    writeYear(dir.path());
    writeBytes(dir.path() / "marker", " 39 ");
    // Starts a fresh machine on the same folder for each key list. Neither list contains Ins, so
    // the marker stays at 39 and both runs begin at reading 40.
    auto run = [&](const std::vector<console::KeyPress>& keys, auto&& check) {
        console::HeadlessMachine m(dir.path());
        setToday(m, 2024, 2, 28);
        for (const auto& k : keys) m.backend.press(k);
        ASSERT_EQ(runPlanner(m), Ending::WaitingForKey);
        check(m);
    };
    run({RightKey, RightKey}, [](console::HeadlessMachine& m) {
        EXPECT_EQ(shownReadingNumber(m), 42);
        EXPECT_EQ(m.text(5, 16, 22), "Friday ");
        EXPECT_EQ(m.text(5, 53, 65), "March 1, 2024") << "29 February lies between";
        EXPECT_EQ(m.text(22, 29, 50), "PgUp  Go back to today");
    });
    // The paging handlers work out onToday again from the day numbers at each step, so arriving
    // back with the arrows removes the PgUp line just as PgUp would.
    run({RightKey, RightKey, LeftKey, LeftKey}, [](console::HeadlessMachine& m) {
        EXPECT_EQ(shownReadingNumber(m), 40);
        EXPECT_EQ(m.text(5, 16, 24), "Wednesday");
        EXPECT_EQ(m.text(5, 49, 65), "February 28, 2024");
        EXPECT_EQ(m.text(22, 1, 80), std::string(80, ' ')) << "the line is gone";
    });
}

TEST(KeyLoop, TypeAheadIsDroppedAfterADrawing) {
    ScratchDir dir;
    writeYear(dir.path());
    writeBytes(dir.path() / "marker", " 19 ");
    console::HeadlessMachine m(dir.path());
    setToday(m, 2026, 3, 1);
    // Right, and twelve keys typed while its drawing is made: ten Left arrows are dropped, the
    // last two (Ins, then Right) are acted on.
    std::vector<console::KeyPress> keys{RightKey};
    for (int i = 0; i < 10; ++i) keys.push_back(LeftKey);
    // Ins comes before Right because it asks for no redraw: the loop goes on reading without
    // another discard, and Right survives. Starting at day 60 and reading 20, the first Right
    // gives 61 and 21, Ins marks 21, and the last Right gives 62 and 22.
    keys.push_back(InsKey);
    keys.push_back(RightKey);
    m.backend.pressAll(keys);
    ASSERT_EQ(runPlanner(m), Ending::WaitingForKey);
    EXPECT_EQ(shownDayNumber(m), 62);
    EXPECT_EQ(shownReadingNumber(m), 22);
    EXPECT_EQ(markerBytes(dir.path()), " 21 ");
}

TEST(KeyLoop, OtherKeysAreIgnoredAndEscEnds) {
    ScratchDir dir;
    writeYear(dir.path());
    console::HeadlessMachine m(dir.path());
    setToday(m, 2026, 3, 1);
    // Keypad arrows under NumLock, other extended keys and letters (Enter opens the reader).
    for (const auto& k : {console::characterKey('4'), console::characterKey('6'), key(console::ScanCode::Up),
                          key(console::ScanCode::PgDn), key(console::ScanCode::F2), console::characterKey('q'),
                          console::characterKey(0xE9)}) {
        m.backend.press(k);
    }
    ASSERT_EQ(runPlanner(m), Ending::WaitingForKey);
    EXPECT_EQ(m.console.screen().clearCount, 3u);
    EXPECT_EQ(m.beeps(), 0);
    EXPECT_EQ(shownDayNumber(m), 60);

    console::HeadlessMachine quit(dir.path());
    setToday(quit, 2026, 3, 1);
    quit.backend.press(RightKey);
    quit.backend.press(EscKey);
    ASSERT_EQ(runPlanner(quit), Ending::Ended);
    ExpectedScreen black(attr(10, 0));
    EXPECT_TRUE(sameScreen(quit.console.screen(), black)) << "cleared in the legend colours, on black";
    // Neither run marked a reading, so the marker file created at start-up must have been removed
    // again.
    EXPECT_FALSE(fs::exists(dir.path() / "marker"));
}

// An extended key is a NUL followed by its scan code, so "K" alone is a letter and is ignored. The
// length 2 is needed in the table: built without it, a string would end at the leading NUL and be
// empty.
TEST(KeyLoop, KeysByTheirCodes) {
    struct Case {
        std::string code;
        PlannerKey key;
    };
    const Case cases[] = {
        {"\x1b", PlannerKey::Quit},
        {std::string("\0K", 2), PlannerKey::PreviousDay},
        {std::string("\0M", 2), PlannerKey::NextDay},
        {std::string("\0R", 2), PlannerKey::MarkReading},
        {std::string("\0I", 2), PlannerKey::BackToToday},
        {std::string("\0H", 2), PlannerKey::Ignored},
        {"K", PlannerKey::Ignored},
        {"M", PlannerKey::Ignored},
        {"\r", PlannerKey::OpenReading},
        {std::string("\0\x1c", 2), PlannerKey::Ignored},
    };
    for (const Case& c : cases) EXPECT_EQ(plannerKeyFor(c.code), c.key) << console::cp437ToUtf8(c.code);
}

}  // namespace
}  // namespace planner
