#include "bench/render_bound.hpp"

#include <algorithm>
#include <limits>
#include <string>
#include <tuple>

#include "console/cp437.hpp"
#include "console/terminal/terminfo.hpp"

namespace bench {
namespace {

using console::Cell;
using console::Pen;
using console::RenderTerminal;
using console::ScreenColumns;
using console::ScreenRows;

constexpr std::size_t Never = std::numeric_limits<std::size_t>::max() / 4;

std::size_t glyphBytes(std::uint8_t character) {
    std::string out;
    console::appendUtf8(out, console::cp437ToUnicode(character));
    return out.size();
}

bool isBlank(std::uint8_t character) { return console::cp437ToUnicode(character) == U' '; }

// What shows of a pen on a blank: no glyph, so neither the text colour nor bold; blink shows as a
// bright background on the Linux console.
auto blankLook(const Pen& pen) { return std::make_tuple(pen.background, pen.reverse, pen.underline, pen.blink); }

bool looksAlike(const RenderTerminal& t, const Cell& a, const Cell& b) {
    if (console::cp437ToUnicode(a.character) != console::cp437ToUnicode(b.character)) return false;
    const Pen pa = console::penFor(t, a.attribute);
    const Pen pb = console::penFor(t, b.attribute);
    return isBlank(a.character) ? blankLook(pa) == blankLook(pb) : pa == pb;
}

// Single control bytes (backspace, line feed) have side effects on some terminals; escape
// sequences and the carriage return do not.
bool usable(const std::string& sequence) { return !sequence.empty() && sequence[0] == '\x1b'; }

std::size_t counted(const std::string& format, const std::string& one, int n) {
    if (n == 1 && usable(one)) return one.size();
    if (format.empty()) return Never;
    return console::expandCapability(format, n).size();
}

std::size_t vertical(const console::TerminalStrings& s, int from, int to) {
    if (from == to) return 0;
    const std::size_t address = s.rowAddress.empty() ? Never : console::expandCapability(s.rowAddress, to - 1).size();
    if (to < from) return std::min(counted(s.cursorUp, s.cursorUpOne, from - to), address);
    return std::min(counted(s.cursorDown, "", to - from), address);
}

std::size_t horizontal(const console::TerminalStrings& s, int from, int to) {
    if (from == to) return 0;
    const std::size_t address =
        s.columnAddress.empty() ? Never : console::expandCapability(s.columnAddress, to - 1).size();
    if (to < from) return std::min(counted(s.cursorLeft, "", from - to), address);
    return std::min(counted(s.cursorRight, s.cursorRightOne, to - from), address);
}

struct Cursor {
    int row = -1;     // -1: not known
    int column = -1;  // past the last column: held at the margin, waiting to wrap
};

std::size_t cheapestMove(const RenderTerminal& t, const Cursor& from, int row, int column) {
    const console::TerminalStrings& s = t.strings;
    std::size_t best = console::expandCapability(s.cursorAddress, row - 1, column - 1).size();
    if (from.row < 0) return best;
    if (from.column <= t.columns) {
        best = std::min(best, vertical(s, from.row, row) + horizontal(s, from.column, column));
    }
    if (s.carriageReturn == "\r" || usable(s.carriageReturn)) {
        best = std::min(best, s.carriageReturn.size() + vertical(s, from.row, row) + horizontal(s, 1, column));
    }
    return best;
}

// What turning on the modes and colours `wanted` has and `from` lacks costs.
std::size_t buildCost(const RenderTerminal& t, const Pen& from, const Pen& wanted) {
    const console::TerminalStrings& s = t.strings;
    std::size_t cost = 0;
    if (wanted.bold && !from.bold) cost += s.bold.size();
    if (wanted.blink && !from.blink) cost += s.blink.size();
    if (wanted.reverse && !from.reverse) cost += s.reverse.size();
    if (wanted.underline && !from.underline) cost += s.underline.size();
    if (wanted.foreground >= 0 && wanted.foreground != from.foreground) {
        cost += t.foregroundStrings[static_cast<std::size_t>(wanted.foreground)].size();
    }
    if (wanted.background >= 0 && wanted.background != from.background) {
        cost += t.backgroundStrings[static_cast<std::size_t>(wanted.background)].size();
    }
    return cost;
}

// The shortest of the terminal's sequences from one pen to another (the renderer's own rule:
// modes go off only all together).
std::size_t penCost(const RenderTerminal& t, const Pen& now, const Pen& wanted) {
    if (now == wanted) return 0;
    const console::TerminalStrings& s = t.strings;
    auto build = [&](const Pen& from) { return buildCost(t, from, wanted); };
    Pen reset;
    reset.known = true;
    std::size_t best = s.resetAttributes.size() + build(reset);
    const bool modeGoesOff = (now.bold && !wanted.bold) || (now.blink && !wanted.blink) ||
                             (now.reverse && !wanted.reverse) || (now.underline && !wanted.underline);
    if (now.known && !modeGoesOff) best = std::min(best, build(now));
    return best;
}

// A blank only needs its background (or, in monochrome, reverse and underline): the cheapest pen
// that shows it keeps everything else as it is.
Pen blankPen(const Pen& now, const Pen& wanted) {
    Pen pen = now.known ? now : Pen{};
    pen.known = true;
    pen.background = wanted.background;
    pen.reverse = wanted.reverse;
    pen.underline = wanted.underline;
    pen.blink = wanted.blink;
    return pen;
}

struct Walk {
    Cursor cursor;
    Pen pen;
    std::size_t bytes = 0;
};

// Next write position in reading order, when writing on goes there.
int nextWrite(const RenderTerminal& t, const Cursor& c) {
    if (c.row < 0) return -1;
    if (c.column <= ScreenColumns) return (c.row - 1) * ScreenColumns + c.column - 1;
    const bool wraps = t.strings.autoMargins && t.columns == ScreenColumns && c.row < ScreenRows;
    return wraps ? c.row * ScreenColumns : -1;
}

// Getting from the cursor, which writing on would take to `at`, to the cell `index` instead.
std::size_t moveCost(const console::ScreenModel& next, const RenderTerminal& t, const Cursor& cursor, int at,
                     int index) {
    std::size_t move = cheapestMove(t, cursor, index / ScreenColumns + 1, index % ScreenColumns + 1);
    const bool wraps = t.strings.autoMargins && t.columns == ScreenColumns;
    if (at >= 0 && at < index && (wraps || at / ScreenColumns == index / ScreenColumns)) {
        // Writing the cells between again, glyphs only: less than that it cannot cost.
        std::size_t gap = 0;
        for (int i = at; i < index; ++i) gap += glyphBytes(next.cells[static_cast<std::size_t>(i)].character);
        move = std::min(move, gap);
    }
    return move;
}

// Leaving the cursor as the next screen has it, from where the writing left it.
std::size_t cursorCost(const console::ShownScreen& shown, const console::ScreenModel& next, const RenderTerminal& t,
                       const Cursor& cursor) {
    std::size_t bytes = 0;
    if (next.cursorVisible) {
        const int row = std::clamp(next.cursorRow, 1, ScreenRows);
        const int column = std::clamp(next.cursorColumn, 1, ScreenColumns);
        if (cursor.row != row || cursor.column != column) bytes += cheapestMove(t, cursor, row, column);
        if (shown.cursorShown != 1) bytes += t.strings.cursorNormal.size();
    } else if (shown.cursorShown != 0) {
        bytes += t.strings.cursorInvisible.size();
    }
    return bytes;
}

std::size_t walkChanges(const console::ShownScreen& shown, const console::ScreenModel& next, const RenderTerminal& t,
                        Walk walk) {
    const bool lastCellScrolls =
        t.strings.autoMargins && !t.strings.eatsNewlineGlitch && t.columns == ScreenColumns && t.rows == ScreenRows;
    for (int index = 0; index < console::CellCount; ++index) {
        const Cell& cell = next.cells[static_cast<std::size_t>(index)];
        if (shown.known[static_cast<std::size_t>(index)] &&
            looksAlike(t, shown.cells[static_cast<std::size_t>(index)], cell)) {
            continue;
        }
        if (lastCellScrolls && index == console::CellCount - 1) continue;
        const int row = index / ScreenColumns + 1;
        const int column = index % ScreenColumns + 1;
        const int at = nextWrite(t, walk.cursor);
        if (at != index) walk.bytes += moveCost(next, t, walk.cursor, at, index);
        const Pen wanted = console::penFor(t, cell.attribute);
        const Pen target = isBlank(cell.character) && blankLook(walk.pen) == blankLook(wanted) && walk.pen.known
                               ? walk.pen
                           : isBlank(cell.character) ? blankPen(walk.pen, wanted)
                                                     : wanted;
        walk.bytes += penCost(t, walk.pen, target);
        walk.pen = target;
        walk.bytes += glyphBytes(cell.character);
        walk.cursor = Cursor{row, column + 1};
        if (column == t.columns && t.strings.autoMargins && !t.strings.eatsNewlineGlitch) {
            walk.cursor = Cursor{row + 1, 1};
        }
    }
    return walk.bytes + cursorCost(shown, next, t, walk.cursor);
}

}  // namespace

std::size_t lowerBoundBytes(const console::ShownScreen& shown, const console::ScreenModel& next,
                            const RenderTerminal& terminal) {
    Walk start{Cursor{shown.pencil.row, shown.pencil.column}, shown.pencil.pen, 0};
    if (shown.owned || next.clearCount == 0) return walkChanges(shown, next, terminal, start);
    // The clear itself, in the background that leaves the least to draw.
    std::size_t best = Never;
    // A monochrome clear leaves plain blanks whatever the pen.
    for (int background = 0; background < (terminal.monochrome ? 1 : 8); ++background) {
        const auto attribute = static_cast<std::uint8_t>(0x07 | background << 4);
        console::ShownScreen cleared;
        const bool known = terminal.strings.backColourErase || terminal.monochrome;
        if (known) cleared.known.set();
        cleared.cells.fill(Cell{' ', attribute});
        cleared.cursorShown = shown.cursorShown;
        Walk walk{Cursor{1, 1}, blankPen(shown.pencil.pen, console::penFor(terminal, attribute)), 0};
        walk.bytes = penCost(terminal, shown.pencil.pen, walk.pen) + terminal.strings.clearScreen.size();
        best = std::min(best, walkChanges(cleared, next, terminal, walk));
    }
    return best;
}

}  // namespace bench
