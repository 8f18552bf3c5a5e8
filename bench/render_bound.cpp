#include "bench/render_bound.hpp"

#include <algorithm>
#include <bitset>
#include <limits>
#include <string>
#include <tuple>

#include "console/cp437.hpp"
#include "console/terminal/terminfo.hpp"

// The floor's model. A stream is cut into segments at its cursor moves; a segment draws along one
// row, left to right, by writing glyphs, repeating the last one (rep), erasing (ech, el) and
// changing the pen (SGR as the renderer writes it for the terminal). Every byte of the stream is
// either a move that starts a segment or a byte of one, so a stream costs at least the sum over
// the rows of the cheapest way to cover that row's changed cells with segments, where:
// - a segment's move costs the fewest bytes of any move that lands on its first cell from
//   anywhere else (nothing for a wrap onto column 1), whatever the row order;
// - a segment starts in any pen that draws some cell of the screen, for nothing: the pen the
//   segment before left is not followed from row to row;
// - a cell need be drawn only when its look changes, and a repeat or an erase may run over cells
//   it does not leave right, which some later segment then draws: that costs at least a move back
//   and one glyph (after an erase, which leaves the cursor where it started, only the glyph).
// Each of these can only make a stream look cheaper than it is, so no stream, the renderer's
// included, goes below the floor. A clear of the whole screen is weighed as the renderer weighs
// it, in each background it could be made in.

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
    const std::string move = console::expandCapability(format, n);
    return usable(move) ? move.size() : Never;
}

std::size_t vertical(const console::TerminalStrings& s, int from, int to) {
    const std::size_t address = s.rowAddress.empty() ? Never : console::expandCapability(s.rowAddress, to - 1).size();
    if (to < from) return std::min(counted(s.cursorUp, s.cursorUpOne, from - to), address);
    return std::min(counted(s.cursorDown, "", to - from), address);
}

std::size_t horizontal(const console::TerminalStrings& s, int from, int to) {
    const std::size_t address =
        s.columnAddress.empty() ? Never : console::expandCapability(s.columnAddress, to - 1).size();
    if (to < from) return std::min(counted(s.cursorLeft, "", from - to), address);
    return std::min(counted(s.cursorRight, s.cursorRightOne, to - from), address);
}

// The shortest of the terminal's sequences from one pen to another (the renderer's own rule:
// modes go off only all together).
std::size_t penCost(const RenderTerminal& t, const Pen& now, const Pen& wanted) {
    if (now == wanted) return 0;
    const console::TerminalStrings& s = t.strings;
    auto build = [&](const Pen& from) {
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
    };
    Pen reset;
    reset.known = true;
    std::size_t best = s.resetAttributes.size() + build(reset);
    const bool modeGoesOff = (now.bold && !wanted.bold) || (now.blink && !wanted.blink) ||
                             (now.reverse && !wanted.reverse) || (now.underline && !wanted.underline);
    if (now.known && !modeGoesOff) best = std::min(best, build(now));
    return best;
}

// The pens a stream draws in: those of the screen's glyphs and, for its blanks, each background
// with every text colour and mode in use (a blank pen keeps the rest of the pen before it).
std::vector<Pen> floorPens(const RenderTerminal& t, const console::ScreenModel& next, const Pen& start) {
    std::vector<Pen> pens;
    const auto add = [&](const Pen& pen) {
        if (std::find(pens.begin(), pens.end(), pen) == pens.end()) pens.push_back(pen);
    };
    std::vector<Pen> glyphPens;
    std::vector<Pen> blankPens;
    for (const Cell& cell : next.cells) {
        const Pen& pen = console::penFor(t, cell.attribute);
        std::vector<Pen>& into = isBlank(cell.character) ? blankPens : glyphPens;
        if (std::find(into.begin(), into.end(), pen) == into.end()) into.push_back(pen);
    }
    for (const Pen& pen : glyphPens) add(pen);
    std::vector<Pen> bases = glyphPens;
    bases.push_back(start.known ? start : console::penFor(t, 0x07));
    if (glyphPens.empty()) bases.push_back(console::penFor(t, 0x07));
    for (const Pen& blank : blankPens) {
        for (Pen pen : bases) {
            pen.known = true;
            pen.background = blank.background;
            pen.reverse = blank.reverse;
            pen.underline = blank.underline;
            pen.blink = blank.blink;
            add(pen);
        }
    }
    return pens;
}

