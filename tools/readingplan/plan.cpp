/*
 * Loads a table of books, chapters and verses from tab-separated text, then uses it to read,
 * write, check and generate reading plans. Inside, a position is a zero-based verse index that
 * runs through the whole table, and the helpers turn such indexes into references like "Genesis
 * 1-3" and back. The table has to be parsed first, since every later step looks up its chapters.
 * The checker parses each line of a plan into segments and follows them verse by verse, while the
 * generator picks cut points by dynamic programming. Both spell a reading with the same formatter,
 * so the spelling the generator emits is the one the checker asks for.
 */
#include "plan.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <istream>
#include <limits>

namespace readingplan {
namespace {

// For books such as Ruth and Job the two forms are equal, so abbreviating them saves no
// characters.
struct BookNames {
    const char* full;
    const char* brief;
};

// A book's number is its position here plus one, so the order must not change: Genesis is 1 and
// Revelation is 66. The full names must also match the name column of the verse table exactly,
// because the table parser compares them.
constexpr std::array<BookNames, 66> bookNames{{
    {"Genesis", "Gen."},           {"Exodus", "Exod."},          {"Leviticus", "Lev."},
    {"Numbers", "Num."},           {"Deuteronomy", "Deut."},     {"Joshua", "Josh."},
    {"Judges", "Judg."},           {"Ruth", "Ruth"},             {"1 Samuel", "1 Sam."},
    {"2 Samuel", "2 Sam."},        {"1 Kings", "1 Kgs."},        {"2 Kings", "2 Kgs."},
    {"1 Chronicles", "1 Chron."},  {"2 Chronicles", "2 Chron."}, {"Ezra", "Ezra"},
    {"Nehemiah", "Neh."},          {"Esther", "Esth."},          {"Job", "Job"},
    {"Psalms", "Ps."},             {"Proverbs", "Prov."},        {"Ecclesiastes", "Eccl."},
    {"Song of Solomon", "Song"},   {"Isaiah", "Isa."},           {"Jeremiah", "Jer."},
    {"Lamentations", "Lam."},      {"Ezekiel", "Ezek."},         {"Daniel", "Dan."},
    {"Hosea", "Hos."},             {"Joel", "Joel"},             {"Amos", "Amos"},
    {"Obadiah", "Obad."},          {"Jonah", "Jonah"},           {"Micah", "Mic."},
    {"Nahum", "Nah."},             {"Habakkuk", "Hab."},         {"Zephaniah", "Zeph."},
    {"Haggai", "Hag."},            {"Zechariah", "Zech."},       {"Malachi", "Mal."},
    {"Matthew", "Matt."},          {"Mark", "Mark"},             {"Luke", "Luke"},
    {"John", "John"},              {"Acts", "Acts"},             {"Romans", "Rom."},
    {"1 Corinthians", "1 Cor."},   {"2 Corinthians", "2 Cor."},  {"Galatians", "Gal."},
    {"Ephesians", "Eph."},         {"Philippians", "Phil."},     {"Colossians", "Col."},
    {"1 Thessalonians", "1 Thess."}, {"2 Thessalonians", "2 Thess."}, {"1 Timothy", "1 Tim."},
    {"2 Timothy", "2 Tim."},       {"Titus", "Titus"},           {"Philemon", "Philem."},
    {"Hebrews", "Heb."},           {"James", "Jas."},            {"1 Peter", "1 Pet."},
    {"2 Peter", "2 Pet."},         {"1 John", "1 John"},         {"2 John", "2 John"},
    {"3 John", "3 John"},          {"Jude", "Jude"},             {"Revelation", "Rev."},
}};

// Must stay in step with bookNames, where Psalms sits at index 18.
constexpr int psalmsBook = 19;
// A third spelling for this one book, used for a single chapter: "Psalm 5" but "Psalms 5-7". It is
// not in bookNames, so the matcher, the parser and the formatter each handle it separately.
constexpr const char* onePsalm = "Psalm";

// Empty fields are kept, so "a", two tabs and "b" give three fields with an empty middle one. An
// empty line gives one empty field.
std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        std::size_t tab = line.find('\t', start);
        // With no further tab, the huge value of npos less start is clamped by substr to the rest
        // of the line.
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

// The whole text must be the number: from_chars skips no spaces and takes no plus sign, and the
// end check refuses trailing characters. Zero, negative and overflowing numbers fail too. On
// failure `value` may already have been overwritten.
bool parseWholeNumber(const std::string& text, int& value) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc{} && end == text.data() + text.size() && value > 0;
}

// Relies on a book's chapters being adjacent and numbered from 1 without gaps, which
// parseVerseTable enforces. If a book's first chapter is at index 50, its chapter 3 is at 50 + 3 -
// 1 = 52. Gives nullptr for an absent book or chapter.
const Chapter* findChapter(const VerseTable& table, int book, int chapter) {
    const Book* b = findBook(table, book);
    if (b == nullptr || chapter < 1 || chapter > b->chapterCount) return nullptr;
    return &table.chapters[static_cast<std::size_t>(b->firstChapter + chapter - 1)];
}

// Index of the chapter holding the verse with this table-wide index.
std::size_t chapterOfVerse(const VerseTable& table, int verse) {
    // Finds the first chapter that starts after the verse and steps back one. With chapters
    // starting at 0, 31 and 56, verse 31 finds the one at 56 and returns index 1. The verse must
    // not be negative, or there is no chapter to step back to.
    auto after = std::upper_bound(table.chapters.begin(), table.chapters.end(), verse,
                                  [](int v, const Chapter& c) { return v < c.firstVerse; });
    return static_cast<std::size_t>(after - table.chapters.begin() - 1);
}

std::string describeVerse(const VerseTable& table, int index) {
    const Chapter& c = table.chapters[chapterOfVerse(table, index)];
    return std::string(fullBookName(c.book)) + " " + std::to_string(c.chapter) + ":" +
           std::to_string(index - c.firstVerse + 1);
}

// Both ends are included, so callers holding an exclusive end pass it less one.
std::string describeRange(const VerseTable& table, int first, int last) {
    if (first == last) return describeVerse(table, first);
    return describeVerse(table, first) + " to " + describeVerse(table, last);
}

// Reads a number of at most three digits at text[pos...]; pos moves past it.
bool readNumber(const std::string& text, std::size_t& pos, int& value) {
    const char* begin = text.data() + pos;
    const char* end = text.data() + text.size();
    if (begin == end || *begin < '0' || *begin > '9') return false;
    auto [stop, ec] = std::from_chars(begin, end, value);
    // The digits are counted after parsing, so leading zeros count too: "007" is read as 7 but
    // "0007" is refused. `pos` moves only on success.
    if (ec != std::errc{} || stop - begin > 3 || value <= 0) return false;
    pos += static_cast<std::size_t>(stop - begin);
    return true;
}

// Matches the longest book name at text[pos...] that ends at a word boundary.
int matchBookName(const std::string& text, std::size_t pos, std::size_t& length) {
    int best = 0;
    length = 0;
    auto consider = [&](const std::string& name, int book) {
        // Only a strictly longer name replaces the match found so far. "Song of Solomon 2" first
        // matches "Song" and "Song of Solomon" alike, and the longer one must win or "of Solomon"
        // would be left over as an error.
        if (name.size() <= length || text.compare(pos, name.size(), name) != 0) return;
        std::size_t end = pos + name.size();
        // Without the boundary test "Psalms 3" would also match "Psalm".
        if (end < text.size() && text[end] != ' ' && text[end] != ';') return;
        best = book;
        length = name.size();
    };
    for (int book = 1; book <= 66; ++book) {
        consider(fullBookName(book), book);
        consider(shortBookName(book), book);
    }
    consider(onePsalm, psalmsBook);
    return best;
}

// Parses one "Book chapters" part, such as "Genesis 1-3"; `pos` moves past it.
std::optional<Segment> parseSegment(const std::string& text, std::size_t& pos, const VerseTable& table,
                                    std::string& error) {
    std::size_t nameLength = 0;
    int book = matchBookName(text, pos, nameLength);
    if (book == 0) {
        error = "no book name at \"" + text.substr(pos) + "\"";
        return std::nullopt;
    }
    std::string name = text.substr(pos, nameLength);
    const Book* b = findBook(table, book);
    if (b == nullptr) {
        error = name + " is not in the verse table";
        return std::nullopt;
    }
    pos += nameLength;

    // Starts as the whole book, which is what a bare name means. The last verse stays 0 until the
    // last chapter is known and checked.
    Segment s{book, 1, 1, b->chapterCount, 0};
    bool wholeChapters = true;
    if (pos < text.size() && text[pos] == ' ') {
        ++pos;
        if (!readNumber(text, pos, s.firstChapter)) {
            error = "no chapter number after " + name;
            return std::nullopt;
        }
        // Until a '-' says otherwise, the segment ends in the chapter it starts in.
        s.lastChapter = s.firstChapter;
        if (pos < text.size() && text[pos] == ':') {
            // C:V, C:V-W or C:V-D:W
            wholeChapters = false;
            ++pos;
            if (!readNumber(text, pos, s.firstVerse)) {
                error = "no verse number after " + name + " " + std::to_string(s.firstChapter) + ":";
                return std::nullopt;
            }
            s.lastVerse = s.firstVerse;
            if (pos < text.size() && text[pos] == '-') {
                ++pos;
                int n = 0;
                if (!readNumber(text, pos, n)) {
                    error = "no number after '-' in " + name;
                    return std::nullopt;
                }
                // The number after '-' is a chapter only if a ':' follows it. "John 3:16-18" ends
                // at verse 18 of chapter 3, while "John 3:16-4:2" ends at chapter 4, verse 2.
                if (pos < text.size() && text[pos] == ':') {
                    ++pos;
                    s.lastChapter = n;
                    if (!readNumber(text, pos, s.lastVerse)) {
                        error = "no verse number after " + name + " ..." + std::to_string(n) + ":";
                        return std::nullopt;
                    }
                } else {
                    s.lastVerse = n;
                }
            }
        } else if (pos < text.size() && text[pos] == '-') {
            ++pos;
            if (!readNumber(text, pos, s.lastChapter)) {
                error = "no chapter number after '-' in " + name;
                return std::nullopt;
            }
        }
    } else if (b->chapterCount != 1) {
        // A bare name is accepted only for a book of one chapter, such as "Jude", so a whole
        // longer book has to be written with its chapter range.
        error = name + " without a chapter (it has " + std::to_string(b->chapterCount) + ")";
        return std::nullopt;
    }
    // On success `pos` is therefore at the end of the text or at a ';', which parseReference
    // builds on.
    if (pos < text.size() && text[pos] != ';') {
        error = "unexpected \"" + text.substr(pos) + "\" after " + name;
        return std::nullopt;
    }

    // Must come before the lookups below, which dereference findChapter's result without a test.
    for (int chapter : {s.firstChapter, s.lastChapter}) {
        if (findChapter(table, book, chapter) == nullptr) {
            error = name + " has no chapter " + std::to_string(chapter);
            return std::nullopt;
        }
    }
    const Chapter& last = *findChapter(table, book, s.lastChapter);
    if (wholeChapters) s.lastVerse = last.verses;
    const Chapter& first = *findChapter(table, book, s.firstChapter);
    if (s.firstVerse > first.verses) {
        error = name + " " + std::to_string(first.chapter) + " has no verse " + std::to_string(s.firstVerse);
        return std::nullopt;
    }
    if (s.lastVerse > last.verses) {
        error = name + " " + std::to_string(last.chapter) + " has no verse " + std::to_string(s.lastVerse);
        return std::nullopt;
    }
    // Chapters are compared first and verses only within one chapter: 3:16-4:2 runs forwards
    // although 2 is less than 16.
    if (s.lastChapter < s.firstChapter || (s.lastChapter == s.firstChapter && s.lastVerse < s.firstVerse)) {
        error = "range in " + name + " runs backwards";
        return std::nullopt;
    }
    bool severalChapters = s.lastChapter != s.firstChapter;
    // These two tests look at the name as written, so the abbreviation "Ps." passes for one psalm
    // or several.
    if (name == onePsalm && severalChapters) {
        error = "\"Psalm\" names one psalm; several are \"Psalms\"";
        return std::nullopt;
    }
    if (name == fullBookName(psalmsBook) && !severalChapters) {
        error = "one psalm is \"Psalm\", not \"Psalms\"";
        return std::nullopt;
    }
    return s;
}

// The segment's book and chapters must exist in the table, as the lookups are dereferenced
// directly. Verses are left out when the segment runs from verse 1 to the end of its last chapter,
// and the chapter too when the book has just one. With 31 verses in Genesis 1, 1:1 to 1:31 becomes
// "Genesis 1" and 1:1 to 1:30 becomes "Genesis 1:1-30".
std::string formatSegment(const VerseTable& table, const Segment& s, bool useShortNames) {
    const Book& b = *findBook(table, s.book);
    std::string out = useShortNames ? shortBookName(s.book) : fullBookName(s.book);
    if (s.book == psalmsBook && s.firstChapter == s.lastChapter && !useShortNames) out = onePsalm;
    const Chapter& last = *findChapter(table, s.book, s.lastChapter);
    bool whole = s.firstVerse == 1 && s.lastVerse == last.verses;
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

// Cuts the verses first to last, both included, where books end. Say book A has one chapter,
// verses 0-3, and book B has two, verses 4-8 and 9-14. Then 2 to 10 gives A 1:3-4 and B 1:1-2:2.
std::vector<Segment> segmentsOf(const VerseTable& table, int first, int last) {
    std::vector<Segment> segments;
    std::size_t c = chapterOfVerse(table, first);
    int verse = first;
    while (verse <= last) {
        const Chapter& start = table.chapters[c];
        Segment s{start.book, start.chapter, verse - start.firstVerse + 1, 0, 0};
        while (true) {
            const Chapter& ch = table.chapters[c];
            int chapterEnd = ch.firstVerse + ch.verses - 1;
            bool bookEnds = c + 1 == table.chapters.size() || table.chapters[c + 1].book != ch.book;
            if (last <= chapterEnd || bookEnds) {
                int end = std::min(last, chapterEnd);
                s.lastChapter = ch.chapter;
                s.lastVerse = end - ch.firstVerse + 1;
                verse = end + 1;
                // Keeps `c` on the chapter that holds `verse` for the next segment. If the range
                // stops inside a chapter, the outer loop ends and `c` is not used again.
                if (end == chapterEnd) ++c;
                break;
            }
            ++c;
        }
        segments.push_back(s);
    }
    return segments;
}

std::string joinSegments(const VerseTable& table, const std::vector<Segment>& segments, bool useShortNames) {
    std::string out;
    for (const Segment& s : segments) {
        if (!out.empty()) out += "; ";
        out += formatSegment(table, s, useShortNames);
    }
    return out;
}

bool isPrintableAscii(const std::string& text) {
    // Works whether char is signed or not: a byte above 0x7f is either negative, failing the first
    // test, or too large for the second. Empty text passes and is left to parseReference to
    // refuse.
    return std::all_of(text.begin(), text.end(), [](char ch) { return ch >= 0x20 && ch <= 0x7e; });
}

}  // namespace

// The number must be 1 to 66; at() throws std::out_of_range for others.
const char* fullBookName(int book) { return bookNames.at(static_cast<std::size_t>(book - 1)).full; }

const char* shortBookName(int book) { return bookNames.at(static_cast<std::size_t>(book - 1)).brief; }

// Builds the table in one pass. Blank lines and lines starting with '#' are skipped but still
// counted, so the number in an error matches the input. Books must ascend but may be left out, and
// each one's chapters must run 1, 2, 3 and so on.
std::optional<VerseTable> parseVerseTable(std::istream& in, std::string& error) {
    VerseTable table;
    std::string line;
    int lineNumber = 0;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(lineNumber) + ": " + why;
        return std::nullopt;
    };
    while (std::getline(in, line)) {
        ++lineNumber;
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f = splitTabs(line);
        Chapter c;
        if (f.size() != 4 || !parseWholeNumber(f[0], c.book) || !parseWholeNumber(f[2], c.chapter) ||
            !parseWholeNumber(f[3], c.verses)) {
            return fail("expected book number, name, chapter, verses separated by tabs");
        }
        // Has to precede the name comparison, since fullBookName throws beyond 66.
        if (c.book > 66) return fail("book number " + f[0] + " beyond 66");
        if (f[1] != fullBookName(c.book)) {
            return fail("book " + f[0] + " is " + fullBookName(c.book) + ", not " + f[1]);
        }
        bool newBook = table.books.empty() || table.books.back().number != c.book;
        if (newBook) {
            if (!table.books.empty() && c.book < table.books.back().number) return fail("books out of order");
            if (c.chapter != 1) return fail(f[1] + " does not start at chapter 1");
            table.books.push_back(Book{c.book, static_cast<int>(table.chapters.size()), 0});
        } else if (c.chapter != table.chapters.back().chapter + 1) {
            return fail(f[1] + " chapter " + f[2] + " out of sequence");
        }
        // The running total is the index of this chapter's first verse, so chapters of 31 and 25
        // verses start at 0 and 31, and the next at 56. This ascending order is what
        // chapterOfVerse searches on.
        c.firstVerse = table.totalVerses;
        table.totalVerses += c.verses;
        table.chapters.push_back(c);
        ++table.books.back().chapterCount;
    }
    if (table.chapters.empty()) {
        error = "no chapters";
        return std::nullopt;
    }
    return table;
}

