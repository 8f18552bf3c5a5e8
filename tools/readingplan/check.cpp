// The check every reading plan must pass, and its measures.
#include <algorithm>
#include <cstdio>
#include <limits>
#include <string_view>

#include "tools/bible/reference.hpp"
#include "tools/readingplan/plan.hpp"

namespace readingplan {
namespace {

// Bytes from 0x80 up fail whether char is signed or not: they are either below 0x20 or above 0x7e.
// Tabs and carriage returns fail as well, and an empty text passes.
bool isPrintableAscii(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char ch) { return ch >= 0x20 && ch <= 0x7e; });
}

std::string fixed(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// The first spelling of each book and where it stood.
struct Spelling {
    // 0 means the book has not been named yet, since real lines count from 1.
    int line = 0;
    bible::BookSpelling how = bible::BookSpelling::Full;
};

// Calls everything but Full abbreviated, so callers must sort out Unnamed first.
const char* spellingWord(bible::BookSpelling how) {
    return how == bible::BookSpelling::Full ? "in full" : "abbreviated";
}

}  // namespace

// Takes the lines that begin with the key and end in a star, and returns what stands between:
// "heading: Gen. 1-3*" gives "Gen. 1-3". Blanks and a carriage return after the star are ignored,
// but the line number counts every line.
std::vector<PauseHeading> pauseHeadings(const std::string& days) {
    std::vector<PauseHeading> out;
    std::size_t start = 0;
    for (int line = 1; start < days.size(); ++line) {
        std::size_t end = days.find('\n', start);
        if (end == std::string::npos) end = days.size();
        std::string text = days.substr(start, end - start);
        // Moves on before the test below can skip the line; otherwise the loop would stay on it
        // forever.
        start = end + 1;
        while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.pop_back();
        constexpr std::string_view Key = "heading: ";
        // The key is compared first, so back() is not reached for an empty line. A line that
        // passes has at least the key and the star, which keeps the length in substr from going
        // below zero.
        if (text.compare(0, Key.size(), Key) != 0 || text.back() != '*') continue;
        out.push_back({line, text.substr(Key.size(), text.size() - Key.size() - 1)});
    }
    return out;
}

// Goes through the readings once to note how each book is first spelled, then holds every heading
// to that. Readings that do not parse are not reported here, as checkPlan does so.
std::vector<PlanProblem> checkHeadingNames(const VerseTable& table, const std::vector<std::string>& readings,
                                           const std::vector<PauseHeading>& headings) {
    // One place more than there are books, so that a book's number can be the index directly.
    std::array<Spelling, bible::BookCount + 1> spelled{};
    for (std::size_t i = 0; i < readings.size(); ++i) {
        const bible::ParsedReference parsed = bible::parseReference(readings[i], table);
        for (std::size_t k = 0; k < parsed.segments.size(); ++k) {
            Spelling& first = spelled[static_cast<std::size_t>(parsed.segments[k].book)];
            if (first.line == 0 && parsed.spellings[k] != bible::BookSpelling::Unnamed)
                first = {static_cast<int>(i + 1), parsed.spellings[k]};
        }
    }
    std::vector<PlanProblem> problems;
    for (const PauseHeading& h : headings) {
        const bible::ParsedReference parsed = bible::parseReference(h.text, table);
        if (!parsed.error.empty()) {
            problems.push_back({h.line, "heading \"" + h.text + "\": " + parsed.error});
            continue;
        }
        for (std::size_t k = 0; k < parsed.segments.size(); ++k) {
            const int book = parsed.segments[k].book;
            const Spelling& first = spelled[static_cast<std::size_t>(book)];
            // Nothing to compare when the heading only passes through the book, or when no reading
            // names it.
            if (parsed.spellings[k] == bible::BookSpelling::Unnamed || first.line == 0 ||
                first.how == parsed.spellings[k]) {
                continue;
            }
            problems.push_back({h.line, "heading \"" + h.text + "\" writes " + std::string(bible::fullBookName(book)) +
                                            " " + spellingWord(parsed.spellings[k]) + ", the readings " +
                                            spellingWord(first.how) + " (line " + std::to_string(first.line) + ")"});
        }
    }
    return problems;
}

