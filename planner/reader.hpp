#pragma once
// The reader: the day's reading in full, from the Bible text beside the planner's other files,
// on a screen of its own that Esc or Enter leaves for the day screen.
#include <string>
#include <string_view>
#include <vector>

#include "console/console.hpp"
#include "planner/bible_text.hpp"
#include "planner/planner_state.hpp"
#include "tools/bible/reference.hpp"

namespace planner {

inline constexpr int PlanReadings = 366;
// Rows 3-23 hold the text; a verse's number stands in columns 2-4 and its words in 6-79.
inline constexpr int ReaderFirstRow = 3;
inline constexpr int ReaderPageRows = 21;
inline constexpr int VerseNumberWidth = 3;
inline constexpr int VerseTextColumn = 6;
inline constexpr int VerseTextWidth = 74;

// The verses a reference names, as runs of the text's verse numbers; none when it names no
// passage the text holds.
std::vector<bible::VerseRange> readingVerses(const BibleText& text, std::string_view reference);

enum class ReaderLineKind { Heading, Verse, Blank, Note };
struct ReaderLine {
    ReaderLineKind kind = ReaderLineKind::Blank;
    std::string number;  // a verse's number on its first line, else empty
    std::string text;
};

// Each chapter's heading and its verses, wrapped at blanks to the text's width.
std::vector<ReaderLine> readingLines(const BibleText& text, const std::vector<bible::VerseRange>& verses);
// Words of `text` in lines of at most `width` characters; a word longer than that is cut.
std::vector<std::string> wrapWords(std::string_view text, int width);

// Of the text's verses, how many the references cover together, each verse counted once.
int coveredVerses(const BibleText& text, const std::vector<std::string>& references);
// "31.4% of the Bible read", in tenths rounded down, so 100.0 means every verse.
std::string progressText(int covered, int total);

enum class ReaderKey { Back, LineDown, LineUp, PageDown, PageUp, Start, End, MarkReading, Ignored };
ReaderKey readerKeyFor(std::string_view code);
// The first line shown after the key, kept so that the page is never emptier than it must be.
int topAfterKey(ReaderKey key, int top, int lineCount);

// Shows the reading on screen from its first verse until Esc or Enter; Ins marks it as the day
// screen does. Leaves the legend colours in force, as a drawing of the day screen does.
void readReading(console::Console& con, PlannerState& state);

}  // namespace planner