// The pointer refers into table.books, so it lasts only as long as that vector is left unchanged.
const Book* findBook(const VerseTable& table, int book) {
    auto it = std::find_if(table.books.begin(), table.books.end(), [&](const Book& b) { return b.number == book; });
    return it == table.books.end() ? nullptr : &*it;
}

// Returns -1 for a verse the table does not hold. In a chapter starting at index 31, verse 1 is
// index 31 + 1 - 1 = 31.
int verseIndex(const VerseTable& table, int book, int chapter, int verse) {
    const Chapter* c = findChapter(table, book, chapter);
    if (c == nullptr || verse < 1 || verse > c->verses) return -1;
    return c->firstVerse + verse - 1;
}

// On failure `error` is set and the segments are emptied, so callers never see part of a reading.
ParsedReference parseReference(const std::string& text, const VerseTable& table) {
    ParsedReference result;
    if (text.empty()) {
        result.error = "empty reading";
        return result;
    }
    std::size_t pos = 0;
    while (true) {
        std::optional<Segment> s = parseSegment(text, pos, table, result.error);
        if (!s) {
            result.segments.clear();
            return result;
        }
        result.segments.push_back(*s);
        if (pos == text.size()) return result;
        // The second test refuses a trailing "; " with no reference after it.
        if (text.compare(pos, 2, "; ") != 0 || pos + 2 == text.size()) {
            result.error = "parts must be separated by \"; \"";
            result.segments.clear();
            return result;
        }
        pos += 2;
    }
}

