#include "planner/planner.hpp"

#include "planner/calendar.hpp"
#include "planner/day_screen.hpp"
#include "planner/keys_and_marker.hpp"
#include "planner/planner_state.hpp"
#include "planner/stop_screens.hpp"

namespace planner {
namespace {

// Step locations; the error screen reports none of them, but they tell a debugger where it was.
enum Location { StartUp = 1, KeyLoop = 2 };

void openDataFiles(console::Console& con) {
    // A missing file is created empty here and shows up as a missing record at the first drawing.
    con.open("splift.pas", DayTextFile, DayTextRecord::Length);
    con.field(DayTextFile, {DayTextRecord::DayTextWidth, DayTextRecord::DayHeadingWidth});
    con.open("readings", ReadingFile, ReadingRecord::Length);
    con.field(ReadingFile, {ReadingRecord::ReadingReferenceWidth});
}

}  // namespace

void startPlanner(console::Console& con) {
    // The title follows whatever the screen showed; it is not cleared first.
    con.color(PlainColour, PlainBackground);
    con.printLine();
    con.printLine("TOLVARA  Version 1.2 R");
    con.printLine("Copyright (C) 2026 The Tolvara authors. Free to share.");
    con.pause(0.53);
    con.clear();
    con.setTextMode();
    con.onError([&con] { plannerErrorTrap(con, con.errorNumber()); });

    PlannerState state;
    con.step(StartUp, [&] {
        state.monochrome = con.isMonochrome();
        state.boxForeground = state.monochrome ? PlainColour : ColourBoxForeground;
        state.boxBackground = state.monochrome ? PlainBackground : ColourBoxBackground;
        // Red on black until the first day screen: the date entry and an early stop screen use it.
        con.color(EntryColour, PlainBackground);
        openDataFiles(con);
        acquireToday(con, state);
        buildCalendar(state);
        loadMarker(con, state);
        copyTodayToShownDay(state);
        drawDayScreen(con, state);
    });
    con.step(KeyLoop, [&] { runKeyLoop(con, state); });
    // runKeyLoop only ends by ending the program.
    endPlanner(con, console::ExitStatus::Success);
}

}  // namespace planner