// Walks the readings in order with two records: which verses have been read, and `next`, one past
// the furthest verse reached. Verses are numbered from 0 through the whole Bible, so a perfect
// plan has each segment start exactly at `next`. Style and length come after the walk, since they
// need all the readings.
std::vector<PlanProblem> checkPlan(const VerseTable& table, const std::vector<std::string>& readings,
                                   int expectedReadings) {
    std::vector<PlanProblem> problems;
    std::vector<bool> read(static_cast<std::size_t>(table.totalVerses), false);
    std::array<Spelling, bible::BookCount + 1> spelled{};
    std::vector<Reading> inOrder;  // with the line each came from
    std::vector<int> inOrderLines;
    int next = 0;  // first verse not yet reached
    for (std::size_t i = 0; i < readings.size(); ++i) {
        const std::string& text = readings[i];
        const int line = static_cast<int>(i + 1);
        auto report = [&](const std::string& why) { problems.push_back({line, why}); };
        // Does not end the work on this reading: a text that is too long can still be parsed and
        // its verses counted.
        if (text.size() > static_cast<std::size_t>(MaxReferenceLength)) {
            report("\"" + text + "\" is " + std::to_string(text.size()) + " characters, more than " +
                   std::to_string(MaxReferenceLength));
        }
        if (!isPrintableAscii(text)) {
            report("holds a character that is not printable ASCII");
            continue;
        }
        const bible::ParsedReference parsed = bible::parseReference(text, table);
        if (!parsed.error.empty()) {
            report("\"" + text + "\": " + parsed.error);
            // The verses of a reading that does not parse are not marked, so a later reading may
            // be reported as skipping them.
            continue;
        }
        bool ordered = true;
        int readingStart = -1;
        for (std::size_t k = 0; k < parsed.segments.size(); ++k) {
            const bible::Segment& s = parsed.segments[k];
            Spelling& first = spelled[static_cast<std::size_t>(s.book)];
            if (parsed.spellings[k] == bible::BookSpelling::Unnamed) {
                // A book inside a span is read but not named.
            } else if (first.line == 0) {
                first = {line, parsed.spellings[k]};
            } else if (first.how != parsed.spellings[k]) {
                // Both spellings are named ones and differ, so the one here must be the opposite
                // of the first.
                const bool full = first.how == bible::BookSpelling::Full;
                report("spells " + std::string(bible::fullBookName(s.book)) +
                       " two ways: " + (full ? "in full" : "abbreviated") + " on line " + std::to_string(first.line) +
                       ", " + (full ? "abbreviated" : "in full") + " here");
            }
            const auto [from, to] = bible::rangeOf(table, s);
            if (readingStart < 0) readingStart = from;
            // The range includes `to`, hence the + 1. Repeats are tested before order, because a
            // reading that goes back over read verses also starts before `next`.
            auto again = std::find(read.begin() + from, read.begin() + to + 1, true);
            if (again != read.begin() + to + 1) {
                const int repeated = static_cast<int>(again - read.begin());
                // Stretches the report over the whole run of read verses. After 0-9, a reading of
                // 5-14 repeats 5-9, and 10-14 counts as new.
                int end = repeated;
                while (end < to && read[static_cast<std::size_t>(end + 1)]) ++end;
                report("repeats " + bible::describeRange(table, repeated, end));
                // Before `next` but unread means the reading fills an earlier gap: after 0-9 and
                // 20-29, a reading of 10-19 is out of order, following verse 29.
                ordered = false;
            } else if (from < next) {
                report("out of order: " + bible::describeVerse(table, from) + " comes after " +
                       bible::describeVerse(table, next - 1));
                ordered = false;
            } else if (from > next) {
                report("skips " + bible::describeRange(table, next, from - 1));
                ordered = false;
            }
            // Marked even when the place was wrong, so that one mistake is not reported again at
            // each later reading. The maximum keeps `next` from moving back.
            std::fill(read.begin() + from, read.begin() + to + 1, true);
            next = std::max(next, to + 1);
        }
        if (ordered) {
            // In an ordered reading each segment starts where the one before ended, so next - 1 is
            // its last verse and the pair covers it without gaps.
            inOrder.push_back({readingStart, next - 1});
            inOrderLines.push_back(line);
        }
    }
    // The style follows from the readings themselves, so it is checked once all are known.
    const BookStyle style = planStyle(table, inOrder);
    for (std::size_t i = 0; i < inOrder.size(); ++i) {
        const std::string styled = formatReading(table, inOrder[i].first, inOrder[i].last, style);
        // Readings with problems were left out of inOrder, so the positions differ; the saved
        // line, less one, finds the original text.
        const std::string& text = readings[static_cast<std::size_t>(inOrderLines[i] - 1)];
        if (styled == text) continue;
        std::string why = "\"" + text;
        why += "\" should be written \"";
        why += styled;
        why += '"';
        problems.push_back({inOrderLines[i], std::move(why)});
    }
    if (next < table.totalVerses) {
        problems.push_back({0, "never reads " + bible::describeRange(table, next, table.totalVerses - 1)});
    }
    if (static_cast<int>(readings.size()) != expectedReadings) {
        problems.push_back(
            {0, "has " + std::to_string(readings.size()) + " readings, expected " + std::to_string(expectedReadings)});
    }
    // Measured only for a plan without problems, when inOrder holds every reading, and only with
    // word counts, since the limit's message speaks of words.
    if (problems.empty() && table.hasWords()) {
        const PlanStats stats = measurePlan(table, inOrder);
        if (stats.longest > MaxLengthRatio * stats.shortest) {
            problems.push_back({0, "the longest reading has " + std::to_string(stats.longest) + " words, " +
                                       fixed(stats.ratio()) + " times the " + std::to_string(stats.shortest) +
                                       " of the shortest; at most " + fixed(MaxLengthRatio) + " is allowed"});
        }
    }
    // By line, with what concerns the whole plan last.
    auto order = [](const PlanProblem& p) { return p.line == 0 ? std::numeric_limits<int>::max() : p.line; };
    // Stable, so several problems on one line stay in the order they were found. The sort is
    // needed because the style problems were added after the walk.
    std::stable_sort(problems.begin(), problems.end(),
                     [&](const PlanProblem& a, const PlanProblem& b) { return order(a) < order(b); });
    return problems;
}

