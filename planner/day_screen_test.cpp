/*
 * Checks the drawn day in two ways: the text helpers are called directly on blank-padded fields,
 * and complete planner runs on a headless machine are judged by the screen they leave. A run test
 * fills a scratch folder with data files, sets the date and queues its keys before runPlanner,
 * which returns once it waits for a further key. dayScreen builds the expected screen from a
 * DayView, with positions and attributes written out here instead of taken from the drawing code.
 * A change of layout therefore has to be made here as well.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "planner/day_screen.hpp"
#include "testing/planner_fixture.hpp"

namespace planner {
namespace {

using namespace planner::testing;

TEST(DayText, WrapsIntoFourLinesAtBlanks) {
    struct Case {
        const char* what;
        std::string text;
        std::array<std::string, 4> lines;
    };
    const std::string sentence = "Thirty characters of sentence.";
    const std::string blankAt50 =
        "Moses turned aside to see why the bush did not go out. Only then did God call his name. Turn aside today.";
    const std::string thirties = std::string(30, 'a') + ' ' + std::string(30, 'b') + ' ' + std::string(30, 'c') + ' ' +
                                 std::string(30, 'd') + ' ' + std::string(30, 'e');
    const std::string longWord = std::string(55, 'x') + " tail";
    const Case cases[] = {
        {"a short sentence and its padding",
         sentence,
         {sentence + std::string(20, ' '), std::string(49, ' '), std::string(49, ' '), std::string(9, ' ')}},
        {"a blank in position 50",
         blankAt50,
         {"Moses turned aside to see why the bush did not go ", "out. Only then did God call his name. Turn aside ",
          "today." + std::string(44, ' '), std::string(10, ' ')}},
        {"line 4 takes whatever is left",
         thirties,
         {std::string(30, 'a') + ' ', std::string(30, 'b') + ' ', std::string(30, 'c') + ' ',
          std::string(30, 'd') + ' ' + std::string(30, 'e') + std::string(6, ' ')}},
        {"no blank in the first 50 positions: cut at 50",
         longWord,
         {std::string(50, 'x'), std::string(5, 'x') + " tail" + std::string(40, ' '), std::string(49, ' '),
          std::string(9, ' ')}},
        {"a text of blanks",
         "",
         {std::string(50, ' '), std::string(49, ' '), std::string(49, ' '), std::string(9, ' ')}},
    };
    for (const Case& c : cases) {
        const auto lines = wrapDayText(padTo(c.text, 160));
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(lines[static_cast<std::size_t>(i)], c.lines[static_cast<std::size_t>(i)])
                << c.what << ", line " << i + 1;
        }
    }
}

// The window is positions 1 to 20: a star at 20 counts, one at 25 stays ordinary text. With two
// stars in the window, at 5 and 12, the heading is cut before the later one, so the first remains
// visible.
TEST(DayText, TheStarWithinTheFirstTwentyMarksTheDay) {
    struct Case {
        std::string heading;
        bool starred;
        std::string shown;
    };
    const Case cases[] = {
        {"Psalm 23*", true, "Psalm 23"},
        {"Psalm 23: the shepherd's* psalm", false, "Psalm 23: the shepherd's* psalm"},
        {"Acts*2:1-13*Pentecost", true, "Acts*2:1-13"},
        {"*Week one", true, ""},
        {"Nineteen characters*", true, "Nineteen characters"},
        {"No star at all", false, "No star at all"},
    };
    for (const Case& c : cases) {
        const ShownHeading shown = shownHeading(padTo(c.heading, 40));
        EXPECT_EQ(shown.starred, c.starred) << c.heading;
        EXPECT_EQ(shown.text, c.starred ? c.shown : padTo(c.shown, 40))
            << c.heading << ": an unstarred heading keeps its padding";
    }
}

// What one day screen shows, in the words of the layout.
struct DayView {
    std::string weekday;
    std::string date;
    int dayNumber = 0;
    std::string heading;  // as printed, padding included
    std::array<std::string, 4> lines;
    bool starred = false;
    std::string reading;
    bool onToday = true;
};

// The order of the puts matters: the frame fills rows 4 to 17 with blanks first, then the divider
// and the items replace parts of it. The cleared argument is the attribute expected in cells
// nothing is drawn on.
ExpectedScreen dayScreen(const DayView& v, bool mono, std::uint8_t cleared) {
    ExpectedScreen e(cleared);
    const std::uint8_t box = mono ? attr(7, 0) : attr(12, 1);
    const std::uint8_t date = mono ? attr(7, 0) : attr(14, 1);
    const std::uint8_t text = mono ? attr(7, 0) : attr(15, 1);
    const std::uint8_t keys = mono ? attr(0, 7) : attr(15, 2);
    const std::uint8_t legend = mono ? attr(7, 0) : attr(10, 0);
    const std::string h(54, '\xC4');
    e.put(
        3, 13,
        "\xDA" + std::string(9, '\xC4') + "\xD7" + std::string(33, '\xC4') + "\xD7" + std::string(10, '\xC4') + "\xBF",
        box);
    for (int row = 4; row <= 17; ++row) e.put(row, 13, "\xB3" + std::string(54, ' ') + "\xB3", box);
    e.put(8, 13, "\xC3" + h + "\xB4", box);
    e.put(18, 13, "\xC0" + h + "\xD9", box);
    if (!mono) {
        e.put(19, 13, std::string(56, '\xDB'), attr(9, 0));
        for (int row = 3; row <= 19; ++row) e.put(row, 69, "\xDB", attr(9, 0));
    }
    e.put(5, 16, v.weekday, date);
    // Right-aligned to end in column 65: the 15 characters of "January 1, 2026" start in column
    // 51.
    e.put(5, 66 - static_cast<int>(v.date.size()), v.date, date);
    e.put(7, 36, "DAY #" + std::to_string(v.dayNumber), date);
    e.put(10, 16, v.heading, text);
    for (int i = 0; i < 4; ++i) e.put(12 + i, 16, v.lines[static_cast<std::size_t>(i)], v.starred ? attr(12, 1) : text);
    const std::string reading = "BIBLE READING:  " + v.reading;
    // Centred on 80 columns, with an odd remainder rounded down: "Genesis 1-3" makes a line of 27,
    // and 53 / 2 gives column 26.
    e.put(17, static_cast<int>(80 - reading.size()) / 2, reading, text);
    if (!v.onToday) {
        e.put(22, 29, "PgUp", attr(15, 2));
        e.put(22, 33, "  Go back to today", attr(10, 0));
    }
    e.put(24, 1, "\x1B\x1A", keys);
    e.put(24, 5, "previous/next", legend);
    e.put(24, 32, "Ins", keys);
    e.put(24, 37, "mark reading", legend);
    e.put(24, 71, "ESC", keys);
    e.put(24, 76, "exit", legend);
    return e;
}

const DayView FixtureDay1{
    "Thursday",
    "January 1, 2026",
    1,
    padTo("Genesis 1:1 - A beginning", 40),
    {"Every plan starts somewhere. Before the first ", "page of this year was turned, God was already at ",
     "work. Begin with him, one chapter at a time.      ", std::string(14, ' ')},
    false,
    "Genesis 1-3"};
// A starred heading comes without padding, unlike that of day 1. The reading follows the marker
// and not the date, so it is the same on all three fixture days when they are today.
const DayView FixtureDay2{
    "Friday",
    "January 2, 2026",
    2,
    "Psalm 23",
    {"A pause to look back. Which verse from this week ", "stayed with you? Read it once more, slowly, and ",
     "carry it into the days ahead.                     ", std::string(12, ' ')},
    true,
    "Genesis 1-3"};
const DayView FixtureDay3{
    "Saturday",
    "January 3, 2026",
    3,
    "Acts*2:1-13",
    {"Wind and fire, and every hearer caught the words ", "in a language of home. The good news was never ",
     "meant for one tongue only.                        ", std::string(13, ' ')},
    true,
    "Genesis 1-3"};

// Takes the view by value, so the shared fixture constants stay as they are. The reading has to be
// given anew because paging moves the reading along with the day.
DayView awayFromToday(DayView v, std::string reading) {
    v.onToday = false;
    v.reading = std::move(reading);
    return v;
}

// The cleared value tells a first drawing from a later one: start-up leaves attr(4, 0) in
// untouched cells on both displays, while a redraw after a paging key leaves the legend's
// attribute, attr(10, 0) in colour and attr(7, 0) in monochrome.
TEST(DayScreen, EveryItemAtItsPlaceInItsColours) {
    struct Case {
        const char* what;
        bool mono;
        unsigned today;  // January 2026, day of the fixture
        std::vector<console::KeyPress> keys;
        DayView view;
        std::uint8_t cleared;
    };
    const Case cases[] = {
        {"colour, unstarred, at start-up", false, 1, {}, FixtureDay1, attr(4, 0)},
        {"monochrome, unstarred", true, 1, {}, FixtureDay1, attr(4, 0)},
        {"colour, starred", false, 2, {}, FixtureDay2, attr(4, 0)},
        {"monochrome, starred", true, 2, {}, FixtureDay2, attr(4, 0)},
        {"two stars: the shown heading ends before the second", false, 3, {}, FixtureDay3, attr(4, 0)},
        {"colour, a day ahead: the PgUp line",
         false,
         1,
         {RightKey},
         awayFromToday(FixtureDay2, "Psalms 22-24"),
         attr(10, 0)},
        {"monochrome, a day ahead", true, 1, {RightKey}, awayFromToday(FixtureDay2, "Psalms 22-24"), attr(7, 0)},
        {"colour, back on today: the line is gone", false, 1, {RightKey, LeftKey}, FixtureDay1, attr(10, 0)},
        {"colour, PgUp back to today", false, 2, {RightKey, PgUpKey}, FixtureDay2, attr(10, 0)},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        copyFixture(dir.path());
        console::HeadlessMachine m(dir.path());
        m.backend.setMonochrome(c.mono);
        setToday(m, 2026, 1, c.today);
        // Keys queued singly with press are acted on although the key loop discards waiting keys
        // after a drawing; RightKey then LeftKey would not return to today otherwise.
        for (const auto& k : c.keys) m.backend.press(k);
        ASSERT_EQ(runPlanner(m), Ending::WaitingForKey) << c.what;
        EXPECT_TRUE(sameScreen(m.console.screen(), dayScreen(c.view, c.mono, c.cleared))) << c.what;
        EXPECT_EQ(m.console.screen().scrollCount, 0u) << c.what;
    }
}

TEST(DayScreen, ItemsPlacedByTheirLength) {
    struct Case {
        const char* what;
        DayRecordText day;
        std::string reference;
        int readingColumn;
        std::uint8_t textAttribute;
    };
    const Case cases[] = {
        {"an empty reference", plainDay(9), "", 32, attr(15, 1)},
        {"a reference of 20 characters", plainDay(9), "1 Thessalonians 1-50", 22, attr(15, 1)},
        {"a reference of 11 characters", plainDay(9), "Genesis 1-3", 26, attr(15, 1)},
        {"a star at 25 is text", {"Plain words.", "Psalm 23: the shepherd's*"}, "Psalm 23", 28, attr(15, 1)},
        {"a star at 1 leaves no heading", {"Starred words.", "*"}, "Psalm 23", 28, attr(12, 1)},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        writeDays(dir.path(), 366, [&](int n) { return n == 9 ? c.day : plainDay(n); });
        writeReadings(dir.path(), 366, [&](int) { return c.reference; });
        console::HeadlessMachine m(dir.path());
        setToday(m, 2026, 1, 9);
        ASSERT_EQ(runPlanner(m), Ending::WaitingForKey) << c.what;
        const std::string reading = "BIBLE READING:  " + c.reference;
        EXPECT_EQ(m.text(17, c.readingColumn, c.readingColumn + static_cast<int>(reading.size()) - 1), reading)
            << c.what;
        EXPECT_EQ(m.attr(17, c.readingColumn), attr(15, 1)) << c.what;
        // The cells on either side must still carry the box's attribute, which shows that the
        // reference was trimmed: printing its padding would recolour the cells after it.
        EXPECT_EQ(m.attr(17, c.readingColumn - 1), attr(12, 1)) << c.what << ": the box before the line";
        EXPECT_EQ(m.attr(17, c.readingColumn + static_cast<int>(reading.size())), attr(12, 1)) << c.what;
        const ShownHeading shown = shownHeading(padTo(c.day.heading, 40));
        EXPECT_EQ(m.text(10, 16, 55), padTo(shown.text, 40)) << c.what;
        EXPECT_EQ(m.attr(12, 16), c.textAttribute) << c.what;
    }
}

TEST(DayScreen, DayNumbersWithoutABlank) {
    struct Case {
        int year;
        unsigned month, day;
        std::string dayText;
    };
    const Case cases[] = {{2026, 1, 9, "DAY #9 "}, {2026, 4, 10, "DAY #100 "}, {2024, 12, 31, "DAY #366 "}};
    for (const Case& c : cases) {
        ScratchDir dir;
        writeYear(dir.path());
        console::HeadlessMachine m(dir.path());
        setToday(m, c.year, c.month, c.day);
        ASSERT_EQ(runPlanner(m), Ending::WaitingForKey);
        EXPECT_EQ(m.text(7, 36, 35 + static_cast<int>(c.dayText.size())), c.dayText);
        // The expected text starts in column 36 and ends in a blank, so this is the column of that
        // blank: 42 for "DAY #9 ", 44 for "DAY #100 ". It must still belong to the box.
        EXPECT_EQ(m.attr(7, 35 + static_cast<int>(c.dayText.size())), attr(12, 1))
            << c.dayText << ": only the digits are printed";
    }
}

}  // namespace
}  // namespace planner
