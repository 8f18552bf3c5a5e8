/*
 * Parses references such as "Ruth 2; Psalm 1:2-3" into segments checked against a verse table, and
 * turns them into ranges of verse indexes. parseReference walks through the text part by part; for
 * each part the name is matched, the chapters are read and the result is compared with the table.
 * The helpers share a position that moves past what they have read, and stop at the first error
 * with a message. A dash before another book's name is left to parseReference, which builds a span
 * across books from its two ends. parseSpan demands in addition that the parts join without a gap.
 */
#include "tools/bible/reference.hpp"

#include <charconv>
#include <optional>

#include "tools/bible/books.hpp"

namespace bible {
namespace {

// Reads a number of at most three digits at text[pos...]; pos moves past it.
bool readNumber(const std::string& text, std::size_t& pos, int& value) {
    const char* begin = text.data() + pos;
    const char* end = text.data() + text.size();
    // The end is tested before the character is read. The digit test also keeps from_chars from
    // accepting a minus sign.
    if (begin == end || *begin < '0' || *begin > '9') return false;
    auto [stop, ec] = std::from_chars(begin, end, value);
    // Refuses "0" and "1234" and leaves pos where it was. The limit counts digits, so "007" is
    // read as 7.
    if (ec != std::errc{} || stop - begin > 3 || value <= 0) return false;
    pos += static_cast<std::size_t>(stop - begin);
    return true;
}

struct BookMatch {
    int book = 0;  // 0 when no name matched
    std::size_t length = 0;
    BookSpelling spelling = BookSpelling::Full;
};

// The longest book name at text[pos...] that ends at a word boundary.
BookMatch matchBookName(const std::string& text, std::size_t pos) {
    BookMatch best;
    auto consider = [&](std::string_view name, int book, BookSpelling spelling) {
        // Only a longer name replaces the best one, and of equal ones the first stays. For "Song
        // of Solomon 2" the full name has 15 characters, so the 4 of "Song" no longer count.
        if (name.size() <= best.length || text.compare(pos, name.size(), name) != 0) return;
        const std::size_t end = pos + name.size();
        // Without the boundary "Psalm" would match the start of "Psalms", and "Job" that of a
        // longer word. A full stop is no boundary; where an abbreviation has one, it is part of
        // the name.
        if (end < text.size() && text[end] != ' ' && text[end] != ';' && text[end] != '-') return;
        best = {book, name.size(), spelling};
    };
    for (int book = 1; book <= BookCount; ++book) {
        // Full first: a book whose abbreviation is its name ("Ruth") counts as written in full.
        consider(fullBookName(book), book, BookSpelling::Full);
        consider(bookAbbreviation(book), book, BookSpelling::Abbreviated);
    }
    // The singular is not in the table of names, so it is offered separately, with the number of
    // the Psalms.
    consider(OnePsalm, PsalmsBook, BookSpelling::Full);
    return best;
}

struct SegmentParse {
    Segment segment;
    BookSpelling spelling = BookSpelling::Full;
    std::string name;  // as written
};

// "Psalm" for one psalm only, "Psalms" for several: judged on the chapters a part reads, which for
// the ends of a span across books run to the end of the first book and from the start of the last.
std::string psalmNameError(const std::string& name, const Segment& s) {
    // Only the two full names are judged; "Ps." passes for one psalm as well as for several.
    const bool severalChapters = s.lastChapter != s.firstChapter;
    if (name == OnePsalm && severalChapters) return "\"Psalm\" names one psalm; several are \"Psalms\"";
    if (name == fullBookName(PsalmsBook) && !severalChapters) return "one psalm is \"Psalm\", not \"Psalms\"";
    return {};
}

// The chapters and verses after a book's name: " 3", " 1-3", " 3:4", " 3:4-9" or " 3:4-5:2"; `pos`
// moves past them. wholeChapters tells whether verses were named.
bool parseChapters(const std::string& text, std::size_t& pos, const std::string& name, Segment& s, bool& wholeChapters,
                   std::string& error) {
    wholeChapters = true;
    ++pos;  // the blank after the name
    if (!readNumber(text, pos, s.firstChapter)) {
        error = "no chapter number after " + name;
        return false;
    }
    s.lastChapter = s.firstChapter;
    // Tells the dash of a span across books from that of a range. In "Ruth 2:15-1 Sam. 1:5" the
    // name "1 Sam." matches after the dash, in "Ruth 1:3-2" nothing does. It reads text[pos], so
    // callers test first that pos is inside the text.
    const auto dashBeforeBook = [&] { return text[pos] == '-' && matchBookName(text, pos + 1).book != 0; };
    if (pos < text.size() && text[pos] == ':') {
        wholeChapters = false;
        ++pos;
        if (!readNumber(text, pos, s.firstVerse)) {
            error = "no verse number after " + name + " " + std::to_string(s.firstChapter) + ":";
            return false;
        }
        s.lastVerse = s.firstVerse;
        // "Ruth 4:15-1 Sam. 1:5": a digit after the dash may begin the next book's name.
        if (pos + 1 < text.size() && text[pos] == '-' && text[pos + 1] >= '0' && text[pos + 1] <= '9' &&
            !dashBeforeBook()) {
            ++pos;
            int n = 0;
            if (!readNumber(text, pos, n)) {
                error = "no number after '-' in " + name;
                return false;
            }
            // What the number after the dash means shows only now: a colon makes it a chapter, as
            // in "3:4-5:2", and without one it is a verse of the same chapter, as in "3:4-9".
            if (pos < text.size() && text[pos] == ':') {
                ++pos;
                s.lastChapter = n;
                if (!readNumber(text, pos, s.lastVerse)) {
                    error = "no verse number after " + name + " ..." + std::to_string(n) + ":";
                    return false;
                }
            } else {
                s.lastVerse = n;
            }
        } else if (pos < text.size() && text[pos] == '-' && !dashBeforeBook()) {
            // The dash is followed neither by a digit nor by a book's name, as in "Ruth 1:2-".
            error = "no number after '-' in " + name;
            return false;
        }
    } else if (pos < text.size() && text[pos] == '-' && !dashBeforeBook()) {
        ++pos;
        if (!readNumber(text, pos, s.lastChapter)) {
            error = "no chapter number after '-' in " + name;
            return false;
        }
    }
    return true;
}

// The segment against the table: chapters and verses that exist, and a range that runs forwards.
bool checkSegment(Segment& s, bool wholeChapters, const std::string& name, const VerseTable& table,
                  std::string& error) {
    // Both ends must exist before the pointers below are dereferenced.
    for (int chapter : {s.firstChapter, s.lastChapter}) {
        if (findChapter(table, s.book, chapter) == nullptr) {
            error = name + " has no chapter " + std::to_string(chapter);
            return false;
        }
    }
    const Chapter& last = *findChapter(table, s.book, s.lastChapter);
    // Whole chapters have no last verse from the text, so the table supplies it. This has to come
    // before the comparisons below, which would otherwise see the 0 it started with.
    if (wholeChapters) s.lastVerse = last.verses;
    const Chapter& first = *findChapter(table, s.book, s.firstChapter);
    if (s.firstVerse > first.verses) {
        error = name + " " + std::to_string(first.chapter) + " has no verse " + std::to_string(s.firstVerse);
        return false;
    }
    if (s.lastVerse > last.verses) {
        error = name + " " + std::to_string(last.chapter) + " has no verse " + std::to_string(s.lastVerse);
        return false;
    }
    // Verses are compared only within one chapter: "1:3-2:1" runs forwards although 1 is less than
    // 3.
    if (s.lastChapter < s.firstChapter || (s.lastChapter == s.firstChapter && s.lastVerse < s.firstVerse)) {
        error = "range in " + name + " runs backwards";
        return false;
    }
    return true;
}

// Parses one "Book chapters" part, such as "Genesis 1-3"; `pos` moves past it.
std::optional<SegmentParse> parseSegment(const std::string& text, std::size_t& pos, const VerseTable& table,
                                         std::string& error) {
    const BookMatch match = matchBookName(text, pos);
    if (match.book == 0) {
        error = "no book name at \"" + text.substr(pos) + "\"";
        return std::nullopt;
    }
    // The name is kept as it was written, for the messages and for the later check of "Psalm"
    // against "Psalms".
    const std::string name = text.substr(pos, match.length);
    const Book* b = findBook(table, match.book);
    if (b == nullptr) {
        error = name + " is not in the verse table";
        return std::nullopt;
    }
    pos += match.length;

    // Starts as the whole book, with the last verse still open at 0. This stands when no chapter
    // is named, which only a book of one chapter may do: "Obadiah" becomes 1:1 to the last verse
    // of chapter 1.
    Segment s{match.book, 1, 1, b->chapterCount, 0};
    bool wholeChapters = true;
    if (pos < text.size() && text[pos] == ' ') {
        if (!parseChapters(text, pos, name, s, wholeChapters, error)) return std::nullopt;
    } else if (b->chapterCount != 1) {
        error = name + " without a chapter (it has " + std::to_string(b->chapterCount) + ")";
        return std::nullopt;
    }
    // A '-' that a book name follows is left for the span parser.
    if (pos < text.size() && text[pos] != ';' && !(text[pos] == '-' && matchBookName(text, pos + 1).book != 0)) {
        error = "unexpected \"" + text.substr(pos) + "\" after " + name;
        return std::nullopt;
    }
    if (!checkSegment(s, wholeChapters, name, table, error)) return std::nullopt;
    return SegmentParse{s, match.spelling, name};
}

}  // namespace

namespace {

// "Titus 2-Heb. 2": the two ends as parsed, and every book between them read whole.
void spanBooks(const VerseTable& table, const SegmentParse& from, const SegmentParse& to, ParsedReference& out) {
    // The first end reads on to the close of its book, whatever chapter or verse it stopped at:
    // "Ruth 2-Ps. 1" takes Ruth from 2:1 to its last verse. The lookups find their entries, since
    // parseSegment has already found the book in this table.
    Segment head = from.segment;
    head.lastChapter = findBook(table, head.book)->chapterCount;
    head.lastVerse = findChapter(table, head.book, head.lastChapter)->verses;
    out.segments.push_back(head);
    out.spellings.push_back(from.spelling);
    // Goes through the table and not through the numbers, so books the table lacks are passed
    // over. The segments come out in the table's order.
    for (const Book& b : table.books) {
        if (b.number <= from.segment.book || b.number >= to.segment.book) continue;
        const int chapters = b.chapterCount;
        out.segments.push_back({b.number, 1, 1, chapters, findChapter(table, b.number, chapters)->verses});
        out.spellings.push_back(BookSpelling::Unnamed);
    }
    // The last end keeps where it stops but starts at the book's first verse.
    Segment tail = to.segment;
    tail.firstChapter = 1;
    tail.firstVerse = 1;
    out.segments.push_back(tail);
    out.spellings.push_back(to.spelling);
}

}  // namespace

ParsedReference parseReference(const std::string& text, const VerseTable& table) {
    ParsedReference result;
    if (text.empty()) {
        result.error = "empty reading";
        return result;
    }
    std::size_t pos = 0;
    // Drops the parts already gathered, so a result with an error carries neither segments nor
    // spellings.
    auto fail = [&](const std::string& why) {
        result.error = why;
        result.segments.clear();
        result.spellings.clear();
        return result;
    };
    while (true) {
        std::optional<SegmentParse> s = parseSegment(text, pos, table, result.error);
        if (!s) return fail(result.error);
        // parseSegment stops at a dash only when a book's name follows, so this is a span across
        // books.
        if (pos < text.size() && text[pos] == '-') {
            // Nothing may stand before a span, and the test of pos below sees to it that nothing
            // follows.
            if (!result.segments.empty()) return fail("a span across books stands alone");
            ++pos;
            std::optional<SegmentParse> to = parseSegment(text, pos, table, result.error);
            if (!to) return fail(result.error);
            if (pos != text.size()) return fail("a span across books stands alone");
            // The same book is refused too: "Ruth 1-Ruth 2" has to be written "Ruth 1-2".
            if (to->segment.book <= s->segment.book) return fail("a span across books must end in a later book");
            spanBooks(table, *s, *to, result);
            // The names are judged on the extended segments, so this has to come after spanBooks.
            // In "Ruth 2:3-Psalm 2:1" the last part grows to 1:1-2:1, two psalms, and "Psalm" is
            // wrong.
            for (const auto& [end, segment] :
                 {std::pair{&*s, result.segments.front()}, {&*to, result.segments.back()}}) {
                if (const std::string why = psalmNameError(end->name, segment); !why.empty()) return fail(why);
            }
            result.span = true;
            return result;
        }
        if (const std::string why = psalmNameError(s->name, s->segment); !why.empty()) return fail(why);
        result.segments.push_back(s->segment);
        result.spellings.push_back(s->spelling);
        if (pos == text.size()) return result;
        // Exactly a semicolon and one blank, with something after them; "Ruth 1;Psalm 1" and "Ruth
        // 1; " both fail here.
        if (text.compare(pos, 2, "; ") != 0 || pos + 2 == text.size()) {
            return fail("parts must be separated by \"; \"");
        }
        pos += 2;
    }
}

VerseRange rangeOf(const VerseTable& table, const Segment& s) {
    return {verseIndex(table, s.book, s.firstChapter, s.firstVerse),
            verseIndex(table, s.book, s.lastChapter, s.lastVerse)};
}

ParsedSpan parseSpan(const std::string& text, const VerseTable& table) {
    ParsedSpan span;
    const ParsedReference parsed = parseReference(text, table);
    if (!parsed.error.empty()) {
        span.error = parsed.error;
        return span;
    }
    // A parse without an error has at least one segment, so front() exists.
    span.range = rangeOf(table, parsed.segments.front());
    for (std::size_t i = 1; i < parsed.segments.size(); ++i) {
        const VerseRange next = rangeOf(table, parsed.segments[i]);
        // Both ends of a range are included, so the next part must start one after the last verse.
        // 0 to 6 followed by 7 to 8 becomes 0 to 8; this also refuses parts that overlap or go
        // back.
        if (next.first != span.range.last + 1) {
            span.error = "the parts of a span must follow one another without a gap";
            return span;
        }
        span.range.last = next.last;
    }
    return span;
}

}  // namespace bible
