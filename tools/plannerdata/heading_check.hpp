#pragma once
// The day texts held against the reading plan. Every seventh day is a pause day, and only those
// are starred: the heading of one names a span that lies within the seven readings it looks back
// on, its own among them. The heading of any other day, "Genesis 1:1 - In the beginning", names a
// verse of that day's reading.
#include <string_view>
#include <vector>

#include "tools/bible/verse_table.hpp"
#include "tools/plannerdata/planner_sources.hpp"

namespace plannerdata {

inline constexpr int DaysInAWeek = 7;

struct HeadingCheck {
    std::vector<Refusal> refusals;   // lines of the day texts
    std::vector<Refusal> misplaced;  // ordinary days whose heading verse is not in their reading
};

// Both sources as compileDays and compileReadings accept them.
HeadingCheck checkHeadings(std::string_view days, std::string_view readings, const bible::VerseTable& table);

}  // namespace plannerdata
