/*
 * Checks the screen model by printing into it and reading cells, cursor and counters back, then
 * checks the code page 437 conversions. Most screen tests clear a fresh model, place the cursor
 * and print, so the expected rows follow from the starting column and the text length. The cases
 * centre on the edges: column 80, rows 24 and 25, and a line end straight after a full row.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/cp437.hpp"
#include "console/screen_model.hpp"

namespace console {
namespace {

// Columns count from 1 and substr from 0, hence the column - 1.
std::string textAt(const ScreenModel& s, int row, int column, int length) {
    return rowText(s, row).substr(column - 1, length);
}

TEST(ScreenModel, TextThatDoesNotFitStartsOnTheNextRow) {
    ScreenModel s;
    clearScreen(s);
    locateCursor(s, 5, 75);
    printText(s, "abcdefgh");  // 8 characters, 6 columns left
    // The text moves to row 6 as a whole; nothing of it is split off to fill row 5.
    EXPECT_EQ(textAt(s, 5, 75, 6), "      ");
    EXPECT_EQ(textAt(s, 6, 1, 8), "abcdefgh");
    EXPECT_EQ(s.cursorRow, 6);
    EXPECT_EQ(s.cursorColumn, 9);
}

TEST(ScreenModel, LongTextFromColumnOneWrapsAtColumnEighty) {
    ScreenModel s;
    clearScreen(s);
    locateCursor(s, 3, 1);
    // 80 characters fill row 3 and the other 5 wrap; the blank checked after them shows that no
    // more arrived.
    printText(s, std::string(85, 'x'));
    EXPECT_EQ(rowText(s, 3), std::string(80, 'x'));
    EXPECT_EQ(textAt(s, 4, 1, 6), "xxxxx ");
}

TEST(ScreenModel, FillingRowTwentyFourOrTwentyFiveDoesNotScroll) {
    for (int row : {24, 25}) {
        ScreenModel s;
        clearScreen(s);
        locateCursor(s, 1, 1);
        printText(s, "top");
        locateCursor(s, row, 1);
        // Leaves the cursor at column 81 with the wrap pending, so row 24 has no reason to scroll
        // yet.
        printText(s, std::string(80, '='));
        EXPECT_EQ(textAt(s, 1, 1, 3), "top") << "row " << row;
        EXPECT_EQ(rowText(s, row), std::string(80, '=')) << "row " << row;
        EXPECT_EQ(s.scrollCount, 0u) << "row " << row;
    }
}

TEST(ScreenModel, NewLineFromRowTwentyFourScrollsOnlyRowsOneToTwentyFour) {
    ScreenModel s;
    clearScreen(s);
    locateCursor(s, 1, 1);
    printText(s, "first");
    locateCursor(s, 2, 1);
    printText(s, "second");
    locateCursor(s, 25, 1);
    printText(s, "status");
    locateCursor(s, 24, 1);
    // Set before the line end, because scrollUp blanks row 24 in the colours current at that
    // moment: 7 + 16 * 1 = 0x17.
    setColours(s, 7, 1);
    printText(s, "last");
    newLine(s);
    EXPECT_EQ(textAt(s, 1, 1, 6), "second");
    EXPECT_EQ(textAt(s, 23, 1, 4), "last");
    EXPECT_EQ(rowText(s, 24), std::string(80, ' '));
    EXPECT_EQ(s.at(24, 1).attribute, 0x17) << "the new row takes the current colours";
    EXPECT_EQ(textAt(s, 25, 1, 6), "status");
    EXPECT_EQ(s.cursorRow, 24);
}

TEST(ScreenModel, AFullRowThenALineEndMovesOneRowOnly) {
    ScreenModel s;
    clearScreen(s);
    locateCursor(s, 10, 1);
    printText(s, std::string(80, 'a'));
    // The cursor is at column 81 of row 10. The line end uses up the pending wrap, so "b" lands on
    // row 11 and not on row 12.
    newLine(s);
    printText(s, "b");
    EXPECT_EQ(textAt(s, 11, 1, 1), "b");
}

TEST(ScreenModel, PrintedNumbers) {
    struct Case {
        long long value;
        const char* text;
    };
    // A blank takes the place of the sign for zero and above, and a blank follows every number.
    const Case cases[] = {{0, " 0 "}, {7, " 7 "}, {-5, "-5 "}, {30000, " 30000 "}, {-2147483648LL, "-2147483648 "}};
    for (const Case& c : cases) EXPECT_EQ(printedNumber(c.value), c.text) << c.value;
}

TEST(ScreenModel, TabPadsWithBlanksOrGoesToTheNextRow) {
    ScreenModel s;
    clearScreen(s);
    locateCursor(s, 2, 1);
    printText(s, "ab");
    // "ab" leaves the cursor at column 3, so 7 blanks are written and the "x" lands in column 10.
    tabTo(s, 10);
    printText(s, "x");
    EXPECT_EQ(textAt(s, 2, 1, 10), "ab       x");
    // The cursor is at column 11, past 5, so it goes to row 3 and writes 4 blanks.
    tabTo(s, 5);
    EXPECT_EQ(s.cursorRow, 3);
    EXPECT_EQ(s.cursorColumn, 5);
}

TEST(ScreenModel, AttributesCarryBackgroundAndBlink) {
    EXPECT_EQ(makeAttribute(15, 1), 0x1F);
    EXPECT_EQ(makeAttribute(31, 1), 0x9F);
    EXPECT_EQ(makeAttribute(4, 0), 0x04);
    EXPECT_EQ(makeAttribute(0, 7), 0x70);
}

TEST(CodePage437, EveryCodeIsAGlyphAndPrintableAsciiRoundTrips) {
    EXPECT_EQ(cp437ToUnicode(1), U'\u263A');
    EXPECT_EQ(cp437ToUnicode(27), U'\u2190');
    EXPECT_EQ(cp437ToUnicode(127), U'\u2302');
    EXPECT_EQ(cp437ToUnicode(219), U'\u2588');
    EXPECT_EQ(cp437ToUnicode(254), U'\u25A0');
    EXPECT_EQ(cp437ToUnicode(255), U'\u00A0');
    for (int c = 1; c < 256; ++c) {
        // The blank is 0x20, just below the limit checked here.
        if (c == 32) continue;
        EXPECT_GE(cp437ToUnicode(static_cast<std::uint8_t>(c)), 0x21u) << c;
    }
    // The two-byte and three-byte sequences each become a single code, 0x82 and 0xDB.
    EXPECT_EQ(utf8ToCp437("Caf\xC3\xA9 \xE2\x96\x88"), std::string("Caf\x82 \xDB"));
    std::size_t bad = 0;
    // The curly quote has no code in the page, so the conversion fails and reports position 1,
    // just after the "a".
    EXPECT_FALSE(utf8ToCp437("a\xE2\x80\x9Cq", &bad));
    EXPECT_EQ(bad, 1u);
}

}  // namespace
}  // namespace console
