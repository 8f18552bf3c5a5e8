/*
 * Turns the two text sources into records of fixed width, padded with blanks and joined without
 * separators. Both compilers walk the lines from splitLines, convert a value to code page 437
 * before measuring it, and usually go on after a refusal, so one run can list several. compileDays
 * gathers a heading and a text in a DayEntry and appends the record only when the next "day" line
 * or the end of the source closes it. Bytes and refusals grow side by side in one Compiled, and a
 * single refusal empties the bytes at the end.
 */
#include "tools/plannerdata/planner_sources.hpp"

#include <optional>

#include "console/cp437.hpp"
#include "planner/day_screen.hpp"

namespace plannerdata {
namespace {

using planner::DayTextRecord;
using planner::ReadingRecord;

// The views point into the source, which must outlive them. A final newline adds no empty line:
// "a\n" is one line and "a\n\n" is two. A last line without a newline still counts.
std::vector<std::string_view> splitLines(std::string_view source) {
    std::vector<std::string_view> lines;
    while (!source.empty()) {
        const std::size_t end = source.find('\n');
        std::string_view line = source.substr(0, end);
        // With the CR dropped, a source with CR LF endings compiles to the same bytes as one with
        // plain LF.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        source.remove_prefix(end + 1);
    }
    return lines;
}

bool isBlankLine(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

// resize also cuts, so the width must be checked first wherever the end of the text matters.
std::string padded(std::string_view text, int width) {
    std::string out(text);
    out.resize(static_cast<std::size_t>(width), ' ');
    return out;
}

// The source is UTF-8; the files hold code page 437, one byte per screen cell.
std::optional<std::string> toCp437(std::string_view text, std::string_view what, int line,
                                   std::vector<Refusal>& refusals) {
    std::size_t bad = 0;
    auto converted = console::utf8ToCp437(text, &bad);
    if (!converted) {
        // The byte is counted from 1 within the value, not within the line. In "Peace " followed
        // by a peace sign, six bytes come first, so byte 7 is named.
        refusals.push_back({line, std::string(what) + ": the character at byte " + std::to_string(bad + 1) +
                                      " is not in code page 437"});
    }
    return converted;
}

struct DayEntry {
    int number = 0;
    // The line of "day N". A missing heading or text has no line of its own and is reported here.
    int line = 0;
    // Unset means that no such line was seen. An empty string means that one was seen, with an
    // empty value or one that could not be converted.
    std::optional<std::string> heading;
    std::optional<std::string> text;
};

void checkHeading(const std::string& heading, int line, std::vector<Refusal>& refusals) {
    if (static_cast<int>(heading.size()) > DayTextRecord::DayHeadingWidth) {
        refusals.push_back({line, "heading: " + std::to_string(heading.size()) + " characters, at most " +
                                      std::to_string(DayTextRecord::DayHeadingWidth)});
        return;
    }
    // A star further right is shown as text, which is almost certainly not what was meant.
    const std::size_t lateStar = heading.find('*', planner::StarWindow);
    // The search began at index StarWindow, the first place past the window. With a window of 20,
    // a star at position 20 passes and one at position 25 is refused, even when another star
    // stands inside the window.
    if (lateStar != std::string::npos) {
        refusals.push_back({line, "heading: a \"*\" at position " + std::to_string(lateStar + 1) +
                                      " marks nothing; it must stand within the first " +
                                      std::to_string(planner::StarWindow) + " characters"});
        return;
    }
    // Padded first, so that shownHeading judges the heading at the width it has in the record.
    const planner::ShownHeading shown = planner::shownHeading(padded(heading, DayTextRecord::DayHeadingWidth));
    if (shown.starred && isBlankLine(shown.text)) {
        refusals.push_back({line, "heading: nothing stands before the \"*\", so the heading shows empty"});
    }
}

void checkText(const std::string& text, int line, std::vector<Refusal>& refusals) {
    if (static_cast<int>(text.size()) > DayTextRecord::DayTextWidth) {
        refusals.push_back({line, "text: " + std::to_string(text.size()) + " characters, at most " +
                                      std::to_string(DayTextRecord::DayTextWidth)});
        return;
    }
    std::size_t run = 0;
    for (char c : text) {
        // Only a blank ends a run. With a line width of 50, a word of 49 characters passes and one
        // of 50 is refused, though a whole line of 50 passes the check further down.
        run = c == ' ' ? 0 : run + 1;
        if (static_cast<int>(run) >= planner::TextLineWidth) {
            refusals.push_back({line, "text: a word of 50 characters or more has nowhere to break"});
            return;
        }
    }
    // The padding is wrapped too and counts towards the last line. Five words of 30 letters make
    // 154 characters, padded to 160; three lines take a word and its blank each, 93 in all, which
    // leaves 67 for the fourth.
    const auto lines = planner::wrapDayText(padded(text, DayTextRecord::DayTextWidth));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (static_cast<int>(lines[i].size()) > planner::TextLineWidth) {
            refusals.push_back({line, "text: does not fit four screen lines; line " + std::to_string(i + 1) +
                                          " would hold " + std::to_string(lines[i].size()) + " characters, at most " +
                                          std::to_string(planner::TextLineWidth)});
            return;
        }
    }
}

void finishDay(const DayEntry& day, std::vector<Refusal>& refusals, std::string& bytes) {
    if (!day.heading) refusals.push_back({day.line, "day " + std::to_string(day.number) + " has no heading"});
    if (!day.text) refusals.push_back({day.line, "day " + std::to_string(day.number) + " has no text"});
    // The record holds the text first and the heading after it, whatever their order in the
    // source. A day lacking either adds no bytes, and its refusal discards the other records in
    // the end.
    if (day.heading && day.text) {
        bytes += padded(*day.text, DayTextRecord::DayTextWidth);
        bytes += padded(*day.heading, DayTextRecord::DayHeadingWidth);
    }
}

// Four digits at most keep the value within 9999, so the sum cannot overflow. "007" gives 7, while
// "+7" and "7 " give nothing.
std::optional<int> dayNumber(std::string_view rest) {
    if (rest.empty() || rest.size() > 4) return std::nullopt;
    int value = 0;
    for (char c : rest) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

Compiled compileDays(std::string_view source, Extent extent) {
    Compiled out;
    auto& refusals = out.refusals;
    std::optional<DayEntry> day;
    int lastDay = 0;
    int lineNumber = 0;
    for (std::string_view line : splitLines(source)) {
        ++lineNumber;
        // The blank test must come first, because front() needs a line that is not empty. Skipped
        // lines have already been counted, so refusals keep the line numbers of the source.
        if (isBlankLine(line) || line.front() == '#') continue;
        if (line.substr(0, 4) == "day ") {
            if (day) finishDay(*day, refusals, out.bytes);
            const auto number = dayNumber(line.substr(4));
            if (!number) {
                refusals.push_back({lineNumber, "\"day\" must be followed by the day's number"});
                // The day before has just been finished. Left in place, it would take the lines
                // that follow and be finished a second time.
                day.reset();
                continue;
            }
            if (*number != lastDay + 1) {
                refusals.push_back({lineNumber, "day " + std::to_string(lastDay + 1) + " expected here, found day " +
                                                    std::to_string(*number)});
            } else if (*number > YearDays) {
                refusals.push_back({lineNumber, "day " + std::to_string(*number) + " is past the end of the year"});
            }
            // Taken over even when it was refused, so a gap is reported once: after day 4, day 6
            // is refused, and day 7 is then in order.
            lastDay = *number;
            day = DayEntry{*number, lineNumber, std::nullopt, std::nullopt};
            continue;
        }
        // Only the first colon divides the line, so a value may hold more of them, as in "heading:
        // Psalm 23: the shepherd".
        const std::size_t colon = line.find(':');
        const std::string_view key = line.substr(0, colon);
        if (colon == std::string_view::npos || (key != "heading" && key != "text")) {
            refusals.push_back({lineNumber, "expected \"day N\", \"heading:\" or \"text:\""});
            continue;
        }
        if (!day) {
            refusals.push_back({lineNumber, std::string(key) + ": comes before any \"day N\""});
            continue;
        }
        std::string_view value = line.substr(colon + 1);
        if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
        std::optional<std::string>& slot = key == "heading" ? day->heading : day->text;
        // The first value stands and the second is dropped unchecked, even if the first was itself
        // refused.
        if (slot) {
            refusals.push_back(
                {lineNumber, "day " + std::to_string(day->number) + " has a second " + std::string(key)});
            continue;
        }
        auto converted = toCp437(value, key, lineNumber, refusals);
        if (!converted) {
            // Marks the field as seen, so finishDay does not also report it as missing.
            slot = std::string();
            continue;
        }
        if (key == "heading") {
            checkHeading(*converted, lineNumber, refusals);
        } else {
            checkText(*converted, lineNumber, refusals);
        }
        // Stored even when a check refused it, for the same reason; the refusal keeps the value
        // out of the result.
        slot = std::move(*converted);
    }
    // The last day has no "day" line after it to close it.
    if (day) finishDay(*day, refusals, out.bytes);
    if (lastDay == 0) {
        refusals.push_back({lineNumber, "no days"});
    } else if (extent == Extent::WholeYear && lastDay < YearDays) {
        refusals.push_back({lineNumber, "the file stops after day " + std::to_string(lastDay) + "; days 1 to " +
                                            std::to_string(YearDays) + " are needed"});
    }
    // Days that passed have already added their records, so they must be cleared for a refused
    // source to compile to nothing.
    if (!out.ok()) out.bytes.clear();
    return out;
}

Compiled compileReadings(std::string_view source, Extent extent) {
    Compiled out;
    const std::vector<std::string_view> lines = splitLines(source);
    int lineNumber = 0;
    for (std::string_view line : lines) {
        ++lineNumber;
        if (lineNumber > YearDays) {
            out.refusals.push_back({lineNumber, "more than " + std::to_string(YearDays) + " readings"});
            break;
        }
        // Neither blank lines nor comments can be skipped here, since a line's number is its
        // reading's number.
        if (isBlankLine(line)) {
            out.refusals.push_back({lineNumber, "reading " + std::to_string(lineNumber) + " is empty"});
            continue;
        }
        auto converted = toCp437(line, "reading", lineNumber, out.refusals);
        if (!converted) continue;
        // Measured after conversion, when an accented letter that took two bytes in UTF-8 takes
        // one.
        if (static_cast<int>(converted->size()) > ReadingRecord::ReadingReferenceWidth) {
            out.refusals.push_back({lineNumber, "reading: " + std::to_string(converted->size()) +
                                                    " characters, at most " +
                                                    std::to_string(ReadingRecord::ReadingReferenceWidth)});
            continue;
        }
        out.bytes += padded(*converted, ReadingRecord::ReadingReferenceWidth);
    }
    // Counts the refused lines too, so a bad reading is not reported again as a missing one.
    const int count = static_cast<int>(lines.size());
    if (count == 0) {
        out.refusals.push_back({0, "no readings"});
    } else if (extent == Extent::WholeYear && count < YearDays) {
        out.refusals.push_back({count, std::to_string(count) + " readings; exactly " + std::to_string(YearDays) +
                                           " are needed, one a line"});
    }
    if (!out.ok()) out.bytes.clear();
    return out;
}

}  // namespace plannerdata
