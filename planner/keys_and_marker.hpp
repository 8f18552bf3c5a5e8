#pragma once
// The key loop and its handlers, and the "marker" file that carries the last reading marked as
// done from one run to the next.
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "planner/planner_state.hpp"

namespace planner {

// "marker": one 4-byte record, a blank and the digits of the reading, blank-padded.
struct MarkerRecord {
    static constexpr int Length = 4;
    std::string markedReading;
};

std::string markerText(int reading);
// The reading the marker's field names, 0 when none is marked.
int markedReadingNumber(std::string_view markedReading);
// Today's reading from the marker's field: the one after the reading marked, 1 when none is.
int readingAfterMarker(std::string_view markedReading);

void loadMarker(console::Console& con, PlannerState& state);
[[noreturn]] void runKeyLoop(console::Console& con, PlannerState& state);

enum class PlannerKey { Quit, PreviousDay, NextDay, MarkReading, BackToToday, OpenReading, Ignored };
PlannerKey plannerKeyFor(std::string_view code);
void actOnKey(console::Console& con, PlannerState& state, std::string_view code);

void previousDay(console::Console& con, PlannerState& state);
void nextDay(console::Console& con, PlannerState& state);
// The shown day and reading become today's (onToday and the redraw are the caller's).
void copyTodayToShownDay(PlannerState& state);
void backToToday(PlannerState& state);
void markReading(console::Console& con, PlannerState& state);
[[noreturn]] void quitPlanner(console::Console& con);

}  // namespace planner