// Abbreviates either every book in the reading or none. The short form is returned even if it too
// is over the limit, so callers that care must measure it.
std::string formatReading(const VerseTable& table, int first, int last) {
    std::vector<Segment> segments = segmentsOf(table, first, last);
    std::string full = joinSegments(table, segments, false);
    if (full.size() <= static_cast<std::size_t>(maxReferenceLength)) return full;
    return joinSegments(table, segments, true);
}

std::vector<PlanProblem> checkPlan(const VerseTable& table, const std::vector<std::string>& readings,
                                   int expectedReadings) {
    std::vector<PlanProblem> problems;
    // Kept beside `next` to tell a verse read twice from one that was skipped earlier and is now
    // read late.
    std::vector<bool> read(static_cast<std::size_t>(table.totalVerses), false);
    int next = 0;  // first verse not yet reached
    for (std::size_t i = 0; i < readings.size(); ++i) {
        const std::string& text = readings[i];
        int line = static_cast<int>(i + 1);
        auto report = [&](const std::string& why) { problems.push_back({line, why}); };
        if (text.size() > static_cast<std::size_t>(maxReferenceLength)) {
            report("\"" + text + "\" is " + std::to_string(text.size()) + " characters, more than " +
                   std::to_string(maxReferenceLength));
        }
        if (!isPrintableAscii(text)) {
            report("holds a character that is not printable ASCII");
            // An unreadable line marks no verses, so the next readable one will normally be
            // reported as skipping them.
            continue;
        }
        ParsedReference parsed = parseReference(text, table);
        if (!parsed.error.empty()) {
            report("\"" + text + "\": " + parsed.error);
            continue;
        }
        bool inOrder = true;
        int readingStart = -1;
        for (const Segment& s : parsed.segments) {
            int first = verseIndex(table, s.book, s.firstChapter, s.firstVerse);
            int last = verseIndex(table, s.book, s.lastChapter, s.lastVerse);
            if (readingStart < 0) readingStart = first;
            // Repeats are looked for first, because a repeated segment usually also starts before
            // `next` and would otherwise be called out of order. Only the first run of repeated
            // verses in a segment is reported.
            auto again = std::find(read.begin() + first, read.begin() + last + 1, true);
            if (again != read.begin() + last + 1) {
                int from = static_cast<int>(again - read.begin());
                int to = from;
                while (to < last && read[static_cast<std::size_t>(to + 1)]) ++to;
                report("repeats " + describeRange(table, from, to));
                inOrder = false;
            } else if (first < next) {
                report("out of order: " + describeVerse(table, first) + " comes after " +
                       describeVerse(table, next - 1));
                inOrder = false;
            } else if (first > next) {
                report("skips " + describeRange(table, next, first - 1));
                inOrder = false;
            }
            std::fill(read.begin() + first, read.begin() + last + 1, true);
            // Moves past a gap once it is reported, so the same gap is not reported again by later
            // readings. Taking the maximum stops a late or repeated segment from moving it back.
            next = std::max(next, last + 1);
        }
        // With no gap or repeat, the segments form one unbroken run from readingStart to next - 1,
        // which can be formatted afresh. "Genesis 1; Genesis 2" parses and is in order, yet is
        // reported because the run is written "Genesis 1-2".
        if (inOrder) {
            std::string styled = formatReading(table, readingStart, next - 1);
            if (styled != text) report("\"" + text + "\" should be written \"" + styled + "\"");
        }
    }
    if (next < table.totalVerses) {
        problems.push_back({0, "never reads " + describeRange(table, next, table.totalVerses - 1)});
    }
    if (static_cast<int>(readings.size()) != expectedReadings) {
        problems.push_back({0, "has " + std::to_string(readings.size()) + " readings, expected " +
                                   std::to_string(expectedReadings)});
    }
    return problems;
}

