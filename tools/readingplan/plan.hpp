// Reading references ("Genesis 1-3", "Psalm 119:1-88", "Ruth 4; 1 Sam. 1-2"):
// the verse table they are checked against, parsing, the one house style they
// are written in, the plan checker and the balanced plan generator.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace readingplan {

inline constexpr int maxReferenceLength = 20;

struct Chapter {
    int book = 0;     // 1..66
    int chapter = 0;  // 1-based within the book
    int verses = 0;
    int firstVerse = 0;  // index of its verse 1 in the whole table, from 0
};

struct Book {
    int number = 0;
    int firstChapter = 0;  // index into VerseTable::chapters
    int chapterCount = 0;
};

// One line per chapter, books ascending; a fixture may hold only some books.
struct VerseTable {
    std::vector<Chapter> chapters;
    std::vector<Book> books;
    int totalVerses = 0;
};

// A run of verses inside one book, both ends included.
struct Segment {
    int book = 0;
    int firstChapter = 0;
    int firstVerse = 0;
    int lastChapter = 0;
    int lastVerse = 0;
};

struct ParsedReference {
    std::vector<Segment> segments;
    std::string error;  // empty when the reference parsed
};

struct PlanProblem {
    int line = 0;  // 1-based; 0 for the plan as a whole
    std::string reason;
};

// Full names as the table spells them ("Song of Solomon"), and the short forms
// used when a reading does not fit in full ("Song", "1 Thess.").
const char* fullBookName(int book);
const char* shortBookName(int book);

std::optional<VerseTable> parseVerseTable(std::istream& in, std::string& error);

const Book* findBook(const VerseTable& table, int book);
// Index in the whole table of a verse, or -1 when the table lacks it.
int verseIndex(const VerseTable& table, int book, int chapter, int verse);

ParsedReference parseReference(const std::string& text, const VerseTable& table);

// The house style for the verses [first, last] (indices into the table):
// full book names when the reference fits, short forms for every book when not.
std::string formatReading(const VerseTable& table, int first, int last);

// Every reading must fit, be printable ASCII, be written in the house style,
// and together the readings must cover the table once, in order.
std::vector<PlanProblem> checkPlan(const VerseTable& table, const std::vector<std::string>& readings,
                                   int expectedReadings);

struct PlanStats {
    int shortest = 0;
    int longest = 0;
    int chapterSplits = 0;  // readings that end inside a chapter
    std::vector<int> lengths;  // verses in each reading
};

// Cuts the table into `count` readings of nearly equal length in verses,
// preferring cuts between chapters. Empty when no plan fits the rules.
std::vector<std::string> generatePlan(const VerseTable& table, int count, PlanStats* stats = nullptr);

}  // namespace readingplan
