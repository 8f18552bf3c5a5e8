#pragma once
// A small verse table for the data tools' tests: 26 verses in a book of two chapters, psalms, a
// long name and a one-chapter book.
#include <gtest/gtest.h>

#include <string>

#include "tools/bible/verse_table.hpp"

namespace bible {

inline constexpr const char* FixtureTable =
    "# book, name, chapter, verses\n"
    "8\tRuth\t1\t4\n"
    "8\tRuth\t2\t3\n"
    "19\tPsalms\t1\t2\n"
    "19\tPsalms\t2\t3\n"
    "19\tPsalms\t3\t4\n"
    "22\tSong of Solomon\t1\t3\n"
    "22\tSong of Solomon\t2\t2\n"
    "31\tObadiah\t1\t5\n";

inline VerseTable fixtureTable() {
    std::string error;
    auto table = parseVerseTable(FixtureTable, error);
    EXPECT_TRUE(table) << error;
    return table ? *table : VerseTable{};
}

}  // namespace bible
