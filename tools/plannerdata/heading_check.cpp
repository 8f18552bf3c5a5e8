/*
 * Checks each day's heading against the reading plan. The readings are parsed first, one line per
 * day, into verse ranges; each heading is then cut to the form the day screen shows and compared
 * with the range of its own day or, on a pause day, of its week. A star where none belongs, a
 * missing one, or a day without a usable reading is a refusal, while an ordinary heading that
 * points outside its reading is only listed as misplaced. One bad heading does not stop the rest
 * from being checked.
 */
#include "tools/plannerdata/heading_check.hpp"

#include <charconv>
#include <optional>
#include <string>

#include "console/cp437.hpp"
#include "planner/day_screen.hpp"
#include "tools/bible/reference.hpp"

namespace plannerdata {
namespace {

struct Heading {
    int day = 0;
    int line = 0;
    std::string text;  // code page 437, as stored
};

// A final newline adds no empty line at the end, which would otherwise count as one more day in
// the readings. Blank lines in between are kept, so positions still match the source.
std::vector<std::string_view> lines(std::string_view source) {
    std::vector<std::string_view> out;
    while (!source.empty()) {
        const std::size_t end = source.find('\n');
        std::string_view line = source.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        out.push_back(line);
        if (end == std::string_view::npos) break;
        source.remove_prefix(end + 1);
    }
    return out;
}

std::vector<Heading> headings(std::string_view days) {
    std::vector<Heading> out;
    int day = 0;
    int lineNumber = 0;
    for (std::string_view line : lines(days)) {
        ++lineNumber;
        if (line.substr(0, 4) == "day ") {
            const std::string_view number = line.substr(4);
            // A failed from_chars leaves the day unchanged, so without the reset the next heading
            // would be checked against the previous day.
            if (std::from_chars(number.data(), number.data() + number.size(), day).ec != std::errc{}) day = 0;
        } else if (line.substr(0, 8) == "heading:") {
            std::string_view value = line.substr(8);
            if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
            // Text with no code page 437 form is kept as its original bytes, so the heading is
            // still checked.
            out.push_back({day, lineNumber, console::utf8ToCp437(value).value_or(std::string(value))});
        }
    }
    return out;
}

std::string trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace

HeadingCheck checkHeadings(std::string_view days, std::string_view readings, const bible::VerseTable& table) {
    HeadingCheck check;
    std::vector<std::optional<bible::VerseRange>> plan;  // [reading - 1]
    std::vector<std::string> planText;
    for (std::string_view line : lines(readings)) {
        const std::string text = trimmed(std::string(line));
        const bible::ParsedSpan span = bible::parseSpan(text, table);
        // A line that does not parse keeps its place as an empty entry; dropping it would shift
        // the reading of each later day.
        plan.push_back(span.error.empty() ? std::optional(span.range) : std::nullopt);
        planText.push_back(text);
    }
    // Records the refusal at the heading that asks, so a bad reading is reported once for every
    // heading that needs it.
    auto readingOf = [&](int day, int line) -> std::optional<bible::VerseRange> {
        if (day < 1 || day > static_cast<int>(plan.size())) {
            check.refusals.push_back({line, "day " + std::to_string(day) + " has no reading"});
            return std::nullopt;
        }
        if (!plan[static_cast<std::size_t>(day - 1)]) {
            check.refusals.push_back({line, "the reading of day " + std::to_string(day) + ", \"" +
                                                planText[static_cast<std::size_t>(day - 1)] +
                                                "\", names no run of verses"});
        }
        return plan[static_cast<std::size_t>(day - 1)];
    };

    for (const Heading& h : headings(days)) {
        std::string padded = h.text;
        // Pads or cuts the heading to the fixed width of the record, so a text too long for it is
        // judged by the part that fits.
        padded.resize(planner::DayTextRecord::DayHeadingWidth, ' ');
        const planner::ShownHeading shown = planner::shownHeading(padded);
        const std::string text = trimmed(shown.text);
        const bool pauseDay = h.day % DaysInAWeek == 0;
        if (pauseDay != shown.starred) {
            check.refusals.push_back({h.line, "day " + std::to_string(h.day) +
                                                  (pauseDay ? " is a pause day: its heading must end in \"*\""
                                                            : " is not a pause day: its heading must not hold \"*\"")});
            // The star decides which of the two forms is read below, so a wrong one leaves nothing
            // sensible to compare.
            continue;
        }
        if (shown.starred) {
            // Day 14 looks back to day 8: 14 - 7 + 1. Both ends are fetched before either is
            // tested, so two bad readings give two refusals. The days between are not looked at,
            // and the week is taken to run from the start of the first to the end of the last.
            std::optional<bible::VerseRange> first = readingOf(h.day - DaysInAWeek + 1, h.line);
            std::optional<bible::VerseRange> last = readingOf(h.day, h.line);
            if (!first || !last) continue;
            const bible::ParsedSpan span = bible::parseSpan(text, table);
            if (!span.error.empty()) {
                check.refusals.push_back({h.line, "heading: \"" + text + "\" names no span: " + span.error});
            } else if (span.range.first < first->first || span.range.last > last->last) {
                check.refusals.push_back({h.line, "heading: \"" + text + "\" reaches past the week's readings, " +
                                                      bible::describeRange(table, first->first, last->last)});
            }
            continue;
        }
        std::optional<bible::VerseRange> reading = readingOf(h.day, h.line);
        if (!reading) continue;
        // The spaces matter: a hyphen inside a reference, as in "Genesis 1:1-3 - In the
        // beginning", does not end it. Without a dash, substr takes the whole text, and the npos
        // test below reports it even if that parses.
        const std::size_t dash = text.find(" - ");
        const bible::ParsedSpan verse = bible::parseSpan(text.substr(0, dash), table);
        const std::string day = "day " + std::to_string(h.day) + ": ";
        if (dash == std::string::npos || !verse.error.empty()) {
            check.misplaced.push_back({h.line, day + "the heading names no verse before \" - \""});
        } else if (verse.range.first < reading->first || verse.range.last > reading->last) {
            check.misplaced.push_back({h.line, day + "\"" + text.substr(0, dash) + "\" is not in the day's reading, " +
                                                   planText[static_cast<std::size_t>(h.day - 1)]});
        }
    }
    return check;
}

}  // namespace plannerdata
