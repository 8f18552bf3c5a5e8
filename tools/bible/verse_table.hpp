#pragma once
// The Bible table (data/bible/verses.tsv): one line per chapter with its verse count and, in the
// full table, the words of each verse and the verses where a new paragraph or speech begins.
// Verses are also numbered across the whole table, from 0, so a run of them is two numbers.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bible {

struct Chapter {
    int book = 0;     // 1..66
    int chapter = 0;  // 1-based within the book
    int verses = 0;
    int firstVerse = 0;  // the table-wide number of its verse 1
};

struct Book {
    int number = 0;
    int firstChapter = 0;  // index into VerseTable::chapters
    int chapterCount = 0;
};

// Books ascending; a fixture may hold only some books, and may leave out the word columns.
struct VerseTable {
    std::vector<Chapter> chapters;
    std::vector<Book> books;
    int totalVerses = 0;
    std::vector<int> words;          // per table-wide verse; empty without the word columns
    std::vector<bool> opensPassage;  // per table-wide verse; a paragraph or speech starts there
    [[nodiscard]] bool hasWords() const { return !words.empty(); }
};

std::optional<VerseTable> parseVerseTable(std::string_view text, std::string& error);
// The error names the file.
std::optional<VerseTable> loadVerseTable(const std::string& path, std::string& error);

const Book* findBook(const VerseTable& table, int book);
const Chapter* findChapter(const VerseTable& table, int book, int chapter);
// The table-wide number of a verse, or -1 when the table lacks it.
int verseIndex(const VerseTable& table, int book, int chapter, int verse);
// Index into VerseTable::chapters of the chapter holding a table-wide verse.
std::size_t chapterOfVerse(const VerseTable& table, int verse);
// "Psalms 2:3" for a table-wide verse.
std::string describeVerse(const VerseTable& table, int verse);
// "Psalms 2:3" or "Ruth 1:1 to Ruth 2:3".
std::string describeRange(const VerseTable& table, int first, int last);

}  // namespace bible
