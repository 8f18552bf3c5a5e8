// The renderer without a terminal: screen changes and the exact bytes they cost.
#include "console/terminal/screen_renderer.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace console {
namespace {

// xterm-256color's strings, written out so the table does not hang on the installed entry.
TerminalStrings xtermStrings(int colours = 256) {
    TerminalStrings t;
    t.type = "xterm-256color";
    t.resetAttributes = "\x1b(B\x1b[m";
    t.defaultColours = "\x1b[39;49m";
    t.bold = "\x1b[1m";
    t.blink = "\x1b[5m";
    t.reverse = "\x1b[7m";
    t.underline = "\x1b[4m";
    t.clearScreen = "\x1b[H\x1b[2J";
    t.clearToEnd = "\x1b[J";
    t.cursorInvisible = "\x1b[?25l";
    t.cursorNormal = "\x1b[?12l\x1b[?25h";
    t.ringBell = "\a";
    t.scrollForward = "\n";
    t.askCursorPosition = "\x1b[6n";
    t.cursorAddress = "\x1b[%i%p1%d;%p2%dH";
    t.scrollRegion = "\x1b[%i%p1%d;%p2%dr";
    t.setForeground = "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
    t.setBackground = "\x1b[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m";
    t.colours = colours;
    t.entryRows = 24;
    t.entryColumns = 80;
    t.autoMargins = true;
    t.eatsNewlineGlitch = true;
    return t;
}

enum class Kind { Colours256, Colours8, Monochrome, WrapsAtOnce };

RenderTerminal terminalOf(Kind kind) {
    TerminalStrings strings = xtermStrings(kind == Kind::Colours8 ? 8 : kind == Kind::Monochrome ? 0 : 256);
    if (kind == Kind::WrapsAtOnce) strings.eatsNewlineGlitch = false;
    return makeRenderTerminal(strings, false);
}

// The terminal after the program's first clear has been drawn: blanks everywhere, the pen reset,
// the cursor hidden at a place not known.
ShownScreen clearedTerminal() {
    ShownScreen shown;
    shown.known.set();
    shown.owned = true;
    shown.pen.known = true;
    shown.cursorShown = 0;
    return shown;
}

struct Put {
    int row;
    int column;
    std::string text;  // code page 437
    std::uint8_t attribute;
};

void apply(ScreenModel& screen, const std::vector<Put>& puts) {
    for (const Put& put : puts) {
        for (std::size_t i = 0; i < put.text.size(); ++i) {
            screen.at(put.row, put.column + static_cast<int>(i)) =
                Cell{static_cast<std::uint8_t>(put.text[i]), put.attribute};
        }
    }
    ++screen.version;
}

std::string visible(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c == 0x1B) {
            out += "ESC";
        } else if (c < 0x20 || c >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

const std::string Reset = "\x1b(B\x1b[m";
const std::string GreyOnBlack = "\x1b[37m\x1b[40m";
const std::string ShowCursor = "\x1b[?12l\x1b[?25h";

TEST(ScreenRenderer, ChangesCostTheseBytes) {
    struct Case {
        std::string name;
        std::vector<Put> before;  // drawn first, on the cleared terminal
        std::vector<Put> after;
        std::string bytes;
        Kind kind = Kind::Colours256;
        int cursorRow = 0;  // > 0: the cursor shown there afterwards
        int cursorColumn = 0;
    };
    const std::vector<Case> cases = {
        {"nothing changed", {{3, 3, "abc", 0x1E}}, {}, ""},
        {"one cell: a move, the colours, the glyph", {}, {{5, 10, "A", 0x1E}}, "\x1b[5;10H\x1b[93m\x1b[44mA"},
        {"a run goes on without moves, code page 437 as UTF-8", {}, {{3, 1, "\xDB\xB0x", 0x07}},
         "\x1b[3;1H" + GreyOnBlack + "\xE2\x96\x88\xE2\x96\x91x"},
        {"a gap of three cells is written again", {}, {{2, 5, "a", 0x07}, {2, 9, "b", 0x07}},
         "\x1b[2;5H" + GreyOnBlack + "a   b"},
        {"a gap of four cells is jumped", {}, {{2, 5, "a", 0x07}, {2, 10, "b", 0x07}},
         "\x1b[2;5H" + GreyOnBlack + "a\x1b[2;10Hb"},
        {"a gap in other colours is written in its colours", {{4, 1, "abc", 0x1E}},
         {{4, 1, "X", 0x07}, {4, 3, "Z", 0x07}},
         "\x1b[4;1H" + GreyOnBlack + "X\x1b[93m\x1b[44mb" + GreyOnBlack + "Z"},
        {"a mode switched off resets the pen", {{1, 1, "X", 0x87}}, {{1, 2, "Y", 0x07}},
         Reset + GreyOnBlack + "Y"},
        {"blanks whose text colour changed are written again", {{6, 1, "   ", 0x1F}}, {{6, 1, "   ", 0x1E}},
         "\x1b[6;1H\x1b[93m   "},
        {"the cursor shown where the model has it", {}, {}, "\x1b[7;12H" + ShowCursor, Kind::Colours256, 7, 12},
        {"after the last column the cursor's place is not known", {}, {{1, 80, "a", 0x07}, {2, 1, "b", 0x07}},
         "\x1b[1;80H" + GreyOnBlack + "a\x1b[2;1Hb"},
        {"monochrome: reverse, underline, bold", {}, {{1, 1, "R", 0x70}, {1, 2, "U", 0x01}, {1, 3, "B", 0x0F}},
         "\x1b[1;1H\x1b[7mR" + Reset + "\x1b[4mU" + Reset + "\x1b[1mB", Kind::Monochrome},
        {"eight colours: a bright foreground is bold", {}, {{1, 1, "E", 0x0E}}, "\x1b[1;1H\x1b[1m\x1b[33m\x1b[40mE",
         Kind::Colours8},
        {"a terminal that wraps at once never gets its last cell", {}, {{25, 79, "ab", 0x07}},
         "\x1b[25;79H" + GreyOnBlack + "a", Kind::WrapsAtOnce},
    };
    for (const Case& row : cases) {
        const RenderTerminal terminal = terminalOf(row.kind);
        ScreenModel screen;
        apply(screen, row.before);
        const ShownScreen start = renderScreen(clearedTerminal(), screen, terminal).shown;
        apply(screen, row.after);
        if (row.cursorRow > 0) {
            screen.cursorVisible = true;
            locateCursor(screen, row.cursorRow, row.cursorColumn);
        }
        const Rendered rendered = renderScreen(start, screen, terminal);
        EXPECT_EQ(visible(rendered.bytes), visible(row.bytes)) << row.name;
        EXPECT_EQ(renderScreen(rendered.shown, screen, terminal).bytes, "") << row.name << ": drawn twice";
    }
}

TEST(ScreenRenderer, BeforeTheFirstClearTheUserLinesStay) {
    const RenderTerminal terminal = terminalOf(Kind::Colours256);
    // As the backend leaves it when the shell's cursor stood on row 6.
    ShownScreen start;
    start.known.set();
    start.pen.known = true;
    start.cursorShown = 0;
    start.cursorRow = 6;
    start.cursorColumn = 1;
    start.userRows = 5;

    ScreenModel scrolled;
    scrolled.scrollCount = 2;
    apply(scrolled, {{23, 1, "x", 0x07}});
    const Rendered scroll = renderScreen(start, scrolled, terminal);
    EXPECT_EQ(visible(scroll.bytes),
              visible(Reset + "\x1b[1;24r\x1b[24;1H\n\n\x1b[1;25r\x1b[23;1H" + GreyOnBlack + "x"));
    EXPECT_EQ(scroll.shown.userRows, 3) << "two of the user's lines went up and out";
    EXPECT_FALSE(scroll.shown.owned);

    // The first clear clears the user's lines too, and the screen is drawn whole.
    ScreenModel cleared;
    clearScreen(cleared);
    apply(cleared, {{1, 1, "Hi", 0x07}});
    const Rendered first = renderScreen(scroll.shown, cleared, terminal);
    std::string expected = Reset + "\x1b[H\x1b[2J\x1b[1;1H" + GreyOnBlack + "Hi" + std::string(78, ' ');
    for (int row = 2; row <= ScreenRows; ++row) expected += "\x1b[" + std::to_string(row) + ";1H" + std::string(80, ' ');
    EXPECT_EQ(visible(first.bytes), visible(expected));
    EXPECT_TRUE(first.shown.owned);
    EXPECT_EQ(first.shown.userRows, 0);
}

}  // namespace
}  // namespace console
