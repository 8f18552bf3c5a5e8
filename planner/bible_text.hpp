#pragma once
// The Bible text the reader shows: "kjv.txt.gz", one verse a line ("book TAB chapter TAB verse TAB
// text"), in canonical order, compressed with gzip.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/bible/verse_table.hpp"

namespace planner {

inline constexpr const char* BibleTextName = "kjv.txt.gz";

struct BibleVerse {
    int book = 0;
    int chapter = 0;
    int verse = 0;
    std::size_t offset = 0;  // of its text in BibleText::bytes
    std::size_t length = 0;
};

struct BibleText {
    std::string bytes;  // the whole text, unpacked
    // One per verse, numbered as the table numbers them, so a reference's verses index it.
    std::vector<BibleVerse> verses;
    bible::VerseTable table;  // chapters and their verse counts, without word columns
};

std::string_view verseText(const BibleText& text, std::size_t verse);

// Every chapter from its verse 1 on without a gap, chapters from 1 in each book, books in
// ascending order (a fixture may leave some out); "#" starts a comment line. The error names the
// line.
std::optional<BibleText> parseBibleText(std::string bytes, std::string& error);
// Unpacks the gzip file with zlib and parses it; the error names the file.
std::optional<BibleText> loadBibleText(const std::filesystem::path& file, std::string& error);

// Words as the verse table counts them: runs of characters between blanks.
int wordCount(std::string_view text);

}  // namespace planner
