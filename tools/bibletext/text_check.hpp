#pragma once
// The Bible text held to the verse table: the same verses in the same order, each with the
// table's number of words.
#include <string>
#include <vector>

#include "planner/bible_text.hpp"
#include "tools/bible/verse_table.hpp"

namespace bibletext {

// Each difference, at most `limit` of them (the count of verses is always checked); none when
// the two agree. The table must hold the word columns.
std::vector<std::string> differencesFromTable(const planner::BibleText& text, const bible::VerseTable& table,
                                              std::size_t limit = 20);

}  // namespace bibletext
