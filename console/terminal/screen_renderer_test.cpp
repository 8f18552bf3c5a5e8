// The renderer without a terminal: screen changes and the exact bytes they cost.
#include "console/terminal/screen_renderer.hpp"
#include "testing/visible_bytes.hpp"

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
    t.clearToLineEnd = "\x1b[K";
    t.carriageReturn = "\r";
    t.cursorRightOne = "\x1b[C";
    t.cursorUpOne = "\x1b[A";
    t.cursorInvisible = "\x1b[?25l";
    // Has the same bytes as ShowCursor below, so a change to one needs the other changed too.
    t.cursorNormal = "\x1b[?12l\x1b[?25h";
    t.ringBell = "\a";
    // A line feed scrolls only from the bottom row of the scroll region, which is why the
    // scrolling test expects a move to row 24 before its two line feeds.
    t.scrollForward = "\n";
    t.askCursorPosition = "\x1b[6n";
    // %i adds one to both parameters, so callers pass zero-based places: 4 and 9 give ESC [ 5 ; 10
    // H.
    t.cursorAddress = "\x1b[%i%p1%d;%p2%dH";
    t.cursorRight = "\x1b[%p1%dC";
    t.cursorLeft = "\x1b[%p1%dD";
    t.cursorUp = "\x1b[%p1%dA";
    t.cursorDown = "\x1b[%p1%dB";
    t.columnAddress = "\x1b[%i%p1%dG";
    t.rowAddress = "\x1b[%i%p1%dd";
    t.eraseCharacters = "\x1b[%p1%dX";
    t.scrollRegion = "\x1b[%i%p1%d;%p2%dr";
    // Three forms by colour number: below 8 gives 3n, 8 to 15 gives 9(n-8), and the rest 38;5;n.
    // Yellow on the terminal is 11, so it comes out as 93, the code the 0x1E cases expect.
    t.setForeground = "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
    t.setBackground = "\x1b[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m";
    t.colours = colours;
    t.entryRows = 24;
    t.entryColumns = 80;
    t.autoMargins = true;
    // With this set the cursor waits at the last column until the next glyph, so the last cell can
    // be written without scrolling the screen. The WrapsAtOnce kind switches off just this flag.
    t.eatsNewlineGlitch = true;
    // Erasing fills with the pen's current background. The cases that expect a blue line from a
    // background change and one erase depend on it.
    t.backColourErase = true;
    return t;
}

// Each kind departs from the 256-colour terminal in one respect: its number of colours, how it
// wraps, or its size.
enum class Kind { Colours256, Colours8, Monochrome, WrapsAtOnce, Wider };

RenderTerminal terminalOf(Kind kind) {
    TerminalStrings strings = xtermStrings(kind == Kind::Colours8 ? 8 : kind == Kind::Monochrome ? 0 : 256);
    if (kind == Kind::WrapsAtOnce) strings.eatsNewlineGlitch = false;
    // The second argument is the one the backend fills from NO_COLOR. Passing false keeps the
    // tests independent of the environment.
    RenderTerminal terminal = makeRenderTerminal(strings, false);
    if (kind == Kind::Wider) {
        // Larger than the model's 25 x 80, so erasing to the line's end would reach columns
        // outside it. From column 3 the erase must therefore count 78 cells, columns 3 to 80.
        terminal.rows = 30;
        terminal.columns = 100;
    }
    return terminal;
}

// The terminal after the program's first clear has been drawn: blanks everywhere, the pen reset,
// the cursor hidden at a place not known.
ShownScreen clearedTerminal() {
    ShownScreen shown;
    // With every cell known, the renderer can leave out what has not changed; a cell not known
    // would have to be drawn.
    shown.known.set();
    shown.owned = true;
    shown.pencil.pen.known = true;
    shown.cursorShown = 0;
    return shown;
}

// Text laid into the model from a one-based place, one byte to a cell. The full-screen case puts
// 2000 blanks at row 1, column 1, so it needs columns past 80 to run on into the following rows.
struct Put {
    int row;
    int column;
    std::string text;  // code page 437
    // The low four bits are the text colour, the next three the background and the top bit blink:
    // 0x1E is colour 14 on background 1.
    std::uint8_t attribute;
};

// Puts are laid in order and later ones win, so a case can fill the screen first and write "Menu"
// over the fill.
void apply(ScreenModel& screen, const std::vector<Put>& puts) {
    for (const Put& put : puts) {
        for (std::size_t i = 0; i < put.text.size(); ++i) {
            screen.at(put.row, put.column + static_cast<int>(i)) =
                Cell{static_cast<std::uint8_t>(put.text[i]), put.attribute};
        }
    }
    // The backend's present skips a screen whose version and cursor it has already drawn, so a
    // change of cells has to raise the version.
    ++screen.version;
}

