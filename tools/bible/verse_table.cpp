/*
 * Reads the table text in one pass into chapters, books and per-verse columns, then answers
 * lookups over them. Each chapter takes the running verse total as its firstVerse before its own
 * verses are added, so the chapters end up ordered by book, by chapter and by table-wide verse all
 * at once. The lookups rest on that order: findChapter indexes straight from a book's first
 * chapter, and chapterOfVerse searches by firstVerse. verseIndex and describeVerse are opposite
 * directions of the same arithmetic. Loading from a path adds only the reading and the file's name
 * in the error.
 */
#include "tools/bible/verse_table.hpp"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

#include "tools/bible/books.hpp"

namespace bible {
namespace {

// An empty text gives one empty field, and a trailing separator gives an empty last one, so "a,b,"
// has three. The fields are views into the text, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> fields;
    while (true) {
        const std::size_t at = text.find(separator);
        fields.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return fields;
        text.remove_prefix(at + 1);
    }
}

// Refuses an empty field, zero, negatives, overflow and trailing characters: "12x" stops at the x,
// short of the end. The value may already be overwritten when this returns false, so use it only
// on success.
bool parseWholeNumber(std::string_view text, int& value) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc{} && end == text.data() + text.size() && value > 0;
}

// "22,31,15": one word count for each of the chapter's verses.
bool parseWords(std::string_view field, int verses, std::vector<int>& words) {
    const std::vector<std::string_view> counts = split(field, ',');
    if (static_cast<int>(counts.size()) != verses) return false;
    for (std::string_view count : counts) {
        int n = 0;
        if (!parseWholeNumber(count, n)) return false;
        // Appends to the column shared by the whole table, so a failure halfway leaves counts
        // behind; the caller then gives up the table.
        words.push_back(n);
    }
    return true;
}

// "3,6,9" or "-": ascending verse numbers after the first; the chapter's start needs no mark.
bool parseOpenings(std::string_view field, int firstVerse, int verses, std::vector<bool>& opens) {
    // Grows the table-wide column to the end of this chapter. With firstVerse 3 and 2 verses it
    // becomes 5 long, and index 3 is marked as the chapter's start.
    opens.resize(static_cast<std::size_t>(firstVerse + verses), false);
    opens[static_cast<std::size_t>(firstVerse)] = true;
    if (field == "-") return true;
    // Starting at 1 makes a listed verse 1 an error, as well as repeats and descending numbers.
    int last = 1;
    for (std::string_view number : split(field, ',')) {
        int verse = 0;
        if (!parseWholeNumber(number, verse) || verse <= last || verse > verses) return false;
        opens[static_cast<std::size_t>(firstVerse + verse - 1)] = true;
        last = verse;
    }
    return true;
}

}  // namespace

std::optional<VerseTable> parseVerseTable(std::string_view text, std::string& error) {
    VerseTable table;
    int lineNumber = 0;
    bool withWords = false;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(lineNumber) + ": " + why;
        return std::nullopt;
    };
    for (std::string_view line : split(text, '\n')) {
        // Counted before blank and comment lines are skipped, so errors give the line number of
        // the source text.
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string_view> f = split(line, '\t');
        Chapter c;
        if ((f.size() != 4 && f.size() != 6) || !parseWholeNumber(f[0], c.book) || !parseWholeNumber(f[2], c.chapter) ||
            !parseWholeNumber(f[3], c.verses)) {
            return fail(
                "expected book number, name, chapter, verses (and the words of each verse and "
                "the verses that open a passage) separated by tabs");
        }
        const std::string name(f[1]);
        // Must come before the name check, which looks the book up by this number.
        if (c.book > BookCount) return fail("book number " + std::string(f[0]) + " beyond 66");
        if (name != fullBookName(c.book)) {
            return fail("book " + std::string(f[0]) + " is " + std::string(fullBookName(c.book)) + ", not " + name);
        }
        const bool newBook = table.books.empty() || table.books.back().number != c.book;
        if (newBook) {
            // With the test above, this also keeps a book's chapters together: a book cannot
            // resume once a later one has begun.
            if (!table.books.empty() && c.book < table.books.back().number) return fail("books out of order");
            if (c.chapter != 1) return fail(name + " does not start at chapter 1");
            // The chapter is pushed further down, so the current size is the index it will get.
            table.books.push_back(Book{c.book, static_cast<int>(table.chapters.size()), 0});
        } else if (c.chapter != table.chapters.back().chapter + 1) {
            return fail(name + " chapter " + std::string(f[2]) + " out of sequence");
        }
        // The first chapter decides for the whole table; a mixture would leave the word columns
        // out of step with the verse numbers.
        if (table.chapters.empty()) withWords = f.size() == 6;
        if (withWords != (f.size() == 6)) return fail("the word columns are on some chapters and not others");
        c.firstVerse = table.totalVerses;
        if (withWords) {
            if (!parseWords(f[4], c.verses, table.words)) {
                return fail(name + " " + std::to_string(c.chapter) + " needs a word count for each of its " +
                            std::to_string(c.verses) + " verses");
            }
            if (!parseOpenings(f[5], c.firstVerse, c.verses, table.opensPassage)) {
                return fail(name + " " + std::to_string(c.chapter) +
                            ": the verses that open a passage must be ascending verse numbers after 1, or \"-\"");
            }
        }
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

std::optional<VerseTable> loadVerseTable(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return std::nullopt;
    }
    std::ostringstream all;
    all << in.rdbuf();
    auto table = parseVerseTable(all.str(), error);
    if (!table) error = path + ": " + error;
    return table;
}

const Book* findBook(const VerseTable& table, int book) {
    auto it = std::find_if(table.books.begin(), table.books.end(), [&](const Book& b) { return b.number == book; });
    return it == table.books.end() ? nullptr : &*it;
}

// Chapters of a book run from 1 without gaps, which the parser enforces, so chapter 3 sits two
// places after the first. The pointer is into the table and lasts no longer than its chapters.
const Chapter* findChapter(const VerseTable& table, int book, int chapter) {
    const Book* b = findBook(table, book);
    if (b == nullptr || chapter < 1 || chapter > b->chapterCount) return nullptr;
    return &table.chapters[static_cast<std::size_t>(b->firstChapter + chapter - 1)];
}

int verseIndex(const VerseTable& table, int book, int chapter, int verse) {
    const Chapter* c = findChapter(table, book, chapter);
    if (c == nullptr || verse < 1 || verse > c->verses) return -1;
    return c->firstVerse + verse - 1;
}

// Finds the first chapter that starts after the verse and steps back one. With chapters starting
// at 0, 3 and 5, verse 4 stops at index 2 and gives 1. The verse must be at least 0 and the table
// not empty; a number past the end gives the last chapter.
std::size_t chapterOfVerse(const VerseTable& table, int verse) {
    auto after = std::upper_bound(table.chapters.begin(), table.chapters.end(), verse,
                                  [](int v, const Chapter& c) { return v < c.firstVerse; });
    return static_cast<std::size_t>(after - table.chapters.begin() - 1);
}

std::string describeVerse(const VerseTable& table, int verse) {
    const Chapter& c = table.chapters[chapterOfVerse(table, verse)];
    return std::string(fullBookName(c.book)) + " " + std::to_string(c.chapter) + ":" +
           std::to_string(verse - c.firstVerse + 1);
}

std::string describeRange(const VerseTable& table, int first, int last) {
    if (first == last) return describeVerse(table, first);
    return describeVerse(table, first) + " to " + describeVerse(table, last);
}

}  // namespace bible
