/*
 * Checks the column layout by running its bytes back through printoutPages, so the tests see what
 * lands on paper and not the codes that put it there. lineText flattens a printed line into a
 * string for comparison. One test follows the order of lines over two pages, the other the cutting
 * and blanking of awkward text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/cp437.hpp"
#include "console/devices/pdf/printout_pages.hpp"
#include "console/devices/pdf/text_pages.hpp"

namespace console {
namespace {

// A printed line as text, each character at its place in condensed columns.
std::string lineText(const PrintedLine& line) {
    std::string text;
    for (const TextRun& run : line) {
        // Dividing by the pitch turns units into a column: 492 units at 6 each is column 82. The
        // padding counts bytes, so it matches columns only while the text before it is ASCII.
        const std::size_t at = static_cast<std::size_t>(run.startUnits / run.pitchUnits);
        if (text.size() < at) text.resize(at, ' ');
        for (char32_t ch : run.text) appendUtf8(text, ch);
    }
    return text;
}

TEST(TextPages, RunDownEachColumnThenTheNextUnderTheTitle) {
    std::vector<std::string> lines;
    for (int n = 1; n <= 130; ++n) lines.push_back("line " + std::to_string(n));
    const std::vector<PrintedPage> pages = printoutPages(columnsPrintout("Plan", lines, 2));
    ASSERT_EQ(pages.size(), 2u);
    const int first = TextPageMargin + 2;  // the body's first line, from 0
    const int width = (TextPageColumns - TextColumnGap) / 2;
    EXPECT_EQ(lineText(pages[0].lines[TextPageMargin]), "Plan  (page 1 of 2)");
    EXPECT_TRUE(pages[0].lines[TextPageMargin].front().style.bold);
    EXPECT_EQ(pages[0].lines[first].front().pitchUnits, 6) << "condensed elite";
    EXPECT_EQ(lineText(pages[0].lines[first]), "line 1" + std::string(width + TextColumnGap - 6, ' ') + "line 59");
    EXPECT_EQ(lineText(pages[0].lines[first + TextPageBodyLines - 1]),
              "line 58" + std::string(width + TextColumnGap - 7, ' ') + "line 116");
    EXPECT_EQ(lineText(pages[1].lines[TextPageMargin]), "Plan  (page 2 of 2)");
    // The first page holds 2 times 58 lines, which leaves 14 for the second, in rows 0 to 13.
    EXPECT_EQ(lineText(pages[1].lines[first + 13]), "line 130");
    EXPECT_TRUE(pages[1].lines[first + 14].empty());
}

TEST(TextPages, KeepPrinterCommandsOutAndLinesWithinTheirColumn) {
    const std::vector<PrintedPage> pages = printoutPages(columnsPrintout("One page",
                                                                         {"a\x0C"
                                                                          "b\x1B"
                                                                          "Ec",
                                                                          std::string(100, 'x')},
                                                                         2));
    // A form feed let through would have made a second page.
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(lineText(pages[0].lines[TextPageMargin]), "One page");
    EXPECT_EQ(lineText(pages[0].lines[TextPageMargin + 2]), "a b Ec");
    EXPECT_FALSE(pages[0].lines[TextPageMargin + 2].front().style.bold);
    EXPECT_EQ(lineText(pages[0].lines[TextPageMargin + 3]), std::string((TextPageColumns - TextColumnGap) / 2, 'x'));
}

}  // namespace
}  // namespace console