// The fewest bytes that bring the cursor to each cell where a segment may start, from wherever
// the segment before it may have left it: just after a changed cell or on one (an erase leaves it
// where it began), or further on by writing unchanged cells again (a byte each, but nothing for a
// glyph that repeats the one before), or where the cursor stood at the start; and from anywhere
// by the cell's address. Landing exactly where the cursor stands needs no segment of its own.
std::vector<std::size_t> arrivals(const FloorTerminal& ft, const console::ShownScreen& shown,
                                  const console::ScreenModel& next, const std::vector<bool>& changed) {
    constexpr int Past = ScreenColumns + 1;
    // extra[row][column]: the bytes beyond the changes that leave the cursor there, 1-based.
    std::vector<std::array<std::size_t, Past + 1>> extra(ScreenRows + 1);
    for (int row = 1; row <= ScreenRows; ++row) {
        std::array<std::size_t, Past + 1>& e = extra[static_cast<std::size_t>(row)];
        e.fill(Never);
        for (int column = 1; column <= ScreenColumns; ++column) {
            const auto index = static_cast<std::size_t>((row - 1) * ScreenColumns + column - 1);
            if (changed[index]) {
                e[column] = 0;
                e[column + 1] = 0;
            } else if (e[column] != Never && shown.known[index]) {
                const bool repeats = column > 1 && next.cells[index - 1].character == next.cells[index].character;
                e[column + 1] =
                    std::min(e[column + 1], e[column] + (repeats ? 0 : glyphBytes(next.cells[index].character)));
            }
        }
    }
    if (shown.pencil.row >= 1 && shown.pencil.row <= ScreenRows && shown.pencil.column >= 1 &&
        shown.pencil.column <= Past) {
        extra[static_cast<std::size_t>(shown.pencil.row)][static_cast<std::size_t>(shown.pencil.column)] = 0;
    }
    // Across a row first: to each column from the best place on each row, then up or down.
    std::vector<std::array<std::size_t, Past + 1>> across(ScreenRows + 1);
    std::vector<std::array<std::size_t, Past + 1>> acrossElsewhere(ScreenRows + 1);  // from another column
    std::vector<std::size_t> nearest(ScreenRows + 1, Never);
    for (int row = 1; row <= ScreenRows; ++row) {
        const auto& e = extra[static_cast<std::size_t>(row)];
        for (int column = 1; column <= Past; ++column)
            nearest[static_cast<std::size_t>(row)] = std::min(nearest[static_cast<std::size_t>(row)], e[column]);
        for (int to = 1; to <= ScreenColumns; ++to) {
            std::size_t best = Never;
            std::size_t elsewhere = Never;
            for (int from = 1; from <= Past; ++from) {
                if (e[from] == Never || ft.across[from][to] == Never) continue;
                const std::size_t bytes = e[from] + ft.across[from][to];
                best = std::min(best, bytes);
                if (from != to) elsewhere = std::min(elsewhere, bytes);
            }
            across[static_cast<std::size_t>(row)][to] = best;
            acrossElsewhere[static_cast<std::size_t>(row)][to] = elsewhere;
        }
    }
    const RenderTerminal& t = *ft.terminal;
    std::vector<std::size_t> arrival(console::CellCount, Never);
    for (int row = 1; row <= ScreenRows; ++row) {
        for (int column = 1; column <= ScreenColumns; ++column) {
            const auto index = static_cast<std::size_t>((row - 1) * ScreenColumns + column - 1);
            std::size_t best = ft.address[index];
            for (int from = 1; from <= ScreenRows; ++from) {
                const std::size_t upDown = ft.upDown[from][row];
                if (upDown == Never) continue;
                const auto f = static_cast<std::size_t>(from);
                const std::size_t sideways = from == row ? acrossElsewhere[f][column] : across[f][column];
                if (sideways != Never) best = std::min(best, upDown + sideways);
                if (nearest[f] != Never && ft.carriageReturn != Never && ft.across[1][column] != Never) {
                    best = std::min(best, nearest[f] + ft.carriageReturn + upDown + ft.across[1][column]);
                }
            }
            // Writing on past the end of the row above.
            if (column == 1 && row > 1 && t.strings.autoMargins && t.columns == ScreenColumns) {
                best = std::min(best, extra[static_cast<std::size_t>(row - 1)][Past]);
            }
            arrival[index] = best;
        }
    }
    return arrival;
}