const std::string Reset = "\x1b(B\x1b[m";
// The colours of attribute 0x07, text first and then background, the order the expected bytes
// keep.
const std::string GreyOnBlack = "\x1b[37m\x1b[40m";
const std::string ShowCursor = "\x1b[?12l\x1b[?25h";

TEST(ScreenRenderer, ChangesCostTheseBytes) {
    struct Case {
        std::string name;
        std::vector<Put> before;  // drawn first, on the cleared terminal
        std::vector<Put> after;
        // What the second drawing alone costs; the bytes that drew `before` are not compared.
        std::string bytes;
        Kind kind = Kind::Colours256;
        int cursorRow = 0;  // > 0: the cursor shown there afterwards
        int cursorColumn = 0;
    };
    // Background 1 in an attribute is the terminal's colour 4, hence 44: the two number red and
    // blue the other way round.
    const std::string Blue = "\x1b[44m";
    // Expected moves follow from byte counts. Between columns 5 and 9 lie three blanks, cheaper to
    // write than the four bytes of ESC [ 4 C; between 5 and 10 lie four, a tie, and the jump wins.
    // Likewise a carriage return with ESC [ 3 d takes five bytes where ESC [ 3 ; 1 H takes six.
    const std::vector<Case> cases = {
        {"nothing changed", {{3, 3, "abc", 0x1E}}, {}, ""},
        {"one cell: a move, the colours, the glyph", {}, {{5, 10, "A", 0x1E}}, "\x1b[5;10H\x1b[93m" + Blue + "A"},
        {"a run goes on without moves, code page 437 as UTF-8",
         {},
         {{3, 1, "\xDB\xB0x", 0x07}},
         "\x1b[3;1H" + GreyOnBlack + "\xE2\x96\x88\xE2\x96\x91x"},
        {"the cursor shown where the model has it", {}, {}, "\x1b[7;12H" + ShowCursor, Kind::Colours256, 7, 12},
        {"a mode switched off resets the pen", {{1, 1, "X", 0x87}}, {{1, 2, "Y", 0x07}}, Reset + GreyOnBlack + "Y"},
        {"monochrome: reverse, underline, bold",
         {},
         {{1, 1, "R", 0x70}, {1, 2, "U", 0x01}, {1, 3, "B", 0x0F}},
         "\x1b[1;1H\x1b[7mR" + Reset + "\x1b[4mU" + Reset + "\x1b[1mB",
         Kind::Monochrome},
        {"eight colours: a bright foreground is bold",
         {},
         {{1, 1, "E", 0x0E}},
         "\x1b[1;1H\x1b[1m\x1b[33m\x1b[40mE",
         Kind::Colours8},
        {"a terminal that wraps at once never gets its last cell",
         {},
         {{25, 79, "ab", 0x07}},
         "\x1b[25;79H" + GreyOnBlack + "a",
         Kind::WrapsAtOnce},

        // Blanks compared by what shows of them.
        {"blanks whose text colour changed are not sent", {{6, 1, "   ", 0x1F}}, {{6, 1, "   ", 0x1E}}, ""},
        {"blanks whose background changed get the background only",
         {{6, 1, "   ", 0x1F}},
         {{6, 1, "   ", 0x2F}},
         "\r\x1b[42m   "},
        {"the blank under a shown cursor gets its text colour too",
         {{5, 5, " ", 0x1F}},
         {{5, 5, " ", 0x1E}},
         "\x1b[5G\x1b[93m \x1b[5G" + ShowCursor,
         Kind::Colours256,
         5,
         5},
        {"monochrome: a blank's reverse and underline show, its boldness does not",
         {{3, 1, " ", 0x70}},
         {{3, 1, " ", 0x78}, {3, 2, " ", 0x01}},
         Reset + "\x1b[4m ",
         Kind::Monochrome},

        // The cheapest way to the next changed cell.
        {"a short gap is written again",
         {},
         {{2, 5, "a", 0x07}, {2, 9, "b", 0x07}},
         "\x1b[2;5H" + GreyOnBlack + "a   b"},
        {"a gap that costs as much as a move is jumped",
         {},
         {{2, 5, "a", 0x07}, {2, 10, "b", 0x07}},
         "\x1b[2;5H" + GreyOnBlack + "a\x1b[4Cb"},
        {"a gap in other colours is jumped rather than written in them",
         {{4, 1, "abc", 0x1E}},
         {{4, 1, "X", 0x07}, {4, 3, "Z", 0x07}},
         "\r" + GreyOnBlack + "X\x1b[CZ"},
        {"one line up", {{10, 10, "a", 0x07}}, {{9, 11, "b", 0x07}}, "\x1b[Ab"},
        {"down to a line's start: a carriage return and a row address",
         {{2, 5, "a", 0x07}},
         {{3, 1, "b", 0x07}},
         "\r\x1b[3db"},
        {"after the last column the next line goes on",
         {},
         {{1, 80, "a", 0x07}, {2, 1, "b", 0x07}},
         "\x1b[1;80H" + GreyOnBlack + "ab"},
        {"a terminal that wraps at once goes on at the next line's start",
         {},
         {{1, 80, "a", 0x07}, {2, 2, "b", 0x07}},
         "\x1b[1;80H" + GreyOnBlack + "a b",
         Kind::WrapsAtOnce},

        // Erasing.
        {"a line's end that turns blank is erased",
         {{8, 1, "Hello world", 0x07}},
         {{8, 3, std::string(9, ' '), 0x07}},
         "\x1b[3G\x1b[K"},
        {"a line erased in a new background",
         {{9, 1, "abc", 0x07}},
         {{9, 1, std::string(80, ' '), 0x1F}},
         "\r" + Blue + "\x1b[K"},
        {"a line erased after the one above was written to its end: the erase does not wrap",
         {},
         {{1, 80, "a", 0x07}, {2, 1, std::string(80, ' '), 0x1F}},
         "\x1b[1;80H" + GreyOnBlack + "a\r\x1b[2d" + Blue + "\x1b[K"},
        {"on a wider terminal a line's end is erased by count",
         {{8, 1, "Hello world", 0x07}},
         {{8, 3, std::string(9, ' '), 0x07}},
         "\x1b[3G\x1b[78X",
         Kind::Wider},
        {"a new screen is cleared in its main colour and drawn on",
         {},
         {{1, 1, std::string(CellCount, ' '), 0x1F}, {10, 10, "Menu", 0x1E}},
         "\x1b[97m" + Blue + "\x1b[H\x1b[2J\x1b[10;10H\x1b[93mMenu"},
    };
    for (const Case& row : cases) {
        const RenderTerminal terminal = terminalOf(row.kind);
        ScreenModel screen;
        apply(screen, row.before);
        // The start state comes from the renderer itself, so the pen and cursor that `before` left
        // count in the expected bytes. After "a" at row 10, column 10 the cursor is in column 11,
        // and a cell at row 9, column 11 needs only one step up.
        const ShownScreen start = renderScreen(clearedTerminal(), screen, terminal).shown;
        apply(screen, row.after);
        if (row.cursorRow > 0) {
            screen.cursorVisible = true;
            locateCursor(screen, row.cursorRow, row.cursorColumn);
        }
        const Rendered rendered = renderScreen(start, screen, terminal);
        EXPECT_EQ(visibleBytes(rendered.bytes), visibleBytes(row.bytes)) << row.name;
        // Drawing the same model from the recorded state must cost nothing, which checks `shown`
        // as well as the bytes. It also covers the last cell that a terminal wrapping at once
        // never gets: it must not be tried again on each drawing.
        EXPECT_EQ(renderScreen(rendered.shown, screen, terminal).bytes, "") << row.name << ": drawn twice";
    }
}

