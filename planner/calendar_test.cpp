/*
 * Checks the planner's date handling in three ways: today's fields worked out from a set clock or
 * a typed date, the look of the date-entry screen, and day-by-day stepping through a leap year.
 * The first two run on a headless machine whose clock and keys are scripted; the last works on a
 * bare PlannerState. Failures in the table of cases carry the case's description.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "planner/calendar.hpp"
#include "testing/planner_fixture.hpp"

namespace planner {
namespace {

using namespace planner::testing;

struct ClockDate {
    int year;
    unsigned month;
    unsigned day;
};

struct Today {
    int month, day, year;
    std::string_view weekday;
    int dayOfYear;
    std::int32_t dayCount;
};

TEST(Calendar, TodayFromTheClockOrFromTheDateTyped) {
    struct Case {
        const char* what;
        ClockDate clock;
        std::vector<std::string> typed;
        std::optional<Today> today;  // none: error 5
    };
    // The day counts can be worked by hand: 1988 to 2023 are 36 years with 9 leap days, 36 * 365 +
    // 9 = 13149, and 31 December 2024 is day 366, which gives 13515; 13515 % 7 = 5 is Tuesday.
    const Case cases[] = {
        {"an unset clock, then 1/1/88", {1987, 12, 31}, {"1/1/88"}, Today{1, 1, 1988, "Friday", 1, 1}},
        {"29 February 1992", {1992, 2, 29}, {}, Today{2, 29, 1992, "Saturday", 60, 1521}},
        {"1 March 1992", {1992, 3, 1}, {}, Today{3, 1, 1992, "Sunday", 61, 1522}},
        {"1 January 2000", {2000, 1, 1}, {}, Today{1, 1, 2000, "Saturday", 1, 4384}},
        {"31 December 2024", {2024, 12, 31}, {}, Today{12, 31, 2024, "Tuesday", 366, 13515}},
        {"12/25/1987 is asked for again", {1987, 12, 31}, {"12/25/1987", "1/1/88"}, Today{1, 1, 1988, "Friday", 1, 1}},
        {"12-25-1988 with dashes", {1987, 6, 1}, {"12-25-1988"}, Today{12, 25, 1988, "Sunday", 360, 360}},
        {"trailing text after the year",
         {1987, 12, 31},
         {"12/25/88 and more"},
         Today{12, 25, 1988, "Sunday", 360, 360}},
        {"a comma ends the field", {1987, 12, 31}, {"12/25/88,1"}, Today{12, 25, 1988, "Sunday", 360, 360}},
        {"leading blanks dropped", {1987, 12, 31}, {"   1/5/2000"}, Today{1, 5, 2000, "Wednesday", 5, 4388}},
        {"1/5/00 is 1900", {1987, 12, 31}, {"1/5/00"}, std::nullopt},
        {"month 13", {1987, 12, 31}, {"13/1/90"}, std::nullopt},
        {"points are no separator", {1987, 12, 31}, {"1.5.90"}, std::nullopt},
        {"29 February 1989", {1987, 12, 31}, {"2/29/89"}, std::nullopt},
    };
    for (const Case& c : cases) {
        // A fresh machine for each case keeps the clock and any unread keys of one case out of the
        // next.
        ScratchDir dir;
        console::HeadlessMachine m(dir.path());
        setToday(m, c.clock.year, c.clock.month, c.clock.day);
        for (const std::string& line : c.typed) m.backend.typeLine(line);
        PlannerState state;
        if (!c.today) {
            try {
                acquireToday(m.console, state);
                // Reached only when no error was thrown; ADD_FAILURE does not stop the test, so
                // the other cases still run.
                ADD_FAILURE() << c.what << ": accepted";
            } catch (const console::RuntimeError& e) {
                EXPECT_EQ(e.number(), 5) << c.what;
            }
            continue;
        }
        acquireToday(m.console, state);
        buildCalendar(state);
        // A line left over would mean a date was taken too early, as if 12/25/1987 had been
        // enough.
        EXPECT_TRUE(m.backend.scriptEmpty()) << c.what << ": every typed date was asked for";
        EXPECT_EQ(state.todayMonth, c.today->month) << c.what;
        EXPECT_EQ(state.todayDay, c.today->day) << c.what;
        EXPECT_EQ(state.todayYear, c.today->year) << c.what;
        // The text has four digits even when "1/1/88" was typed, because it is read back from the
        // clock.
        EXPECT_EQ(state.todayYearText, std::to_string(c.today->year)) << c.what;
        EXPECT_EQ(DayNames[static_cast<std::size_t>(state.todayWeekday)], c.today->weekday) << c.what;
        EXPECT_EQ(state.todayDayOfYear, c.today->dayOfYear) << c.what;
        EXPECT_EQ(state.dayCount, c.today->dayCount) << c.what;
        EXPECT_EQ(state.leapYear, c.today->year % 4 == 0) << c.what;
        EXPECT_EQ(state.monthLength[2], c.today->year % 4 == 0 ? 29 : 28) << c.what;
    }
}

TEST(Calendar, TheDateEntryScreenInRedOnBlack) {
    ScratchDir dir;
    writeYear(dir.path());
    console::HeadlessMachine m(dir.path());
    setToday(m, 1987, 12, 31);
    m.backend.type("12/2");  // still typing when the script runs out
    ASSERT_EQ(runPlanner(m), Ending::WaitingForKey);
    const std::uint8_t red = attr(4, 0);
    ExpectedScreen expected(red);
    expected.put(1, 1, "Your clock chip does not seem to be set.", red);
    expected.put(2, 1, "This program works best if the date is set in a batch file from which", red);
    expected.put(3, 1, "this program is called.", red);
    expected.put(10, 1, "Enter today's date in the form mm/dd/yy or in the form", red);
    // inputField puts "? " after its prompt, and the typed characters follow.
    expected.put(11, 1, "mm/dd/yyyy for the year 2000 or later ? 12/2", red);
    EXPECT_TRUE(sameScreen(m.console.screen(), expected));
}

TEST(Calendar, DateLinesAndSteppingThroughTheYear) {
    PlannerState state;
    state.todayYear = 2024;
    state.todayYearText = "2024";
    buildCalendar(state);
    EXPECT_EQ(dateLine(state, 1, 1), "January 1, 2024");
    EXPECT_EQ(dateLine(state, 12, 25), "December 25, 2024");

    // Forward over every month end of a leap year and back again.
    state.shownMonth = 1;
    state.shownDay = 1;
    // Stepping only counts on from this value, so it need not be the real weekday (1 January 2024
    // was a Monday, index 4). Starting at 6 makes the first step wrap.
    state.shownWeekday = 6;
    std::vector<std::string> forward;
    // 365 steps lead from day 1 to day 366; with a 28-day February they would end on 1 January
    // instead.
    for (int i = 1; i < 366; ++i) {
        stepDayForward(state);
        if (state.shownDay == 1) forward.push_back(dateLine(state, state.shownMonth, state.shownDay));
    }
    EXPECT_EQ(dateLine(state, state.shownMonth, state.shownDay), "December 31, 2024");
    EXPECT_EQ(state.shownWeekday, (6 + 365) % 7);
    // The firsts of February to December; 1 January is the start and is not collected.
    EXPECT_EQ(forward.size(), 11u);
    EXPECT_EQ(forward[1], "March 1, 2024") << "29 February comes before it";
    for (int i = 1; i < 366; ++i) stepDayBack(state);
    EXPECT_EQ(dateLine(state, state.shownMonth, state.shownDay), "January 1, 2024");
    EXPECT_EQ(state.shownWeekday, 6);

    // The weekday wraps both ways, and 31 December steps on to 1 January.
    state.shownWeekday = 0;
    stepDayBack(state);
    EXPECT_EQ(state.shownWeekday, 6);
    // The step back from 1 January left month 0, which has no days, so the date is set afresh.
    state.shownMonth = 12;
    state.shownDay = 31;
    stepDayForward(state);
    EXPECT_EQ(state.shownMonth, 1);
    EXPECT_EQ(state.shownDay, 1);
    EXPECT_EQ(state.shownWeekday, 0);
}

}  // namespace
}  // namespace planner
