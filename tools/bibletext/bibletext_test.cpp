/*
 * Tests the reader of the planner's Bible text and its comparison with the verse table. Most cases
 * start from one small text that agrees with one small table and change a single spot in it, so
 * each expected message follows from that one change. The last test reads the real compressed text
 * and then a shortened copy of it.
 */
#include <gtest/gtest.h>

#include <string>

#include "planner/bible_text.hpp"
#include "tools/bibletext/text_check.hpp"

namespace bibletext {
namespace {

// Ruth 1 of three verses and 2 of two, then Obadiah of one, with the words of each verse.
constexpr const char* Table =
    "8\tRuth\t1\t3\t2,1,3\t-\n"
    "8\tRuth\t2\t2\t1,2\t-\n"
    "31\tObadiah\t1\t1\t4\t-\n";

constexpr const char* Text =
    "# comment\n"
    "8\t1\t1\tOne two\n"
    "8\t1\t2\tOne\n"
    "8\t1\t3\tOne two  three\n"
    "8\t2\t1\tOne\n"
    "8\t2\t2\tOne two\n"
    "31\t1\t1\tThe vision of Obadiah.\n";

// Uses EXPECT because a fatal ASSERT cannot be used in a function that returns a value; a failed
// parse gives an empty table instead.
bible::VerseTable table() {
    std::string error;
    auto parsed = bible::parseVerseTable(Table, error);
    EXPECT_TRUE(parsed) << error;
    return parsed ? *parsed : bible::VerseTable{};
}

// Changes only the first occurrence, and the searched text must be present: otherwise find gives
// npos and replace throws.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

TEST(BibleText, ReadsVersesAndTheirChapters) {
    std::string error;
    const auto text = planner::parseBibleText(Text, error);
    ASSERT_TRUE(text) << error;
    ASSERT_EQ(text->verses.size(), 6u);
    EXPECT_EQ(planner::verseText(*text, 2), "One two  three");
    // Both spaces are kept in the verse, yet they separate words only once: three words, not four.
    EXPECT_EQ(planner::wordCount(planner::verseText(*text, 2)), 3);
    EXPECT_EQ(planner::verseText(*text, 5), "The vision of Obadiah.");
    ASSERT_EQ(text->table.chapters.size(), 3u);
    EXPECT_EQ(text->table.chapters[1].firstVerse, 3);
    EXPECT_EQ(text->table.chapters[1].verses, 2);
    EXPECT_EQ(bible::verseIndex(text->table, 31, 1, 1), 5);
}

TEST(BibleText, RefusesVersesOutOfOrder) {
    struct Case {
        const char* what;
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {"a verse twice", replaced(Text, "8\t1\t3\t", "8\t1\t2\t"), "line 4: Ruth 1:2: out of sequence"},
        {"a verse left out", replaced(Text, "8\t1\t2\tOne\n", ""), "line 3: Ruth 1:3: out of sequence"},
        {"a chapter from verse 2", replaced(Text, "8\t2\t1\tOne\n", ""), "line 5: Ruth 2:2: out of sequence"},
        {"a chapter left out", replaced(Text, "8\t2\t", "8\t3\t"), "line 5: Ruth 3:1: out of sequence"},
        {"a book from chapter 2", replaced(Text, "31\t1\t1", "31\t2\t1"), "a book must start at 1:1"},
        {"books backwards", std::string(Text) + "2\t1\t1\tx\n", "line 8: Exodus 1:1: books out of order"},
        {"no text field", replaced(Text, "8\t1\t2\tOne", "8\t1\t2"), "line 3: expected book"},
        {"a book past 66", replaced(Text, "31\t1\t1", "67\t1\t1"), "book 67 beyond 66"},
        {"nothing", "# only a comment\n", "no verses"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(planner::parseBibleText(c.text, error)) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    }
}

TEST(BibleText, DiffersFromTheTableWhereTheyPart) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> differences;
    };
    // These texts all parse, so what differs comes from the comparison alone. With the last verse
    // missing, the five shared verses still agree and only the count is reported; with book 32 in
    // place of 31, the counts agree and the sixth verse is where they part.
    const Case cases[] = {
        {"the same", Text, {}},
        {"a word lost", replaced(Text, "One two  three", "One three"), {"Ruth 1:3 has 2 words, the table 3"}},
        {"the last verse missing",
         replaced(Text, "31\t1\t1\tThe vision of Obadiah.\n", ""),
         {"the text holds 5 verses, the table 6"}},
        {"another book in its place",
         replaced(Text, "31\t1\t1", "32\t1\t1"),
         {"verse 6 of the text is 32 1:1, the table's is Obadiah 1:1"}},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto text = planner::parseBibleText(c.text, error);
        ASSERT_TRUE(text) << c.what << ": " << error;
        EXPECT_EQ(differencesFromTable(*text, table()), c.differences) << c.what;
    }
}

TEST(BibleText, ReadsTheGzipFileAndRefusesOneCutShort) {
    std::string error;
    const auto text = planner::loadBibleText(BIBLE_TEXT, error);
    ASSERT_TRUE(text) << error;
    EXPECT_EQ(text->verses.size(), 31102u);
    EXPECT_EQ(planner::verseText(*text, 0), "In the beginning God created the heaven and the earth.");

    // Copies at most 20 blocks of 4096 bytes, 81920 in all, so the gzip stream breaks off before
    // its end.
    const std::string cut = ::testing::TempDir() + "/cut.txt.gz";
    {
        std::FILE* in = std::fopen(BIBLE_TEXT, "rb");
        std::FILE* out = std::fopen(cut.c_str(), "wb");
        ASSERT_TRUE(in != nullptr && out != nullptr);
        char buffer[4096];
        for (int i = 0; i < 20; ++i) std::fwrite(buffer, 1, std::fread(buffer, 1, sizeof buffer, in), out);
        std::fclose(in);
        // Closing flushes the copy, which must be on disk before it is loaded below.
        std::fclose(out);
    }
    EXPECT_FALSE(planner::loadBibleText(cut, error));
    // The message must name the file, since the caller passes it on to the user as it is.
    EXPECT_NE(error.find(cut), std::string::npos) << error;
    EXPECT_FALSE(planner::loadBibleText(::testing::TempDir() + "/no-such.txt.gz", error));
}

}  // namespace
}  // namespace bibletext