TEST(ScreenRenderer, BeforeTheFirstClearTheUserLinesStay) {
    const RenderTerminal terminal = terminalOf(Kind::Colours256);
    // As the backend leaves it when the shell's cursor stood on row 6.
    ShownScreen start;
    start.known.set();
    start.pencil.pen.known = true;
    start.cursorShown = 0;
    start.pencil.row = 6;
    start.pencil.column = 1;
    // One less than the cursor's row, as findStartRow records it.
    start.userRows = 5;

    ScreenModel scrolled;
    // The count is cumulative; the start state has shown none, so two lines are still to be
    // scrolled.
    scrolled.scrollCount = 2;
    apply(scrolled, {{23, 1, "x", 0x07}});
    const Rendered scroll = renderScreen(start, scrolled, terminal);
    // The region leaves out row 25, which stays put while rows 1 to 24 scroll. Setting a region
    // moves the cursor, so the "x" needs a full address after the region is put back.
    EXPECT_EQ(visibleBytes(scroll.bytes),
              visibleBytes(Reset + "\x1b[1;24r\x1b[24;1H\n\n\x1b[1;25r\x1b[23;1H" + GreyOnBlack + "x"));
    EXPECT_EQ(scroll.shown.userRows, 3) << "two of the user's lines went up and out";
    EXPECT_FALSE(scroll.shown.owned);

    // The first clear clears the user's lines too, in the colour the screen is cleared to, so its
    // blanks need no drawing; the clear leaves the cursor at the top.
    ScreenModel cleared;
    clearScreen(cleared);
    apply(cleared, {{1, 1, "Hi", 0x07}});
    // Goes on from the scrolled state, with three user lines still on top and the pen already grey
    // on black from the "x". That is why no colours are expected before "Hi".
    const Rendered first = renderScreen(scroll.shown, cleared, terminal);
    EXPECT_EQ(visibleBytes(first.bytes), visibleBytes("\x1b[H\x1b[2JHi"));
    EXPECT_TRUE(first.shown.owned);
    // The backend keeps the final shell prompt below this many rows, so a count left over after
    // the clear would push the prompt down.
    EXPECT_EQ(first.shown.userRows, 0);
}

}  // namespace
}  // namespace console
