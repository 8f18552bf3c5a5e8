/*
 * Checks the paper plan against the planner itself: one test pages a headless planner through a
 * whole year, collects what each day screen shows and compares it with readYearPlan on the same
 * files. The other checks the error text for short, empty and absent data files.
 */
#include <gtest/gtest.h>

#include <map>

#include "planner/calendar.hpp"
#include "planner/year_plan.hpp"
#include "testing/planner_fixture.hpp"

namespace planner {
namespace {

using namespace planner::testing;

// What the day screen shows of a day: weekday, date line, reading and heading.
struct ShownDay {
    std::string weekday;
    std::string date;
    std::string reading;
    std::string heading;
    bool operator==(const ShownDay&) const = default;
};

// Lets a failed comparison print both days in readable form.
std::ostream& operator<<(std::ostream& out, const ShownDay& d) {
    return out << d.weekday << " | " << d.date << " | " << d.reading << " | " << d.heading;
}

// Gives days 5, 10, 15 and so on a heading with a star, such as "Psalm 10*", so the comparison
// also covers how the screen and the plan treat that mark.
DayRecordText starredEveryFifth(int n) {
    DayRecordText day = plainDay(n);
    if (n % 5 == 0) day.heading = "Psalm " + std::to_string(n) + "*";
    return day;
}

TEST(YearPlan, IsWhatPagingThePlannerThroughTheYearShows) {
    ScratchDir dir;
    writeDays(dir.path(), 366, starredEveryFifth);
    writeReadings(dir.path(), 366);
    for (const int year : {2027, 2028}) {
        // The plain rule of four is enough for the two years used here.
        const int days = year % 4 == 0 ? 366 : 365;
        std::map<int, ShownDay> shown;
        console::HeadlessMachine m(dir.path());
        setToday(m, year, 1, 1);
        // Called with each screen presented. Entries are keyed by day number, so a day presented
        // more than once overwrites its entry and the count stays at one per day.
        m.backend.onPresent = [&](const console::ScreenModel& screen) {
            const std::string dayRow = console::rowText(screen, 7);
            if (dayRow.find("DAY #") == std::string::npos) return;
            // Inside the box, columns 14-67.
            const auto inBox = [&](int row) { return trimmed(console::rowText(screen, row).substr(13, 54)); };
            const auto fromStart = [](const std::string& text) { return text.substr(text.find_first_not_of(' ')); };
            // The weekday from column 16, the date ending in column 65.
            const std::string dateRow = inBox(5);
            // The box text starts at column 14, so index 2 is column 16, where the weekday begins;
            // the next blank ends it.
            const std::size_t weekdayEnd = dateRow.find(' ', 2);
            // The number is read from just after the five characters of "DAY #". On the reading's
            // row, the first 16 characters of the text are dropped to leave the reference alone.
            shown[std::atoi(dayRow.c_str() + dayRow.find("DAY #") + 5)] =
                ShownDay{dateRow.substr(2, weekdayEnd - 2), fromStart(dateRow.substr(weekdayEnd)),
                         fromStart(inBox(17)).substr(16), fromStart(inBox(10))};
        };
        // 1 January is shown without a key, so 365 days take 364 presses.
        for (int i = 1; i < days; ++i) m.backend.press(RightKey);
        ASSERT_EQ(runPlanner(m), Ending::WaitingForKey);
        ASSERT_EQ(shown.size(), static_cast<std::size_t>(days)) << year;

        std::string error;
        const auto plan = readYearPlan(dir.path(), year, error);
        ASSERT_TRUE(plan) << error;
        ASSERT_EQ(plan->days.size(), static_cast<std::size_t>(days)) << year;
        for (int n = 1; n <= days; ++n) {
            const PlanDay& d = plan->days[static_cast<std::size_t>(n - 1)];
            std::string date = std::string(MonthNames[static_cast<std::size_t>(d.month)]) + " " +
                               std::to_string(d.day) + ", " + std::to_string(year);
            EXPECT_EQ((ShownDay{d.weekday, date, d.reading, d.heading}), shown[n]) << year << " day " << n;
        }
        // Only the common year has a reading left over; in 2028 record 366 belongs to 31 December.
        EXPECT_EQ(plan->readingNotOnADay, year == 2027 ? "Reading 366" : "") << year;
    }
}

TEST(YearPlan, NamesTheRecordItLacks) {
    struct Case {
        int days;
        int readings;
        const char* error;
    };
    // The record named is the first one lacking: 200 days stop the plan at day 201. Zero days
    // still means a file that opens, so the message is about day 1 and not about reading the file.
    for (const Case& c : {Case{200, 366, "splift.pas has no day 201"}, Case{366, 364, "readings has no reading 365"},
                          Case{0, 366, "splift.pas has no day 1"}}) {
        ScratchDir dir;
        writeDays(dir.path(), c.days);
        writeReadings(dir.path(), c.readings);
        std::string error;
        EXPECT_FALSE(readYearPlan(dir.path(), 2027, error));
        EXPECT_EQ(error, c.error);
    }
    ScratchDir empty;
    std::string error;
    EXPECT_FALSE(readYearPlan(empty.path(), 2027, error));
    // Only the first 27 characters are compared, as the message goes on to the scratch directory's
    // path. Both files are absent here, and splift.pas is the one named.
    EXPECT_EQ(error.substr(0, 27), "splift.pas cannot be read i");
}

}  // namespace
}  // namespace planner
