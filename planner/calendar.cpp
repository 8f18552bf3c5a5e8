/*
 * Sets the planner's date fields from the clock and steps the shown date a day at a time.
 * acquireToday must run first, because buildCalendar works from the month, day and year it stores;
 * the stepping functions in turn need the month lengths that buildCalendar fills in. The results
 * live in PlannerState.
 */
#include "planner/calendar.hpp"

#include "console/numbers.hpp"

namespace planner {
namespace {

constexpr std::array<int, 13> InitialMonthLengths = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

int textValue(std::string_view text) { return static_cast<int>(console::numericValue(text)); }

void showDateEntry(console::Console& con) {
    con.clear();
    con.printLine("Your clock chip does not seem to be set.");
    con.printLine("This program works best if the date is set in a batch file from which");
    con.printLine("this program is called.");
    con.locate(10, 1);
    // The sentence goes on in the prompt of acquireToday's input field.
    con.printLine("Enter today's date in the form mm/dd/yy or in the form");
}

}  // namespace

void acquireToday(console::Console& con, PlannerState& state) {
    for (;;) {
        // "mm-dd-yyyy"
        const std::string date = con.dateText();
        const std::string yearText = date.substr(date.size() - 4);
        if (textValue(yearText) >= 1988) {
            state.todayMonth = textValue(date.substr(0, 2));
            state.todayDay = textValue(date.substr(3, 2));
            state.todayYear = textValue(yearText);
            state.todayYearText = yearText;
            return;
        }
        showDateEntry(con);
        const std::string typed = con.inputField("mm/dd/yyyy for the year 2000 or later ");
        // No second chance: a bad date is error 5 and ends on the error screen.
        con.setDate(typed);
        // The loop reads the clock again, so a valid date before 1988, such as 12/25/1987, brings
        // the entry screen back.
        con.clear();
    }
}

void buildCalendar(PlannerState& state) {
    state.monthLength = InitialMonthLengths;
    // Every fourth year; the clock holds no year where the century rule would differ.
    state.leapYear = state.todayYear % 4 == 0;
    if (state.leapYear) state.monthLength[2] = 29;
    int dayOfYear = state.todayDay;
    for (int month = 1; month < state.todayMonth; ++month) dayOfYear += state.monthLength[month];
    state.todayDayOfYear = dayOfYear;
    // 1 March 1992 is day 1 + 31 + 29 = 61; the four years before it add 366 + 3 * 365 = 1461, so
    // the count is 1522, and 1522 % 7 = 3 is Sunday in DayNames.
    std::int32_t count = 0;
    for (int year = 1988; year < state.todayYear; ++year) count += year % 4 == 0 ? 366 : 365;
    state.dayCount = count + dayOfYear;
    state.todayWeekday = static_cast<int>(state.dayCount % 7);
}

std::string dateLine(const PlannerState& state, int month, int day) {
    std::string line(MonthNames[static_cast<std::size_t>(month)]);
    line += ' ';
    line += std::to_string(day);
    line += ", ";
    line += state.todayYearText;
    return line;
}

void stepDayBack(PlannerState& state) {
    if (--state.shownDay == 0) {
        // The month goes back first, as the new day is that month's last: 1 March becomes 28 or 29
        // February.
        --state.shownMonth;
        state.shownDay = state.monthLength[static_cast<std::size_t>(state.shownMonth)];
    }
    if (--state.shownWeekday == -1) state.shownWeekday = 6;
}

void stepDayForward(PlannerState& state) {
    if (++state.shownDay == state.monthLength[static_cast<std::size_t>(state.shownMonth)] + 1) {
        state.shownDay = 1;
        if (++state.shownMonth == 13) state.shownMonth = 1;
    }
    if (++state.shownWeekday == 7) state.shownWeekday = 0;
}

}  // namespace planner
