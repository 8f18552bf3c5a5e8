/*
 * Runs the whole planner on a headless machine and checks its start-up: the title screen, how long
 * it stays, and what becomes of keys pressed meanwhile. Each test writes a year of data into a
 * scratch directory, sets the clock and queues its keys before runPlanner, which returns once the
 * planner waits for a key that is not there.
 */
#include <gtest/gtest.h>

#include <vector>

#include "testing/planner_fixture.hpp"

namespace planner {
namespace {

using namespace planner::testing;

struct Shown {
    std::int64_t atMs;
    console::ScreenModel screen;
};

TEST(StartUp, TitleBelowWhatWasOnScreenForTenTicks) {
    ScratchDir dir;
    writeYear(dir.path());
    console::HeadlessMachine m(dir.path());
    setToday(m, 2026, 1, 8);
    std::vector<Shown> shown;
    // Every frame presented is kept with its time, since the title is gone by the time runPlanner
    // returns.
    m.backend.onPresent = [&](const console::ScreenModel& s) { shown.push_back({m.backend.nowMs(), s}); };
    m.console.color(2, 0);
    m.console.printLine("C:\\PLAN>tolvara");
    // A key during the pause neither shortens it nor survives the type-ahead discard.
    m.backend.pressAll({RightKey}, 100);
    ASSERT_EQ(runPlanner(m), Ending::WaitingForKey);

    ASSERT_FALSE(shown.empty());
    ExpectedScreen title(attr(7, 0));
    title.put(1, 1, "C:\\PLAN>tolvara", attr(2, 0));
    title.put(3, 1, "TOLVARA  Version 1.2 R", attr(7, 0));
    const std::string row4 = console::rowText(shown.front().screen, 4);
    const std::string copyright = row4.substr(0, row4.find_last_not_of(' ') + 1);
    EXPECT_EQ(copyright.rfind("Copyright (C) ", 0), 0u) << copyright;
    title.put(4, 1, copyright, attr(7, 0));
    EXPECT_TRUE(sameScreen(shown.front().screen, title));
    EXPECT_EQ(shown.front().screen.cursorRow, 5);

    // The title stays for round(0.53 x 18.2065) = 10 ticks, then the screen is cleared.
    std::size_t next = 1;
    while (next < shown.size() && shown[next].screen.clearCount == shown.front().screen.clearCount) ++next;
    ASSERT_LT(next, shown.size());
    // Ten ticks at 18.2065 a second last 0.54925 seconds, hence 549 ms.
    EXPECT_EQ(shown[next].atMs, 549);
    EXPECT_EQ(shownDayNumber(m), 8) << "the Right arrow was dropped";
}

TEST(StartUp, AKeyDuringThePauseGoesToTheDatePrompt) {
    ScratchDir dir;
    writeYear(dir.path());
    console::HeadlessMachine m(dir.path());
    // A clock before 1988 brings up the date prompt, where the early "1" and the later "/1/88"
    // must join into 1/1/88.
    setToday(m, 1987, 12, 31);
    m.backend.pressAll({console::characterKey('1')}, 100);
    m.backend.typeLine("/1/88");
    ASSERT_EQ(runPlanner(m), Ending::WaitingForKey);
    EXPECT_EQ(m.text(5, 16, 21), "Friday");
    EXPECT_EQ(m.text(5, 51, 65), "January 1, 1988");
    EXPECT_EQ(shownDayNumber(m), 1);
    EXPECT_EQ(m.console.dateText(), "01-01-1988");
}

}  // namespace
}  // namespace planner
