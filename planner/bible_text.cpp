/*
 * Turns a Bible text into a table of chapters and a list of verses that point into the unpacked
 * bytes. loadBibleText unpacks the file and hands the bytes to parseBibleText, which reads the
 * three numbers of a verse line with readField and lets placeVerse check the order and extend the
 * table. The verse list and the table grow in step, so a verse has the same number in both. A bad
 * line ends the parse with no result and an error text that names the line, to which loadBibleText
 * adds the file.
 */
#include "planner/bible_text.hpp"

#include <zlib.h>

#include <charconv>
#include <memory>

#include "tools/bible/books.hpp"

namespace planner {
namespace {

// On success the number and its tab are cut off the front, so after three calls the line holds
// just the verse's text. Zero, a negative number, one too big for int or one without a tab after
// it fails.
bool readField(std::string_view& line, int& value) {
    const char* begin = line.data();
    const char* end = line.data() + line.size();
    auto [stop, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc{} || stop == end || *stop != '\t' || value <= 0) return false;
    line.remove_prefix(static_cast<std::size_t>(stop - begin) + 1);
    return true;
}

// Takes the verse at the end of the table: the next verse of the last chapter, the first of the
// next chapter, or the first of a later book.
std::string placeVerse(bible::VerseTable& table, const BibleVerse& v) {
    const auto where = [&] {
        return std::string(bible::fullBookName(v.book)) + " " + std::to_string(v.chapter) + ":" +
               std::to_string(v.verse);
    };
    if (v.book > bible::BookCount) return "book " + std::to_string(v.book) + " beyond 66";
    const bool newBook = table.books.empty() || table.books.back().number != v.book;
    if (newBook) {
        if (!table.books.empty() && v.book < table.books.back().number) return where() + ": books out of order";
        if (v.chapter != 1 || v.verse != 1) return where() + ": a book must start at 1:1";
        table.books.push_back(bible::Book{v.book, static_cast<int>(table.chapters.size()), 0});
    } else if (v.chapter != table.chapters.back().chapter) {
        if (v.chapter != table.chapters.back().chapter + 1 || v.verse != 1) return where() + ": out of sequence";
    } else if (v.verse != table.chapters.back().verses + 1) {
        return where() + ": out of sequence";
    }
    // Verse 1 gets past the checks only when its chapter is new, as an open chapter already counts
    // at least one verse. The new chapter records how many verses come before it: after 1:1 and
    // 1:2 of the first book, chapter 2 starts at index 2.
    if (v.verse == 1) {
        table.chapters.push_back(bible::Chapter{v.book, v.chapter, 0, table.totalVerses});
        ++table.books.back().chapterCount;
    }
    ++table.chapters.back().verses;
    ++table.totalVerses;
    return {};
}

struct GzipCloser {
    void operator()(gzFile file) const { gzclose(file); }
};

}  // namespace

// The view is good only while text lives and its bytes stay unchanged.
std::string_view verseText(const BibleText& text, std::size_t verse) {
    const BibleVerse& v = text.verses[verse];
    return std::string_view(text.bytes).substr(v.offset, v.length);
}

std::optional<BibleText> parseBibleText(std::string bytes, std::string& error) {
    BibleText text;
    text.bytes = std::move(bytes);
    const std::string_view all = text.bytes;
    std::size_t start = 0;
    int lineNumber = 0;
    while (start < all.size()) {
        std::size_t end = all.find('\n', start);
        if (end == std::string_view::npos) end = all.size();
        std::string_view line = all.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (line.empty() || line[0] == '#') continue;
        BibleVerse v;
        if (!readField(line, v.book) || !readField(line, v.chapter) || !readField(line, v.verse)) {
            error = "line " + std::to_string(lineNumber) + ": expected book, chapter, verse and text separated by tabs";
            return std::nullopt;
        }
        // An offset stays right when the BibleText is moved or copied, where a view into bytes
        // could dangle.
        v.offset = static_cast<std::size_t>(line.data() - all.data());
        v.length = line.size();
        if (std::string why = placeVerse(text.table, v); !why.empty()) {
            error = "line " + std::to_string(lineNumber) + ": " + why;
            return std::nullopt;
        }
        text.verses.push_back(v);
    }
    if (text.verses.empty()) {
        error = "no verses";
        return std::nullopt;
    }
    return text;
}

std::optional<BibleText> loadBibleText(const std::filesystem::path& file, std::string& error) {
    // zlib reads a file that is not compressed as it stands, so an unpacked copy serves as well.
    const std::unique_ptr<gzFile_s, GzipCloser> in(gzopen(file.c_str(), "rb"));
    if (in == nullptr) {
        error = file.string() + ": cannot be read";
        return std::nullopt;
    }
    std::string bytes;
    char buffer[1 << 16];
    for (;;) {
        const int n = gzread(in.get(), buffer, sizeof buffer);
        if (n < 0) {
            int code = Z_OK;
            error = file.string() + ": " + gzerror(in.get(), &code);
            return std::nullopt;
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    // A file cut short ends the reads early and says so only here.
    int code = Z_OK;
    const char* why = gzerror(in.get(), &code);
    if (code != Z_OK) {
        // The message belongs to the open file, so it is copied into error before the return
        // closes it.
        error = file.string() + ": " + why;
        return std::nullopt;
    }
    auto text = parseBibleText(std::move(bytes), error);
    if (!text) error = file.string() + ": " + error;
    return text;
}

int wordCount(std::string_view text) {
    int words = 0;
    bool inWord = false;
    for (char c : text) {
        // A newline is not a blank here; parsed verses hold none, though they may end in "\r".
        const bool blank = c == ' ' || c == '\t' || c == '\r';
        if (!blank && !inWord) ++words;
        inWord = !blank;
    }
    return words;
}

}  // namespace planner
