#pragma once
// The one table of book names: each book's name in full and the one short form that references
// use where the full name does not fit (question references, long readings).
#include <string_view>

namespace bible {

inline constexpr int BookCount = 66;
inline constexpr int PsalmsBook = 19;
// One psalm is "Psalm 23"; the book and several psalms are "Psalms".
inline constexpr std::string_view OnePsalm = "Psalm";

// Books are numbered 1 to 66 in canonical order.
std::string_view fullBookName(int book);
std::string_view bookAbbreviation(int book);

}  // namespace bible
