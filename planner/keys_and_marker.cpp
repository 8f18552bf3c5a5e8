#include "planner/keys_and_marker.hpp"

#include "console/keys.hpp"
#include "planner/calendar.hpp"
#include "planner/day_screen.hpp"
#include "planner/reader.hpp"
#include "planner/stop_screens.hpp"

namespace planner {
namespace {

constexpr const char* MarkerName = "marker";
constexpr int TypeAheadLimit = 10;

void openMarker(console::Console& con) {
    con.open(MarkerName, MarkerFile, MarkerRecord::Length);
    con.field(MarkerFile, {MarkerRecord::Length});
}

}  // namespace

std::string markerText(int reading) {
    std::string text = " " + std::to_string(reading);
    text.resize(MarkerRecord::Length, ' ');
    return text;
}

int markedReadingNumber(std::string_view markedReading) {
    if (markedReading.empty() || markedReading.front() == '\0') return 0;
    std::size_t i = 0;
    while (i < markedReading.size() && markedReading[i] == ' ') ++i;
    int marked = 0;
    // Only decimal digits count: a sign, a point or letters written in by hand end the number.
    while (i < markedReading.size() && markedReading[i] >= '0' && markedReading[i] <= '9') {
        marked = marked * 10 + (markedReading[i] - '0');
        ++i;
    }
    return marked;
}

int readingAfterMarker(std::string_view markedReading) {
    const int next = markedReadingNumber(markedReading) + 1;
    // After 366 the plan starts again. A number past it, written in by hand, is kept: it asks
    // for a reading no file holds, and the day screen says the files are missing.
    return next == 367 ? 1 : next;
}

void loadMarker(console::Console& con, PlannerState& state) {
    openMarker(con);
    con.get(MarkerFile, 1);
    state.todayReading = readingAfterMarker(con.fieldText(MarkerFile, 0));
    state.markedReading = markedReadingNumber(con.fieldText(MarkerFile, 0));
    // Reading it created the file; nothing has been marked, so leave none behind. A planner
    // started beside this one may have marked a reading in it meanwhile, or removed it: only the
    // empty file opened here goes.
    con.closeAndDeleteIfEmpty(MarkerFile);
}

PlannerKey plannerKeyFor(std::string_view code) {
    if (code == "\x1b") return PlannerKey::Quit;
    if (code == "\r") return PlannerKey::OpenReading;
    if (code.size() != 2 || code[0] != '\0') return PlannerKey::Ignored;
    switch (static_cast<std::uint8_t>(code[1])) {
        case console::ScanCode::Left: return PlannerKey::PreviousDay;
        case console::ScanCode::Right: return PlannerKey::NextDay;
        case console::ScanCode::Ins: return PlannerKey::MarkReading;
        case console::ScanCode::PgUp: return PlannerKey::BackToToday;
        default: return PlannerKey::Ignored;
    }
}

void actOnKey(console::Console& con, PlannerState& state, std::string_view code) {
    switch (plannerKeyFor(code)) {
        case PlannerKey::Quit: quitPlanner(con);
        case PlannerKey::PreviousDay: previousDay(con, state); break;
        case PlannerKey::NextDay: nextDay(con, state); break;
        case PlannerKey::MarkReading: markReading(con, state); break;
        case PlannerKey::BackToToday: backToToday(state); break;
        case PlannerKey::OpenReading:
            readReading(con, state);
            // The day screen comes back as it was left.
            state.redrawNeeded = true;
            break;
        case PlannerKey::Ignored: break;
    }
}

void runKeyLoop(console::Console& con, PlannerState& state) {
    for (;;) {
        // Keys typed while the screen was drawn are dropped, so a held arrow moves one day per
        // drawing instead of running on.
        con.discardKeys(TypeAheadLimit);
        do {
            con.waitUntilKeyWaiting();
            actOnKey(con, state, con.readKey());
        } while (!state.redrawNeeded);
        state.redrawNeeded = false;
        drawDayScreen(con, state);
    }
}

void previousDay(console::Console& con, PlannerState& state) {
    if (state.shownDayOfYear == 1) {
        con.beep();
        return;
    }
    --state.shownDayOfYear;
    state.onToday = state.shownDayOfYear == state.todayDayOfYear;
    stepDayBack(state);
    if (--state.shownReading == 0) state.shownReading = yearLength(state);
    state.redrawNeeded = true;
}

void nextDay(console::Console& con, PlannerState& state) {
    if (state.shownDayOfYear == yearLength(state)) {
        con.beep();
        return;
    }
    ++state.shownDayOfYear;
    state.onToday = state.shownDayOfYear == state.todayDayOfYear;
    stepDayForward(state);
    state.shownReading = state.shownReading < yearLength(state) ? state.shownReading + 1 : 1;
    state.redrawNeeded = true;
}

void copyTodayToShownDay(PlannerState& state) {
    state.shownDayOfYear = state.todayDayOfYear;
    state.shownDay = state.todayDay;
    state.shownMonth = state.todayMonth;
    state.shownWeekday = state.todayWeekday;
    state.shownReading = state.todayReading;
}

void backToToday(PlannerState& state) {
    copyTodayToShownDay(state);
    state.onToday = true;
    state.redrawNeeded = true;
}

void markReading(console::Console& con, PlannerState& state) {
    openMarker(con);
    con.setField(MarkerFile, 0, markerText(state.shownReading));
    con.put(MarkerFile, 1);
    state.todayReading = state.shownReading;
    state.markedReading = state.shownReading;
    con.close(MarkerFile);
}

void quitPlanner(console::Console& con) { endPlanner(con, console::ExitStatus::Success); }

}  // namespace planner
