#pragma once
// The two data files and the day screen drawn from them.
#include <array>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "planner/planner_state.hpp"

namespace planner {

// "splift.pas": one 200-byte record per day of the year, no header, no separators.
struct DayTextRecord {
    static constexpr int Length = 200;
    static constexpr int DayTextWidth = 160;
    static constexpr int DayHeadingWidth = 40;
    std::string dayText;     // code page 437, blank-padded
    std::string dayHeading;  // blank-padded; a "*" among the first StarWindow characters marks the day
};

// "readings": one 20-byte record per reading.
struct ReadingRecord {
    static constexpr int Length = 20;
    static constexpr int ReadingReferenceWidth = 20;
    std::string readingReference;
};

inline constexpr int StarWindow = 20;

struct Colours {
    int foreground = 7;
    int background = 0;
};
// The day screen's colours, which the reader shares: on a monochrome display all grey on black
// but the keys.
Colours dateColours(const PlannerState& s);
Colours textColours(const PlannerState& s);
Colours keyColours(const PlannerState& s);
Colours legendColours(const PlannerState& s);
inline constexpr int TextLineWidth = 50;

// A record read at or past the end of its file comes back as NUL bytes; a blank one is present.
bool isMissingRecord(std::string_view field);

struct ShownHeading {
    bool starred = false;
    std::string text;
};
ShownHeading shownHeading(std::string_view dayHeading);

// The four lines of the day's text, broken at blanks so that lines 1-3 hold at most 50 characters.
std::array<std::string, 4> wrapDayText(std::string_view dayText);

// The reference without its trailing blanks.
std::string trimmedReference(std::string_view readingReference);
// "BIBLE READING:  " and the trimmed reference.
std::string readingLine(std::string_view readingReference);

// Reads the shown day and reading and draws them, or ends on the missing-files screen.
void drawDayScreen(console::Console& con, const PlannerState& state);

}  // namespace planner
