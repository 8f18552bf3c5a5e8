#pragma once
// The year's plan on paper: every day of a year as the planner pages through it from 1 January
// with reading 1, one line a day.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace planner {

struct PlanDay {
    int month = 0;
    int day = 0;
    std::string weekday;  // the DayNames entry
    std::string reading;  // trimmed reference
    std::string heading;  // as the day screen shows it, without its blanks at the end
};

struct YearPlan {
    int year = 0;
    std::vector<PlanDay> days;     // 365 or 366
    std::string readingNotOnADay;  // a common year's reading 366, which no day shows
};

// Day n shows record n of both files, as paging from 1 January with reading 1 does; in a common
// year paging stops at day 365, so reading 366 is on none. The error names a missing record.
std::optional<YearPlan> readYearPlan(const std::filesystem::path& directory, int year, std::string& error);

// The title, a line of column names, a line a day, and in a common year a note on reading 366.
// Code page 437, as the data files are.
std::string planTitle(int year);
std::vector<std::string> planLines(const YearPlan& plan);

}  // namespace planner
