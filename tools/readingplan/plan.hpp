#pragma once
// The planner's reading plan: one reference a day, read against the Bible table. The house style
// it is written in, the check every plan must pass, and the generator of a plan balanced by words.
#include <array>
#include <string>
#include <vector>

#include "tools/bible/books.hpp"
#include "tools/bible/verse_table.hpp"

namespace readingplan {

using bible::VerseTable;

inline constexpr int MaxReferenceLength = 20;
// The longest reading takes at most this many times as long to read as the shortest.
inline constexpr double MaxLengthRatio = 1.5;

// Which books a plan writes by their abbreviation, indexed by book number.
using BookStyle = std::array<bool, bible::BookCount + 1>;

// The verses [first, last] (table-wide numbers) written with full book names when that fits in
// 20 characters, and with every book abbreviated when not. A reading across books is written as
// its parts ("Ruth 4; 1 Samuel 1-2") when they fit, else as a span ("Titus 2-Hebrews 2").
std::string formatReading(const VerseTable& table, int first, int last);
// The same verses with each book written as the plan's style has it.
std::string formatReading(const VerseTable& table, int first, int last, const BookStyle& style);

// The characters one end of a span across books takes with its book abbreviated ("Job 37" or
// "Job 37:5"), the end at `verse` being the span's first verse or its last: a reading across books
// fits in 20 characters whenever its two ends and the dash between them do.
int abbreviatedSpanEnd(const VerseTable& table, int verse, bool isStart);

struct Reading {
    int first = 0;
    int last = 0;
};
// One way of naming each book for the whole plan: a book is abbreviated in every reading when one
// of its readings does not fit in full, and written in full everywhere else.
BookStyle planStyle(const VerseTable& table, const std::vector<Reading>& readings);

struct PlanProblem {
    int line = 0;  // 1-based; 0 for the plan as a whole
    std::string reason;
};

// Every reading must fit, be printable ASCII and be written in the plan's style, with no book
// spelled two ways; together the readings must cover the table once, in order; and with word
// counts in the table, the longest reading may hold at most 1.5 times the words of the shortest.
std::vector<PlanProblem> checkPlan(const VerseTable& table, const std::vector<std::string>& readings,
                                   int expectedReadings);

// A pause day's heading, the span of a week, without its star.
struct PauseHeading {
    int line = 0;  // in the day texts
    std::string text;
};
// The pause headings of the day texts ("heading: Genesis 1-25*").
std::vector<PauseHeading> pauseHeadings(const std::string& days);
// Each heading must name a span and write every book as the readings do.
std::vector<PlanProblem> checkHeadingNames(const VerseTable& table, const std::vector<std::string>& readings,
                                           const std::vector<PauseHeading>& headings);

// How long each reading takes: in words when the table has them, in verses when not.
std::vector<int> verseWeights(const VerseTable& table);

struct PlanStats {
    int shortest = 0;
    int longest = 0;
    int chapterSplits = 0;     // readings that end inside a chapter
    int partChapters = 0;      // readings that begin or end inside a chapter
    std::vector<int> lengths;  // the weight of each reading
    [[nodiscard]] double ratio() const { return shortest > 0 ? static_cast<double>(longest) / shortest : 0.0; }
};
PlanStats measurePlan(const VerseTable& table, const std::vector<Reading>& readings);
// The readings of a plan that passes checkPlan.
std::vector<Reading> readingsOf(const VerseTable& table, const std::vector<std::string>& plan);

// Cuts the table into `count` readings whose longest is at most 1.5 times the shortest, with as
// few cuts inside a chapter as that allows, placed where a passage opens when one is near, and
// then as even as possible. Empty when no plan fits the rules.
std::vector<std::string> generatePlan(const VerseTable& table, int count, PlanStats* stats = nullptr);

// The span a week of readings covered, [first, last], written in at most `width` characters: the
// whole span when it fits, else the largest part of it that does ("Job 37-Ps. 31").
std::string formatSpan(const VerseTable& table, int first, int last, const BookStyle& style, int width);

}  // namespace readingplan
