#pragma once
// The planner's whole state: one record, made at start-up and kept until the program ends.
#include <array>
#include <cstdint>
#include <string>

namespace planner {

// The day box in colour: light red on blue; on a monochrome display, grey on black.
inline constexpr int ColourBoxForeground = 12;
inline constexpr int ColourBoxBackground = 1;
inline constexpr int PlainColour = 7;
inline constexpr int PlainBackground = 0;
// Red on black: the date entry and the stop screens before the first day screen.
inline constexpr int EntryColour = 4;

struct PlannerState {
    bool monochrome = false;
    int boxForeground = ColourBoxForeground;
    int boxBackground = ColourBoxBackground;

    // Today, as read (or set) at start-up; it does not move on at midnight.
    int todayMonth = 0;
    int todayDay = 0;
    int todayYear = 0;
    std::string todayYearText;
    bool leapYear = false;
    // Index 1..12; index 0 is unused so the months keep their own numbers.
    std::array<int, 13> monthLength{};
    int todayDayOfYear = 0;
    // Days from 31 December 1987 (1 January 1988 is 1).
    std::int32_t dayCount = 0;
    int todayWeekday = 0;
    int todayReading = 1;
    // The last reading marked as done, as the marker names it; 0 while none is.
    int markedReading = 0;

    // The day on screen.
    int shownDayOfYear = 0;
    int shownDay = 0;
    int shownMonth = 0;
    int shownWeekday = 0;
    int shownReading = 1;
    bool onToday = true;
    bool redrawNeeded = false;
};

// Record files, by the numbers they stay open under.
inline constexpr int DayTextFile = 1;  // "splift.pas", open for the whole run
inline constexpr int ReadingFile = 2;  // "readings", open for the whole run
inline constexpr int MarkerFile = 3;   // "marker", open only while read or written

inline int yearLength(const PlannerState& state) { return state.leapYear ? 366 : 365; }

}  // namespace planner
