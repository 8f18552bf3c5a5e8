/*
 * Checks how bytes become pages by comparing short text instead of nested structures. The tests
 * send byte strings through printoutPages, and describe writes out the start, pitch and style of
 * each run. One test covers codes, pitches and the right edge, the other where pages begin and
 * end. No state passes between cases, since each call makes its own printer.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/cp437.hpp"
#include "console/devices/pdf/printout_pages.hpp"

namespace console {
namespace {

using namespace std::string_literals;

// Pages as short readable text: "page N", then each line that has runs, as
// "L<line>: [<start>/<pitch><b|i|u>]text" for each run, start and pitch in 1/120 inch.
std::string describe(const std::vector<PrintedPage>& pages) {
    std::string out;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        out += "page " + std::to_string(p + 1) + "\n";
        for (std::size_t l = 0; l < pages[p].lines.size(); ++l) {
            // Lines without runs are left out but still counted, so text after one bare line feed
            // shows as L2.
            if (pages[p].lines[l].empty()) continue;
            out += "L" + std::to_string(l + 1) + ":";
            for (const TextRun& run : pages[p].lines[l]) {
                out += " [" + std::to_string(run.startUnits) + "/" + std::to_string(run.pitchUnits);
                if (run.style.bold) out += "b";
                if (run.style.italic) out += "i";
                if (run.style.underline) out += "u";
                out += "]";
                for (char32_t ch : run.text) appendUtf8(out, ch);
            }
            out += "\n";
        }
    }
    return out;
}

std::string lines(int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += "\r\n";
    return out;
}

TEST(PrintoutPages, EscapeCodesSetTheStyleAndPitchAndAreNeverDrawn) {
    struct Case {
        std::string bytes;
        std::string expected;
    };
    // Literals are split after a hex escape because a following E, F or digit would be read as
    // part of it, and the s suffix keeps the zero byte in the string. An unknown code swallows one
    // byte, so the B after two escapes is printed. The carriage is 960 units: 96 characters of 10
    // units fit, or 80 of 12, and the next one wraps.
    const Case cases[] = {
        {"AB\r\nC", "page 1\nL1: [0/10]AB\nL2: [0/10]C\n"},
        {"\x1B"
         "EA\x1B"
         "FB",
         "page 1\nL1: [0/10b]A [10/10]B\n"},
        {"\x1B"
         "4A\x1B"
         "E\x1B"
         "5B",
         "page 1\nL1: [0/10i]A [10/10b]B\n"},
        {"\x1B"
         "PA\x1B"
         "MB\x1B"
         "gC",
         "page 1\nL1: [0/12]A [12/10]B [22/8]C\n"},
        {"\x0F"
         "A\x12"
         "B\x1B"
         "P\x0F"
         "C\x1B"
         "g\x0F"
         "D",
         "page 1\nL1: [0/6]A [6/10]B [16/7]C [23/8]D\n"},
        {"\x1B-1A\x1B-0B\x1B-\x01"
         "C\x1B-\x00"
         "D"s,
         "page 1\nL1: [0/10u]A [10/10]B [20/10u]C [30/10]D\n"},
        {"\x1B-2A", "page 1\nL1: [0/10]A\n"},
        {"\x1B@A\x1B\x1B"
         "B\x1B",
         "page 1\nL1: [0/10]AB\n"},
        {"\x1B\r\nA", "page 1\nL2: [0/10]A\n"},
        {"\x01\xB3\xE1\x7F", "page 1\nL1: [0/10]☺│ß⌂\n"},
        {"AB\rC", "page 1\nL1: [0/10]AB [0/10]C\n"},
        {"A\nB", "page 1\nL1: [0/10]A\nL2: [0/10]B\n"},
        {std::string(97, 'x'), "page 1\nL1: [0/10]" + std::string(96, 'x') + "\nL2: [0/10]x\n"},
        {"\x1B"
         "P" +
             std::string(81, 'x'),
         "page 1\nL1: [0/12]" + std::string(80, 'x') + "\nL2: [0/12]x\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(printoutPages(c.bytes)), c.expected) << testing::PrintToString(c.bytes);
}

TEST(PrintoutPages, PagesAreSixtySixLinesOrEndAtAFormFeed) {
    struct Case {
        std::string bytes;
        std::size_t pages;
    };
    const Case cases[] = {
        {"", 0},
        {"\x1B"
         "E",
         0},
        {"\r", 0},
        {lines(66), 1},
        {lines(67), 2},
        {lines(132), 2},
        {"A", 1},
        {"A\f", 1},
        {"A\f\fB", 3},
        {lines(66) + "\f", 2},  // at the top of a page, a form feed still feeds a whole page
        {lines(65) + std::string(97, 'x'), 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(printoutPages(c.bytes).size(), c.pages)
            << testing::PrintToString(c.bytes.substr(0, 10)) << " of " << c.bytes.size() << " bytes";
    }
    const auto pages = printoutPages(lines(65) + "last\r\nfirst\fnext");
    ASSERT_EQ(pages.size(), 3u);
    // Numbering starts afresh in each describe call, so a page passed alone is page 1.
    EXPECT_EQ(describe({pages[0]}), "page 1\nL66: [0/10]last\n");
    EXPECT_EQ(describe({pages[1]}), "page 1\nL1: [0/10]first\n");
    EXPECT_EQ(describe({pages[2]}), "page 1\nL1: [0/10]next\n") << "a form feed starts the next page at its top";
}

}  // namespace
}  // namespace console