// Without word counts each verse weighs 1, so lengths are then numbers of verses.
std::vector<int> verseWeights(const VerseTable& table) {
    if (table.hasWords()) return table.words;
    return std::vector<int>(static_cast<std::size_t>(table.totalVerses), 1);
}

// Adds up the weights of each reading, both ends included, and looks at whether it starts and ends
// on a chapter's edge. If a chapter of 31 verses is read as 1-25 and 26-31, that is one split, by
// the first reading, but two readings with part of a chapter.
PlanStats measurePlan(const VerseTable& table, const std::vector<Reading>& readings) {
    const std::vector<int> weights = verseWeights(table);
    PlanStats stats;
    for (const Reading& r : readings) {
        int length = 0;
        for (int v = r.first; v <= r.last; ++v) length += weights[static_cast<std::size_t>(v)];
        stats.lengths.push_back(length);
        const bible::Chapter& end = table.chapters[bible::chapterOfVerse(table, r.last)];
        const bool endsInside = r.last != end.firstVerse + end.verses - 1;
        if (endsInside) ++stats.chapterSplits;
        if (endsInside || table.chapters[bible::chapterOfVerse(table, r.first)].firstVerse != r.first)
            ++stats.partChapters;
    }
    // With no readings there is no smallest element to read, so the two figures keep their
    // defaults.
    if (!stats.lengths.empty()) {
        stats.shortest = *std::min_element(stats.lengths.begin(), stats.lengths.end());
        stats.longest = *std::max_element(stats.lengths.begin(), stats.lengths.end());
    }
    return stats;
}

// Takes each reading from the start of its first segment to the end of its last, without looking
// for gaps between them; checkPlan does that.
std::vector<Reading> readingsOf(const VerseTable& table, const std::vector<std::string>& plan) {
    std::vector<Reading> readings;
    for (const std::string& text : plan) {
        const bible::ParsedReference parsed = bible::parseReference(text, table);
        // A reading without segments is dropped, so positions in the result can fall behind the
        // lines of the plan.
        if (parsed.segments.empty()) continue;
        readings.push_back(
            {bible::rangeOf(table, parsed.segments.front()).first, bible::rangeOf(table, parsed.segments.back()).last});
    }
    return readings;
}

}  // namespace readingplan
