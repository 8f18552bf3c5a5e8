#pragma once
// References as people write them: "Genesis 1-3", "Psalm 119:1-88", "Ruth 4; 1 Sam. 1-2", or a
// span across books, "Titus 2-Heb. 2", which reads every book between its ends. A book is named in
// full or by its abbreviation.
#include <string>
#include <vector>

#include "tools/bible/verse_table.hpp"

namespace bible {

// A run of verses inside one book, both ends included.
struct Segment {
    int book = 0;
    int firstChapter = 0;
    int firstVerse = 0;
    int lastChapter = 0;
    int lastVerse = 0;
};

// How one segment named its book; the books inside a span are not named at all.
enum class BookSpelling { Full, Abbreviated, Unnamed };

struct ParsedReference {
    std::vector<Segment> segments;        // a span gives one per book it reads
    std::vector<BookSpelling> spellings;  // one per segment
    bool span = false;                    // written "From-To" across books
    std::string error;                    // empty when the reference parsed
};

// Segments separated by "; ", or one span across books.
ParsedReference parseReference(const std::string& text, const VerseTable& table);

// Table-wide verse numbers, both ends included.
struct VerseRange {
    int first = 0;
    int last = 0;
};
VerseRange rangeOf(const VerseTable& table, const Segment& segment);

struct ParsedSpan {
    VerseRange range;
    std::string error;  // empty when the span parsed
};
// A reference whose parts follow one another without a gap, as the span of a week is named.
ParsedSpan parseSpan(const std::string& text, const VerseTable& table);

}  // namespace bible
