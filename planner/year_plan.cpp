/*
 * Builds the plan of a year from the two data files and lays it out as lines of text. readYearPlan
 * loads both files whole, steps the planner's own calendar from 1 January and pairs day n with
 * record n of each file; planLines then formats the result without touching the files again. A
 * missing record gives an error text and no plan, never a partial one.
 */
#include "planner/year_plan.hpp"

#include <fstream>
#include <iterator>

#include "planner/calendar.hpp"
#include "planner/day_screen.hpp"
#include "planner/keys_and_marker.hpp"
#include "planner/planner_state.hpp"
#include "planner/reader.hpp"

namespace planner {
namespace {

// Reads in binary so that byte offsets into the fixed records stay exact. An empty file gives an
// empty string; only a file that cannot be opened gives nothing.
std::optional<std::string> wholeFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Record n (from 1) of a file of fixed records, or nothing when the file is too short for it or
// it reads as missing, as on the day screen.
std::optional<std::string_view> record(const std::string& bytes, int n, int length, int checked) {
    // `n` must be at least 1, as the subtraction would wrap otherwise. With a length of 10, record
    // 3 starts at byte 20 and needs a file of at least 30 bytes.
    const std::size_t at = static_cast<std::size_t>(n - 1) * static_cast<std::size_t>(length);
    if (at + static_cast<std::size_t>(length) > bytes.size()) return std::nullopt;
    const std::string_view whole = std::string_view(bytes).substr(at, static_cast<std::size_t>(length));
    // `checked` is the number of leading bytes left out of the missing test: day records are
    // judged by their heading alone, readings by the whole record. The returned view points into
    // `bytes`, which must outlive it.
    if (isMissingRecord(whole.substr(static_cast<std::size_t>(checked)))) return std::nullopt;
    return whole;
}

std::string withoutTrailingBlanks(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Only ever lengthens: text wider than its column is kept whole and pushes the rest of the line to
// the right.
std::string padded(std::string text, std::size_t width) {
    if (text.size() < width) text.resize(width, ' ');
    return text;
}

}  // namespace

std::optional<YearPlan> readYearPlan(const std::filesystem::path& directory, int year, std::string& error) {
    const auto days = wholeFile(directory / "splift.pas");
    const auto readings = wholeFile(directory / "readings");
    // When both files fail, the error names splift.pas.
    if (!days || !readings) {
        error = std::string(days ? "readings" : "splift.pas") + " cannot be read in " + directory.string();
        return std::nullopt;
    }
    // The planner's own calendar, so the paper and the screen cannot disagree on a weekday.
    PlannerState state;
    // The date has to be in the state before buildCalendar uses it, and the shown day is copied
    // from it afterwards, so the loop below starts on 1 January.
    state.todayYear = year;
    state.todayMonth = 1;
    state.todayDay = 1;
    state.todayYearText = std::to_string(year);
    buildCalendar(state);
    copyTodayToShownDay(state);

    YearPlan plan;
    plan.year = year;
    const auto readingText = [&](int n) -> std::optional<std::string> {
        const auto r = record(*readings, n, ReadingRecord::Length, 0);
        if (!r) return std::nullopt;
        return trimmedReference(*r);
    };
    for (int day = 1; day <= yearLength(state); ++day) {
        // Stepping before each day but the first keeps the shown date level with `day` and never
        // goes past 31 December.
        if (day > 1) stepDayForward(state);
        const auto dayRecord = record(*days, day, DayTextRecord::Length, DayTextRecord::DayTextWidth);
        const auto reading = readingText(day);
        if (!dayRecord || !reading) {
            // When both records of a day are lacking, the day text is the one reported.
            error = (dayRecord ? "readings has no reading " : "splift.pas has no day ") + std::to_string(day);
            return std::nullopt;
        }
        const std::string_view heading = dayRecord->substr(DayTextRecord::DayTextWidth);
        plan.days.push_back(PlanDay{state.shownMonth, state.shownDay,
                                    std::string(DayNames[static_cast<std::size_t>(state.shownWeekday)]), *reading,
                                    withoutTrailingBlanks(shownHeading(heading).text)});
    }
    // An absent reading 366 becomes an empty string here, and planLines then leaves out its
    // closing note.
    if (!state.leapYear) {
        // A short plan simply has no 366th reading to place.
        plan.readingNotOnADay = readingText(PlanReadings).value_or("");
    }
    return plan;
}

std::string planTitle(int year) { return "Tolvara: the reading plan for " + std::to_string(year); }

std::vector<std::string> planLines(const YearPlan& plan) {
    std::vector<std::string> lines;
    lines.push_back(planTitle(plan.year));
    lines.emplace_back();
    lines.push_back(padded("Date", 8) + padded("Day", 5) + padded("Reading", 22) + "Heading");
    for (const PlanDay& day : plan.days) {
        // MonthNames is indexed by the month number itself, with no one subtracted. The extra
        // blank for days below 10 aligns the numbers: "Jan  3" and "Dec 31" are both six
        // characters, padded to 8.
        std::string date = std::string(MonthNames[static_cast<std::size_t>(day.month)].substr(0, 3)) + " ";
        if (day.day < 10) date += ' ';
        date += std::to_string(day.day);
        lines.push_back(padded(date, 8) + padded(day.weekday.substr(0, 3), 5) + padded(day.reading, 22) + day.heading);
    }
    if (!plan.readingNotOnADay.empty()) {
        lines.emplace_back();
        lines.push_back("Reading 366 (" + plan.readingNotOnADay + ") falls on no day of " + std::to_string(plan.year) +
                        ", which has 365.");
        lines.push_back("Paging stops at December 31 with reading 365; the planner shows reading 366");
        lines.push_back("at the first start after reading 365 is marked, and paging on from it goes");
        lines.push_back("back to reading 1.");
    }
    return lines;
}

}  // namespace planner