struct RowFloor {
    const FloorTerminal& ft;
    const std::vector<std::size_t>& arrival;
    const RenderTerminal& t;
    const console::ShownScreen& shown;
    const console::ScreenModel& next;
    const std::vector<Pen>& pens;
    const std::vector<std::size_t>& change;  // pen i to pen j at i * size + j
};

bool draws(const RowFloor& rf, const Cell& cell, const Pen& pen) {
    const Pen& want = console::penFor(rf.t, cell.attribute);
    return isBlank(cell.character) ? blankLook(pen) == blankLook(want) : pen == want;
}

bool erasesTo(const RowFloor& rf, const Cell& cell, const Pen& pen) {
    if (!isBlank(cell.character) || !console::erasable(rf.t, pen)) return false;
    const Pen& want = console::penFor(rf.t, cell.attribute);
    if (rf.t.monochrome) return !want.reverse && !want.underline && !want.blink;
    return console::erasable(rf.t, want) && want.background == pen.background;
}

// The cells a repeat or an erase runs over and leaves wrong, which a later segment must draw: each
// run of one glyph costs at least that glyph and then the lesser of the rest and a repeat.
struct Holes {
    std::size_t bytes = 0;
    std::size_t run = 0;  // bytes of the current run after its first glyph
    int last = -2;
    char32_t glyph = 0;
    void add(const RowFloor& rf, int base, int column, bool wrong) {
        if (!wrong) return;
        const Cell& cell = rf.next.cells[static_cast<std::size_t>(base + column)];
        const char32_t shows = console::cp437ToUnicode(cell.character);
        const std::size_t size = glyphBytes(cell.character);
        if (last == column - 1 && shows == glyph) {
            const std::size_t repeated = rf.ft.repeat[1] == 0 ? Never : rf.ft.repeat[1];
            const std::size_t before = std::min(run, repeated);
            run += size;
            bytes += std::min(run, repeated) - before;
        } else {
            bytes += size;
            run = 0;
            glyph = shows;
        }
        last = column;
    }
};

