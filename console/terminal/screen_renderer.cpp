#include "console/terminal/screen_renderer.hpp"

#include <algorithm>

#include "console/cp437.hpp"

namespace console {
namespace {

// The programs number colours as the PC does (1 blue, 4 red); curses has them the other way round.
constexpr std::array<int, 8> CursesColour = {0, 4, 2, 6, 1, 5, 3, 7};

struct Drawing {
    std::string& out;
    ShownScreen& shown;
    const RenderTerminal& terminal;
};

void moveCursor(Drawing& d, int row, int column) {
    d.out += expandCapability(d.terminal.strings.cursorAddress, row - 1, column - 1);
    d.shown.cursorRow = row;
    d.shown.cursorColumn = column;
}

Pen penFor(const RenderTerminal& terminal, std::uint8_t attribute) {
    const int foreground = attribute & 15;
    const int background = (attribute >> 4) & 7;
    Pen pen;
    pen.known = true;
    pen.blink = (attribute & 128) != 0;
    if (terminal.monochrome) {
        // The monochrome adapter's meanings: bright is bold, a light background is reverse video,
        // foreground 1 on black is underlined.
        pen.bold = (foreground & 8) != 0;
        pen.reverse = background != 0;
        pen.underline = (foreground & 7) == 1 && background == 0;
        return pen;
    }
    if (terminal.brightAsBold) {
        pen.foreground = CursesColour[foreground & 7];
        pen.bold = (foreground & 8) != 0;
    } else {
        pen.foreground = (foreground & 8) + CursesColour[foreground & 7];
    }
    pen.background = CursesColour[background];
    return pen;
}

void setPen(Drawing& d, std::uint8_t attribute) {
    ShownScreen& s = d.shown;
    const TerminalStrings& strings = d.terminal.strings;
    if (s.penAttribute == attribute) return;
    const Pen wanted = penFor(d.terminal, attribute);
    const Pen& now = s.pen;
    // Modes can only be switched off all together.
    if (!now.known || (now.bold && !wanted.bold) || (now.blink && !wanted.blink) ||
        (now.reverse && !wanted.reverse) || (now.underline && !wanted.underline)) {
        resetPen(d.out, s, d.terminal);
    }
    if (wanted.bold && !s.pen.bold) d.out += strings.bold;
    if (wanted.blink && !s.pen.blink) d.out += strings.blink;
    if (wanted.reverse && !s.pen.reverse) d.out += strings.reverse;
    if (wanted.underline && !s.pen.underline) d.out += strings.underline;
    if (wanted.foreground >= 0 && wanted.foreground != s.pen.foreground) {
        d.out += d.terminal.foregroundStrings[wanted.foreground];
    }
    if (wanted.background >= 0 && wanted.background != s.pen.background) {
        d.out += d.terminal.backgroundStrings[wanted.background];
    }
    s.pen = wanted;
    s.penAttribute = attribute;
}

// Sends a scroll of the model's rows 1-24 as a real scroll, so the user's lines above the start
// row go up with the program's.
void scrollWithUserLines(Drawing& d, int count) {
    ShownScreen& s = d.shown;
    const TerminalStrings& strings = d.terminal.strings;
    if (strings.scrollRegion.empty() || strings.scrollForward.empty()) {
        s.known.reset();
        return;
    }
    resetPen(d.out, s, d.terminal);
    d.out += expandCapability(strings.scrollRegion, 0, ScrollRows - 1);
    d.out += expandCapability(strings.cursorAddress, ScrollRows - 1, 0);
    for (int i = 0; i < count; ++i) d.out += strings.scrollForward;
    d.out += expandCapability(strings.scrollRegion, 0, d.terminal.rows - 1);
    s.cursorRow = -1;
    s.cursorColumn = -1;
    for (int row = 1; row <= ScrollRows; ++row) {
        for (int column = 1; column <= ScreenColumns; ++column) {
            const int to = (row - 1) * ScreenColumns + (column - 1);
            if (row + count <= ScrollRows) {
                const int from = to + count * ScreenColumns;
                s.cells[to] = s.cells[from];
                s.known[to] = s.known[from];
            } else {
                // The terminal fills the new line with blanks in its own colours.
                s.cells[to] = Cell{};
                s.known[to] = true;
            }
        }
    }
    s.userRows = std::max(0, s.userRows - count);
}

void drawChangedCells(Drawing& d, const ScreenModel& screen) {
    ShownScreen& s = d.shown;
    const RenderTerminal& t = d.terminal;
    // Writing the last cell of a terminal that wraps at once would scroll it.
    const bool lastCellScrolls = t.strings.autoMargins && !t.strings.eatsNewlineGlitch &&
                                 t.columns == ScreenColumns && t.rows == ScreenRows;
    for (int row = 1; row <= ScreenRows; ++row) {
        for (int column = 1; column <= ScreenColumns; ++column) {
            const int index = (row - 1) * ScreenColumns + (column - 1);
            const Cell& cell = screen.cells[index];
            if (s.known[index] && s.cells[index] == cell) continue;
            if (lastCellScrolls && row == ScreenRows && column == ScreenColumns) continue;
            if (s.cursorRow == row && s.cursorColumn < column && column - s.cursorColumn <= 3) {
                // A short gap is cheaper to write again than to jump over.
                for (int gap = s.cursorColumn; gap < column; ++gap) {
                    const int gapIndex = index - (column - gap);
                    setPen(d, s.cells[gapIndex].attribute);
                    appendUtf8(d.out, cp437ToUnicode(s.cells[gapIndex].character));
                }
            } else if (s.cursorRow != row || s.cursorColumn != column) {
                moveCursor(d, row, column);
            }
            setPen(d, cell.attribute);
            appendUtf8(d.out, cp437ToUnicode(cell.character));
            s.cells[index] = cell;
            s.known[index] = true;
            s.cursorColumn = column + 1;
            // At the right edge the terminal holds the cursor in a wrap state of its own.
            if (column >= t.columns) s.cursorRow = -1;
        }
    }
}

}  // namespace

RenderTerminal makeRenderTerminal(const TerminalStrings& strings, bool noColour) {
    RenderTerminal t;
    t.strings = strings;
    t.monochrome = strings.colours < 8 || noColour;
    t.brightAsBold = strings.colours < 16;
    if (t.monochrome) return t;
    for (int colour = 0; colour < 16; ++colour) {
        if (colour < 8 || !t.brightAsBold) t.foregroundStrings[colour] = expandCapability(strings.setForeground, colour);
    }
    for (int colour = 0; colour < 8; ++colour) {
        t.backgroundStrings[colour] = expandCapability(strings.setBackground, colour);
    }
    return t;
}

void resetPen(std::string& out, ShownScreen& shown, const RenderTerminal& terminal) {
    out += terminal.strings.resetAttributes;
    shown.pen = Pen{};
    shown.pen.known = true;
    shown.penAttribute = -1;
}

void showCursor(std::string& out, ShownScreen& shown, const RenderTerminal& terminal, bool visible) {
    if (shown.cursorShown == (visible ? 1 : 0)) return;
    out += visible ? terminal.strings.cursorNormal : terminal.strings.cursorInvisible;
    shown.cursorShown = visible ? 1 : 0;
}

void clearWholeTerminal(std::string& out, ShownScreen& shown, const RenderTerminal& terminal) {
    resetPen(out, shown, terminal);
    out += terminal.strings.clearScreen;
    shown.known.reset();
    shown.cursorRow = -1;
    shown.cursorColumn = -1;
    shown.userRows = 0;
    shown.owned = true;
}

Rendered renderScreen(const ShownScreen& before, const ScreenModel& screen, const RenderTerminal& terminal) {
    Rendered result{std::string(), before};
    Drawing d{result.bytes, result.shown, terminal};
    ShownScreen& s = result.shown;
    if (!screen.cursorVisible) showCursor(d.out, s, terminal, false);
    if (!s.owned && screen.clearCount > 0) {
        clearWholeTerminal(d.out, s, terminal);
    } else if (!s.owned && screen.scrollCount > s.scrollCount) {
        const std::uint64_t scrolls = screen.scrollCount - s.scrollCount;
        scrollWithUserLines(d, static_cast<int>(std::min<std::uint64_t>(scrolls, ScrollRows)));
    }
    s.scrollCount = screen.scrollCount;
    drawChangedCells(d, screen);
    if (screen.cursorVisible) {
        const int row = std::clamp(screen.cursorRow, 1, ScreenRows);
        const int column = std::clamp(screen.cursorColumn, 1, ScreenColumns);
        if (s.cursorRow != row || s.cursorColumn != column) moveCursor(d, row, column);
        showCursor(d.out, s, terminal, true);
    }
    return result;
}

}  // namespace console