// Returns an empty plan, leaving `stats` untouched, when the count is not positive, when there are
// fewer verses than readings, or when no choice of cuts meets the length limits.
std::vector<std::string> generatePlan(const VerseTable& table, int count, PlanStats* stats) {
    // Dynamic programming over cut points: best[d][p] is the least cost of
    // reading verses [0, p) in d readings. A reading costs its squared
    // distance from the mean length, plus a charge for ending inside a
    // chapter, which grows steep when it leaves a scrap of only a few verses.
    const int total = table.totalVerses;
    if (count <= 0 || total < count) return {};
    const double mean = static_cast<double>(total) / count;
    // Only readings of 30% to 170% of the mean are tried, so a choice fits a byte.
    const int shortest = std::max(1, static_cast<int>(mean * 0.3));
    // A mean of 85 gives shortest 25 and span 144 - 25 = 119, so readings of 25 to 144 verses. The
    // cap of 255 is the largest offset that the byte in `choice` can hold.
    const int span = std::min(255, std::max(1, static_cast<int>(mean * 1.7) - shortest));
    // Weighed against squared verses: for one reading, stopping 21 verses off the mean at a
    // chapter's end costs 441, less than this charge, while 22 off costs 484, more.
    const double midChapterCut = 450.0;
    const double scrapCut = 6000.0;
    // A chapter under 20 verses cannot be cut without leaving fewer than 10 on one side, so each
    // cut inside it costs 6450.
    const int scrap = 10;
    constexpr double infinity = std::numeric_limits<double>::infinity();

    std::vector<int> chapterAt(static_cast<std::size_t>(total) + 1);
    for (std::size_t c = 0; c < table.chapters.size(); ++c) {
        for (int v = 0; v < table.chapters[c].verses; ++v) {
            chapterAt[static_cast<std::size_t>(table.chapters[c].firstVerse + v)] = static_cast<int>(c);
        }
    }
    auto cutCost = [&](int p) {
        // The end of the table belongs to no chapter and its chapterAt entry is never filled in,
        // so it must be handled before the lookup.
        if (p == total) return 0.0;
        const Chapter& c = table.chapters[static_cast<std::size_t>(chapterAt[static_cast<std::size_t>(p)])];
        int before = p - c.firstVerse;
        if (before == 0) return 0.0;
        int after = c.verses - before;
        return midChapterCut + (std::min(before, after) < scrap ? scrapCut : 0.0);
    };

    // cost[p * (span + 1) + k]: the reading that ends before verse p and is shortest + k long.
    const std::size_t width = static_cast<std::size_t>(span) + 1;
    // A reading's cost does not depend on its place in the plan, so it is worked out once and
    // reused for every d. Entries that would start before verse 0 stay infinite.
    std::vector<float> cost(static_cast<std::size_t>(total + 1) * width, std::numeric_limits<float>::infinity());
    for (int p = 1; p <= total; ++p) {
        double cut = cutCost(p);
        for (int k = 0; k <= span; ++k) {
            int q = p - shortest - k;
            if (q < 0) break;
            double off = (p - q) - mean;
            double c = off * off + cut;
            // Forbids readings that are too long even when abbreviated, measured with the same
            // function that writes the final plan.
            if (formatReading(table, q, p - 1).size() > static_cast<std::size_t>(maxReferenceLength)) c = infinity;
            cost[static_cast<std::size_t>(p) * width + static_cast<std::size_t>(k)] = static_cast<float>(c);
        }
    }

    std::vector<double> best(static_cast<std::size_t>(total) + 1, infinity);
    std::vector<double> nextBest(best.size());
    // Only two layers of costs are kept, but the choice is needed for every d and p to trace the
    // plan back, at one byte each.
    std::vector<std::uint8_t> choice(static_cast<std::size_t>(count) * best.size(), 0);
    // No verses in no readings is the only starting point. Later layers leave entry 0 infinite
    // because p starts at 1, so no plan can contain an empty reading.
    best[0] = 0.0;
    for (int d = 1; d <= count; ++d) {
        std::fill(nextBest.begin(), nextBest.end(), infinity);
        for (int p = 1; p <= total; ++p) {
            double bestHere = infinity;
            int bestK = 0;
            for (int k = 0; k <= span; ++k) {
                int q = p - shortest - k;
                if (q < 0) break;
                double c = best[static_cast<std::size_t>(q)] +
                           cost[static_cast<std::size_t>(p) * width + static_cast<std::size_t>(k)];
                // Being strict, this keeps the smallest k on a tie, which is the shorter reading.
                // Where every option is infinite, k stays 0 and is not used, as the trace back
                // follows finite costs only.
                if (c < bestHere) {
                    bestHere = c;
                    bestK = k;
                }
            }
            nextBest[static_cast<std::size_t>(p)] = bestHere;
            choice[static_cast<std::size_t>(d - 1) * best.size() + static_cast<std::size_t>(p)] =
                static_cast<std::uint8_t>(bestK);
        }
        best.swap(nextBest);
    }
    if (!std::isfinite(best[static_cast<std::size_t>(total)])) return {};

    std::vector<std::string> plan(static_cast<std::size_t>(count));
    PlanStats found{total, 0, 0, std::vector<int>(static_cast<std::size_t>(count))};
    int p = total;
    // Walks back from the end: the start of reading d is the end of reading d - 1. With p = 200,
    // shortest 25 and k = 60, the reading covers verses 115 to 199 and the one before it ends at
    // 115.
    for (int d = count; d >= 1; --d) {
        int k = choice[static_cast<std::size_t>(d - 1) * best.size() + static_cast<std::size_t>(p)];
        int q = p - shortest - k;
        plan[static_cast<std::size_t>(d - 1)] = formatReading(table, q, p - 1);
        found.lengths[static_cast<std::size_t>(d - 1)] = p - q;
        found.shortest = std::min(found.shortest, p - q);
        found.longest = std::max(found.longest, p - q);
        // Counts the readings that end inside a chapter; the last one costs nothing to end and is
        // not counted.
        if (cutCost(p) > 0.0) ++found.chapterSplits;
        p = q;
    }
    if (stats != nullptr) *stats = found;
    return plan;
}

}  // namespace readingplan