std::size_t rowFloor(const RowFloor& rf, int row) {
    const RenderTerminal& t = rf.t;
    const int base = (row - 1) * ScreenColumns;
    const bool lastCellScrolls =
        t.strings.autoMargins && !t.strings.eatsNewlineGlitch && t.columns == ScreenColumns && t.rows == ScreenRows;
    std::array<bool, ScreenColumns> changed{};
    std::array<int, ScreenColumns + 1> nextChange{};
    nextChange[ScreenColumns] = -1;
    for (int column = ScreenColumns - 1; column >= 0; --column) {
        const auto index = static_cast<std::size_t>(base + column);
        changed[column] = !(rf.shown.known[index] && looksAlike(t, rf.shown.cells[index], rf.next.cells[index])) &&
                          !(lastCellScrolls && index == console::CellCount - 1);
        nextChange[column] = changed[column] ? column : nextChange[column + 1];
    }
    if (nextChange[0] < 0) return 0;
    const std::size_t n = rf.pens.size();
    // out[c]: nothing drawn from c on yet, the cursor elsewhere. in[c][p]: the cursor at c in pen
    // p. set[c][q]: the same with the pen already q, drawing cell c.
    std::vector<std::size_t> out(ScreenColumns + 1, 0);
    std::vector<std::size_t> in((ScreenColumns + 1) * n, 0);
    std::vector<std::size_t> set(ScreenColumns * n, Never);
    for (int column = ScreenColumns - 1; column >= 0; --column) {
        const int first = nextChange[column];
        if (first < 0) continue;
        const Cell& cell = rf.next.cells[static_cast<std::size_t>(base + column)];
        const std::size_t glyph = glyphBytes(cell.character);
        const char32_t shows = console::cp437ToUnicode(cell.character);
        const bool writable = changed[column] || rf.shown.known[static_cast<std::size_t>(base + column)];
        for (std::size_t q = 0; q < n; ++q) {
            const Pen& pen = rf.pens[q];
            std::size_t best = Never;
            if (writable && draws(rf, cell, pen)) {
                best = glyph + in[(column + 1) * n + q];
                Holes holes;
                for (int more = 1; rf.ft.repeat[1] != 0 && column + more < ScreenColumns; ++more) {
                    const int over = column + more;
                    const Cell& covered = rf.next.cells[static_cast<std::size_t>(base + over)];
                    const bool right = console::cp437ToUnicode(covered.character) == shows && draws(rf, covered, pen);
                    holes.add(rf, base, over, !right);
                    const std::size_t after = holes.bytes == 0 ? 0 : rf.ft.backInto + holes.bytes;
                    best = std::min(best, glyph + rf.ft.repeat[static_cast<std::size_t>(more)] + after +
                                              in[(column + more + 1) * n + q]);
                }
            }
            if (console::erasable(t, pen)) {
                Holes holes;
                for (int last = column; last < ScreenColumns; ++last) {
                    const Cell& over = rf.next.cells[static_cast<std::size_t>(base + last)];
                    holes.add(rf, base, last, !erasesTo(rf, over, pen));
                    const int count = last - column + 1;
                    std::size_t bytes = rf.ft.erase[static_cast<std::size_t>(count)] != 0
                                            ? rf.ft.erase[static_cast<std::size_t>(count)]
                                            : Never;
                    if (last == ScreenColumns - 1 && rf.ft.eraseToLineEnd != 0) {
                        bytes = std::min(bytes, rf.ft.eraseToLineEnd);
                    }
                    if (bytes == Never) continue;
                    best = std::min(best, bytes + holes.bytes + out[last + 1]);
                }
            }
            set[column * n + q] = best;
        }
        // Leaving the segment here and starting another at the next change.
        std::size_t restart = Never;
        for (std::size_t q = 0; q < n; ++q) restart = std::min(restart, set[first * n + q]);
        out[column] = rf.arrival[static_cast<std::size_t>(base + first)] + restart;
        for (std::size_t p = 0; p < n; ++p) {
            std::size_t best = out[column];
            for (std::size_t q = 0; q < n; ++q) {
                if (set[column * n + q] < Never) best = std::min(best, rf.change[p * n + q] + set[column * n + q]);
            }
            in[column * n + p] = best;
        }
    }
    return out[0];
}

std::size_t drawFloor(const FloorTerminal& ft, const console::ShownScreen& shown, const console::ScreenModel& next,
                      const Pen& start) {
    const RenderTerminal& t = *ft.terminal;
    const std::vector<Pen> pens = floorPens(t, next, start);
    std::vector<std::size_t> change(pens.size() * pens.size());
    for (std::size_t p = 0; p < pens.size(); ++p) {
        for (std::size_t q = 0; q < pens.size(); ++q) change[p * pens.size() + q] = penCost(t, pens[p], pens[q]);
    }
    const bool lastCellScrolls =
        t.strings.autoMargins && !t.strings.eatsNewlineGlitch && t.columns == ScreenColumns && t.rows == ScreenRows;
    std::vector<bool> changed(console::CellCount);
    for (std::size_t index = 0; index < changed.size(); ++index) {
        changed[index] = !(shown.known[index] && looksAlike(t, shown.cells[index], next.cells[index])) &&
                         !(lastCellScrolls && index == console::CellCount - 1);
    }
    const std::vector<std::size_t> arrival = arrivals(ft, shown, next, changed);
    const RowFloor rf{ft, arrival, t, shown, next, pens, change};
    std::size_t bytes = 0;
    for (int row = 1; row <= ScreenRows; ++row) bytes += rowFloor(rf, row);
    if (next.cursorVisible) {
        if (shown.cursorShown != 1) bytes += t.strings.cursorNormal.size();
    } else if (shown.cursorShown != 0) {
        bytes += t.strings.cursorInvisible.size();
    }
    return bytes;
}

