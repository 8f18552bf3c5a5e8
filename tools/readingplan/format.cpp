// The house style of readings and week spans.
#include <algorithm>

#include "tools/bible/books.hpp"
#include "tools/readingplan/plan.hpp"

namespace readingplan {
namespace {

using bible::Chapter;

// A run of verses inside one book, both ends included, as chapter and verse numbers.
struct Part {
    int book = 0;
    int firstChapter = 0;
    int firstVerse = 0;
    int lastChapter = 0;
    int lastVerse = 0;
};

std::string bookName(int book, bool oneChapter, const BookStyle& style) {
    if (style[static_cast<std::size_t>(book)]) return std::string(bible::bookAbbreviation(book));
    if (book == bible::PsalmsBook && oneChapter) return std::string(bible::OnePsalm);
    return std::string(bible::fullBookName(book));
}

std::string formatPart(const VerseTable& table, const Part& s, const BookStyle& style) {
    const bible::Book& b = *bible::findBook(table, s.book);
    std::string out = bookName(s.book, s.firstChapter == s.lastChapter, style);
    const Chapter& last = *bible::findChapter(table, s.book, s.lastChapter);
    const bool whole = s.firstVerse == 1 && s.lastVerse == last.verses;
    if (whole && b.chapterCount == 1) return out;
    out += ' ' + std::to_string(s.firstChapter);
    if (whole) {
        if (s.lastChapter != s.firstChapter) out += '-' + std::to_string(s.lastChapter);
        return out;
    }
    out += ':' + std::to_string(s.firstVerse);
    if (s.lastChapter != s.firstChapter) {
        out += '-' + std::to_string(s.lastChapter) + ':' + std::to_string(s.lastVerse);
    } else if (s.lastVerse != s.firstVerse) {
        out += '-' + std::to_string(s.lastVerse);
    }
    return out;
}

// The verses [first, last] cut at the ends of books.
std::vector<Part> partsOf(const VerseTable& table, int first, int last) {
    std::vector<Part> parts;
    int verse = first;
    while (verse <= last) {
        std::size_t c = bible::chapterOfVerse(table, verse);
        const Chapter& start = table.chapters[c];
        Part s{start.book, start.chapter, verse - start.firstVerse + 1, 0, 0};
        while (c + 1 < table.chapters.size() && table.chapters[c + 1].book == start.book &&
               table.chapters[c + 1].firstVerse <= last) {
            ++c;
        }
        const Chapter& end = table.chapters[c];
        const int stop = std::min(last, end.firstVerse + end.verses - 1);
        s.lastChapter = end.chapter;
        s.lastVerse = stop - end.firstVerse + 1;
        parts.push_back(s);
        verse = stop + 1;
    }
    return parts;
}

std::string joinParts(const VerseTable& table, const std::vector<Part>& parts, const BookStyle& style) {
    std::string out;
    for (const Part& s : parts) {
        if (!out.empty()) out += "; ";
        out += formatPart(table, s, style);
    }
    return out;
}

bool fits(const std::string& text, int width) { return static_cast<int>(text.size()) <= width; }

BookStyle everyBookAbbreviated() {
    BookStyle style{};
    style.fill(true);
    return style;
}

// One end of a span across books: "Job 37" from its first verse or to its last, else "Job 37:5".
// `oneChapter` says whether the span reads only that chapter of the book: "Psalm 5" alone, but
// "Job 40-Psalms 5" when it reads Psalms 1 to 5.
std::string spanEnd(const VerseTable& table, int verse, bool isStart, bool oneChapter, const BookStyle& style) {
    const Chapter& c = table.chapters[bible::chapterOfVerse(table, verse)];
    const bible::Book& b = *bible::findBook(table, c.book);
    const int number = verse - c.firstVerse + 1;
    const bool chapterEdge = isStart ? number == 1 : number == c.verses;
    std::string out = bookName(c.book, oneChapter, style);
    if (chapterEdge && b.chapterCount == 1) return out;
    out += ' ' + std::to_string(c.chapter);
    if (!chapterEdge) out += ':' + std::to_string(number);
    return out;
}

std::string spanText(const VerseTable& table, int first, int last, const BookStyle& style) {
    const std::vector<Part> parts = partsOf(table, first, last);
    if (parts.size() == 1) return formatPart(table, parts.front(), style);
    const Part& head = parts.front();
    const Part& tail = parts.back();
    return spanEnd(table, first, true, head.firstChapter == head.lastChapter, style) + "-" +
           spanEnd(table, last, false, tail.firstChapter == tail.lastChapter, style);
}

// A reading as its parts, "Ruth 4; 1 Sam. 1-2", or as a span across books, "Titus 2-Heb. 2",
// when only that fits.
std::string readingText(const VerseTable& table, int first, int last, const BookStyle& style) {
    const std::vector<Part> parts = partsOf(table, first, last);
    std::string joined = joinParts(table, parts, style);
    if (fits(joined, MaxReferenceLength) || parts.size() == 1) return joined;
    std::string span = spanText(table, first, last, style);
    return fits(span, MaxReferenceLength) ? span : joined;
}

}  // namespace

std::string formatReading(const VerseTable& table, int first, int last) {
    std::string full = readingText(table, first, last, BookStyle{});
    if (fits(full, MaxReferenceLength)) return full;
    return readingText(table, first, last, everyBookAbbreviated());
}

std::string formatReading(const VerseTable& table, int first, int last, const BookStyle& style) {
    return readingText(table, first, last, style);
}

int abbreviatedSpanEnd(const VerseTable& table, int verse, bool isStart) {
    // Abbreviated, a book is written the same whether the span reads one of its chapters or more.
    return static_cast<int>(spanEnd(table, verse, isStart, false, everyBookAbbreviated()).size());
}

BookStyle planStyle(const VerseTable& table, const std::vector<Reading>& readings) {
    BookStyle style{};
    for (const Reading& r : readings) {
        if (fits(readingText(table, r.first, r.last, BookStyle{}), MaxReferenceLength)) continue;
        for (const Part& s : partsOf(table, r.first, r.last)) style[static_cast<std::size_t>(s.book)] = true;
    }
    return style;
}

std::string formatSpan(const VerseTable& table, int first, int last, const BookStyle& style, int width) {
    // Every book keeps the plan's one way of writing it; a span too long for that is cut down.
    std::string exact = spanText(table, first, last, style);
    if (fits(exact, width)) return exact;
    // Too long: leave out a part chapter at either end, then keep only the book read most.
    const std::size_t firstChapter = bible::chapterOfVerse(table, first);
    const std::size_t lastChapter = bible::chapterOfVerse(table, last);
    int from = first;
    int to = last;
    if (table.chapters[firstChapter].firstVerse != first && firstChapter < lastChapter) {
        from = table.chapters[firstChapter + 1].firstVerse;
    }
    const Chapter& end = table.chapters[lastChapter];
    if (end.firstVerse + end.verses - 1 != last && lastChapter > firstChapter) to = end.firstVerse - 1;
    std::string rounded = spanText(table, from, to, style);
    if (fits(rounded, width)) return rounded;
    std::string best;
    int bestVerses = 0;
    for (const Part& s : partsOf(table, from, to)) {
        const int verses = bible::verseIndex(table, s.book, s.lastChapter, s.lastVerse) -
                           bible::verseIndex(table, s.book, s.firstChapter, s.firstVerse) + 1;
        const std::string text = formatPart(table, s, style);
        if (fits(text, width) && verses > bestVerses) {
            best = text;
            bestVerses = verses;
        }
    }
    return best;
}

}  // namespace readingplan
