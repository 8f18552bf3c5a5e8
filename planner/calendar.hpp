#pragma once
// Today's date, the date-entry screen for a clock that was never set, and the arithmetic of the
// one year the planner works in.
#include <array>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "planner/planner_state.hpp"

namespace planner {

// Index 1..12.
inline constexpr std::array<std::string_view, 13> MonthNames = {
    "",     "January", "February",  "March",   "April",    "May",     "June",
    "July", "August",  "September", "October", "November", "December"};
// Indexed by the day count modulo 7; day count 1, 1 January 1988, was a Friday.
inline constexpr std::array<std::string_view, 7> DayNames = {"Thursday", "Friday",  "Saturday", "Sunday",
                                                             "Monday",   "Tuesday", "Wednesday"};

// Returns once the clock's year is 1988 or later, asking for the date while it is not; an
// impossible typed date raises run-time error 5. Fills the today fields.
void acquireToday(console::Console& con, PlannerState& state);
// Month lengths, leap year, day of the year, day count and weekday from the today fields.
void buildCalendar(PlannerState& state);
// "January 1, 1988": always in today's year.
std::string dateLine(const PlannerState& state, int month, int day);
// Move shownDay, shownMonth and shownWeekday; the caller keeps within the year.
void stepDayBack(PlannerState& state);
void stepDayForward(PlannerState& state);

}  // namespace planner