// The screen after a clear in a background (-1: the terminal's default colours).
std::size_t clearedFloor(const FloorTerminal& ft, const console::ShownScreen& shown, const console::ScreenModel& next,
                         int background) {
    const RenderTerminal& t = *ft.terminal;
    console::ShownScreen cleared;
    cleared.cursorShown = shown.cursorShown;
    cleared.owned = true;
    Pen pen = shown.pencil.pen.known ? shown.pencil.pen : Pen{};
    pen.known = true;
    pen.reverse = pen.underline = pen.blink = false;
    if (background >= 0) {
        const auto attribute = static_cast<std::uint8_t>(0x07 | background << 4);
        pen.background = console::penFor(t, attribute).background;
        cleared.known.set();
        cleared.cells.fill(Cell{' ', attribute});
    } else if (t.monochrome) {
        pen = Pen{};
        pen.known = true;
        cleared.known.set();
        cleared.cells.fill(Cell{' ', 0x07});
    }
    const std::size_t before = penCost(t, shown.pencil.pen, pen) + t.strings.clearScreen.size();
    return before + drawFloor(ft, cleared, next, pen);
}

}  // namespace

FloorTerminal makeFloorTerminal(const RenderTerminal& terminal) {
    FloorTerminal ft;
    ft.terminal = &terminal;
    const console::TerminalStrings& s = terminal.strings;
    for (auto& row : ft.across) row.fill(Never);
    for (auto& row : ft.upDown) row.fill(Never);
    std::size_t shortest = Never;
    for (int from = 1; from <= ScreenColumns + 1; ++from) {
        for (int to = 1; to <= ScreenColumns; ++to) {
            ft.across[from][to] = from == to ? 0 : horizontal(s, std::min(from, ScreenColumns), to);
            if (from != to) shortest = std::min(shortest, ft.across[from][to]);
        }
    }
    for (int from = 1; from <= ScreenRows; ++from) {
        for (int to = 1; to <= ScreenRows; ++to) {
            ft.upDown[from][to] = from == to ? 0 : vertical(s, from, to);
            if (from != to) shortest = std::min(shortest, ft.upDown[from][to]);
        }
    }
    ft.carriageReturn = s.carriageReturn == "\r" || usable(s.carriageReturn) ? s.carriageReturn.size() : Never;
    ft.backInto = std::min(shortest, ft.carriageReturn);
    for (int row = 1; row <= ScreenRows; ++row) {
        for (int column = 1; column <= ScreenColumns; ++column) {
            ft.address[static_cast<std::size_t>((row - 1) * ScreenColumns + column - 1)] =
                console::expandCapability(s.cursorAddress, row - 1, column - 1).size();
        }
    }
    for (int count = 1; count <= ScreenColumns; ++count) {
        if (count < ScreenColumns) {
            ft.repeat[static_cast<std::size_t>(count)] = terminal.moves.repeats[static_cast<std::size_t>(count)].size();
        }
        if (!s.eraseCharacters.empty()) {
            ft.erase[static_cast<std::size_t>(count)] = console::expandCapability(s.eraseCharacters, count).size();
        }
    }
    if (terminal.columns == ScreenColumns) ft.eraseToLineEnd = s.clearToLineEnd.size();
    return ft;
}

std::size_t floorBytes(const FloorTerminal& ft, const console::ShownScreen& shown, const console::ScreenModel& next) {
    const RenderTerminal& t = *ft.terminal;
    const bool mustClear = !shown.owned && next.clearCount > 0;
    std::size_t best = mustClear ? Never : drawFloor(ft, shown, next, shown.pencil.pen);
    if (mustClear || shown.owned) {
        const bool coloured = !t.monochrome && t.strings.backColourErase;
        best = std::min(best, clearedFloor(ft, shown, next, -1));
        for (int background = 0; coloured && background < 8; ++background) {
            best = std::min(best, clearedFloor(ft, shown, next, background));
        }
    }
    return best;
}

}  // namespace bench
