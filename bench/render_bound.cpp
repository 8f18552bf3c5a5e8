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
// either a move that starts a segment or a byte of one. The floor is the larger of two sums over
// the rows, each no more than any stream could send:
// - the cheapest cover of each row's changed cells by segments, with the pen changes inside a
//   segment counted and a segment free to start in any pen;
// - the same cover with no pen changes counted at all, plus the cheapest walk through the pens
//   that every changed cell needs one of (pen changes are bytes of no other kind).
// In both a segment's move costs the fewest bytes from any place a segment could end (just after a
// glyph, or where an erase began, or further on by writing unchanged cells again) or from where the
// cursor stood at the start; the first segment of a row in time comes from another row or the
// start. A repeat or an erase may run over cells it leaves wrong, which a later segment comes back
// for. A clear of the whole screen is weighed as the renderer weighs it, in each background.
//
// Where it is loose: many segments may take the same place as the one they come from, where a
// stream has each end followed by one segment only.

namespace bench {
namespace {

using console::Cell;
using console::Pen;
using console::RenderTerminal;
using console::ScreenColumns;
using console::ScreenRows;

constexpr std::size_t Never = std::numeric_limits<std::size_t>::max() / 4;

std::size_t glyphBytes(std::uint8_t character) {
    const char32_t glyph = console::cp437ToUnicode(character);
    return glyph < 0x80 ? 1 : glyph < 0x800 ? 2 : glyph < 0x10000 ? 3 : 4;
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

// Where a segment may start from. A segment ends where its last step leaves the cursor: just
// after a glyph, or where an erase began; from there unchanged cells may be written again to move
// on (a byte each, nothing for a glyph that repeats the one before). extra[row][column] holds the
// fewest such bytes that leave the cursor there, 1-based, with column 81 held at the margin.
using Extra = std::array<std::size_t, ScreenColumns + 2>;

void writeOn(Extra& e, const console::ShownScreen& shown, const console::ScreenModel& next, int row) {
    for (int column = 1; column <= ScreenColumns; ++column) {
        const auto index = static_cast<std::size_t>((row - 1) * ScreenColumns + column - 1);
        if (e[column] == Never || !shown.known[index]) continue;
        const bool repeats = column > 1 && next.cells[index - 1].character == next.cells[index].character;
        e[column + 1] = std::min(e[column + 1], e[column] + (repeats ? 0 : glyphBytes(next.cells[index].character)));
    }
}

std::vector<Extra> segmentEnds(const RenderTerminal& t, const console::ShownScreen& shown,
                               const console::ScreenModel& next, const std::vector<bool>& changed) {
    std::vector<Extra> extra(ScreenRows + 1);
    for (int row = 1; row <= ScreenRows; ++row) {
        Extra& e = extra[static_cast<std::size_t>(row)];
        e.fill(Never);
        const int base = (row - 1) * ScreenColumns;
        // An erase may begin on any blank of a run of one background that holds a changed blank.
        for (int column = ScreenColumns; column >= 1; --column) {
            const auto index = static_cast<std::size_t>(base + column - 1);
            const Cell& cell = next.cells[index];
            if (changed[index]) e[column + 1] = 0;
            if (!isBlank(cell.character)) continue;
            bool holdsChange = false;
            const Pen& look = console::penFor(t, cell.attribute);
            for (int over = column; over <= ScreenColumns && !holdsChange; ++over) {
                const Cell& other = next.cells[static_cast<std::size_t>(base + over - 1)];
                if (!isBlank(other.character) || console::penFor(t, other.attribute).background != look.background)
                    break;
                holdsChange = changed[static_cast<std::size_t>(base + over - 1)];
            }
            if (holdsChange) e[column] = 0;
        }
        writeOn(e, shown, next, row);
    }
    return extra;
}

// The fewest bytes that bring the cursor to each cell where a segment may start: a row's first
// segment in time comes from another row's segment or from where the cursor stood at the start;
// any later one from any segment's end. A segment that starts where one ended is that segment
// going on, which the row's own table already holds.
struct Arrivals {
    std::vector<std::size_t> first;
    std::vector<std::size_t> later;
};

Arrivals arrivals(const FloorTerminal& ft, const console::ShownScreen& shown, const console::ScreenModel& next,
                  const std::vector<bool>& changed) {
    constexpr int Past = ScreenColumns + 1;
    const RenderTerminal& t = *ft.terminal;
    std::vector<Extra> extra = segmentEnds(t, shown, next, changed);
    // The cursor at the start is one more place to come from, in any row.
    Extra start;
    start.fill(Never);
    const int startRow = shown.pencil.row;
    const bool startKnown =
        startRow >= 1 && startRow <= ScreenRows && shown.pencil.column >= 1 && shown.pencil.column <= Past;
    if (startKnown) {
        start[static_cast<std::size_t>(shown.pencil.column)] = 0;
        writeOn(start, shown, next, startRow);
    }
    // Along a row: to each column from the row's best segment end (and not from that column).
    const auto sideways = [&](const Extra& e, int to, bool sameColumnToo) {
        std::size_t best = Never;
        for (int from = 1; from <= Past; ++from) {
            if (e[from] == Never || ft.across[from][to] == Never || (from == to && !sameColumnToo)) continue;
            best = std::min(best, e[from] + ft.across[from][to]);
        }
        return best;
    };
    const auto nearest = [](const Extra& e) { return *std::min_element(e.begin() + 1, e.end()); };
    std::vector<std::array<std::size_t, Past + 1>> across(ScreenRows + 1);
    std::vector<std::array<std::size_t, Past + 1>> acrossElsewhere(ScreenRows + 1);
    std::array<std::size_t, Past + 1> acrossStart{};
    std::vector<std::size_t> closest(ScreenRows + 1, Never);
    for (int row = 1; row <= ScreenRows; ++row) {
        const Extra& e = extra[static_cast<std::size_t>(row)];
        closest[static_cast<std::size_t>(row)] = nearest(e);
        for (int to = 1; to <= ScreenColumns; ++to) {
            across[static_cast<std::size_t>(row)][to] = sideways(e, to, true);
            acrossElsewhere[static_cast<std::size_t>(row)][to] = sideways(e, to, false);
        }
    }
    for (int to = 1; to <= ScreenColumns; ++to) acrossStart[to] = sideways(start, to, true);
    const std::size_t startClosest = nearest(start);
    const bool wraps = t.strings.autoMargins && t.columns == ScreenColumns;
    Arrivals arrival{std::vector<std::size_t>(console::CellCount, Never),
                     std::vector<std::size_t>(console::CellCount, Never)};
    const auto add = [](std::size_t& best, std::size_t a, std::size_t b, std::size_t c = 0) {
        if (a != Never && b != Never && c != Never) best = std::min(best, a + b + c);
    };
    for (int row = 1; row <= ScreenRows; ++row) {
        for (int column = 1; column <= ScreenColumns; ++column) {
            const auto index = static_cast<std::size_t>((row - 1) * ScreenColumns + column - 1);
            const std::size_t back = ft.carriageReturn == Never ? Never : ft.carriageReturn + ft.across[1][column];
            std::size_t first = ft.address[index];
            std::size_t later = ft.address[index];
            if (startKnown) {
                const auto s = static_cast<std::size_t>(startRow);
                add(first, ft.upDown[s][row], acrossStart[column]);
                add(first, startClosest, ft.upDown[s][row], back);
            }
            for (int from = 1; from <= ScreenRows; ++from) {
                const auto f = static_cast<std::size_t>(from);
                const std::size_t upDown = ft.upDown[from][row];
                add(later, upDown, from == row ? acrossElsewhere[f][column] : across[f][column]);
                add(later, closest[f], upDown, back);
                if (from == row) continue;
                add(first, upDown, across[f][column]);
                add(first, closest[f], upDown, back);
            }
            // Writing on past the end of the row above.
            if (column == 1 && row > 1 && wraps) {
                first = std::min(first, extra[static_cast<std::size_t>(row - 1)][Past]);
                if (startKnown && startRow == row - 1) first = std::min(first, start[Past]);
            }
            arrival.first[index] = first;
            arrival.later[index] = std::min(first, later);
        }
    }
    return arrival;
}

struct RowFloor {
    const FloorTerminal& ft;
    const Arrivals& arrival;
    const std::vector<bool>& changed;
    const RenderTerminal& t;
    const console::ShownScreen& shown;
    const console::ScreenModel& next;
    const std::vector<Pen>& pens;
    const std::vector<std::size_t>& change;  // pen i to pen j at i * size + j
    bool penChanges;                         // false: every change is free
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
    int first = -1;  // the first wrong cell
    char32_t glyph = 0;
    void add(const RowFloor& rf, int base, int column, bool wrong) {
        if (!wrong) return;
        if (first < 0) first = column;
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

// A later segment must come back to the first wrong cell.
std::size_t backTo(const RowFloor& rf, int base, const Holes& holes) {
    return rf.arrival.later[static_cast<std::size_t>(base + holes.first)];
}

// An erase leaves the cursor where it began: a wrong cell further on is reached by a move or by
// writing the blanks it made before it again.
std::size_t reachAfterErase(const RowFloor& rf, int base, int column, const Holes& holes) {
    if (holes.first <= column) return 0;
    const auto blanks = static_cast<std::size_t>(holes.first - column);
    const std::size_t repeated = blanks < 2 || rf.ft.repeat[1] == 0 ? Never : 1 + rf.ft.repeat[blanks - 1];
    return std::min({backTo(rf, base, holes), blanks, repeated});
}

std::size_t sum(std::size_t a, std::size_t b) { return a == Never || b == Never ? Never : a + b; }

// A row's tables, worked from the right. Each is kept twice: [1] while the row's first segment in
// time is still to come among those further right, [0] once it is not. out[c]: nothing drawn from
// c on yet, the cursor elsewhere. in[c][p]: the cursor at c in pen p. set[c][q]: the same with
// the pen already q, drawing cell c.
struct RowTables {
    explicit RowTables(std::size_t pens)
        : n(pens),
          out{std::vector<std::size_t>(ScreenColumns + 1, 0), std::vector<std::size_t>(ScreenColumns + 1, Never)},
          in{std::vector<std::size_t>((ScreenColumns + 1) * pens, 0),
             std::vector<std::size_t>((ScreenColumns + 1) * pens, Never)},
          set{std::vector<std::size_t>(ScreenColumns * pens, Never),
              std::vector<std::size_t>(ScreenColumns * pens, Never)} {}
    std::size_t n;
    std::array<std::vector<std::size_t>, 2> out;
    std::array<std::vector<std::size_t>, 2> in;
    std::array<std::vector<std::size_t>, 2> set;
};

// The cheapest ways on from drawing cell `column` in pen q: write it, repeat it over those after,
// or erase from it.
std::array<std::size_t, 2> drawingFrom(const RowFloor& rf, const RowTables& rt, int base, int column, std::size_t q) {
    const std::size_t n = rt.n;
    const auto index = static_cast<std::size_t>(base + column);
    const Cell& cell = rf.next.cells[index];
    const Pen& pen = rf.pens[q];
    std::array<std::size_t, 2> best{Never, Never};
    const auto take = [&](std::size_t bytes, const std::array<std::vector<std::size_t>, 2>& then, std::size_t at) {
        for (std::size_t f = 0; f < 2; ++f) best[f] = std::min(best[f], sum(bytes, then[f][at]));
    };
    const std::size_t glyph = glyphBytes(cell.character);
    const char32_t shows = console::cp437ToUnicode(cell.character);
    if ((rf.changed[index] || rf.shown.known[index]) && draws(rf, cell, pen)) {
        take(glyph, rt.in, (column + 1) * n + q);
        Holes holes;
        for (int more = 1; rf.ft.repeat[1] != 0 && column + more < ScreenColumns; ++more) {
            const int over = column + more;
            const Cell& covered = rf.next.cells[static_cast<std::size_t>(base + over)];
            holes.add(rf, base, over, console::cp437ToUnicode(covered.character) != shows || !draws(rf, covered, pen));
            const std::size_t after = holes.bytes == 0 ? 0 : backTo(rf, base, holes) + holes.bytes;
            take(glyph + rf.ft.repeat[static_cast<std::size_t>(more)] + after, rt.in, (column + more + 1) * n + q);
        }
    }
    if (!console::erasable(rf.t, pen)) return best;
    Holes holes;
    for (int last = column; last < ScreenColumns; ++last) {
        holes.add(rf, base, last, !erasesTo(rf, rf.next.cells[static_cast<std::size_t>(base + last)], pen));
        const std::size_t count = rf.ft.erase[static_cast<std::size_t>(last - column + 1)];
        std::size_t bytes = count != 0 ? count : Never;
        if (last == ScreenColumns - 1 && rf.ft.eraseToLineEnd != 0) bytes = std::min(bytes, rf.ft.eraseToLineEnd);
        if (bytes != Never) {
            take(bytes + holes.bytes + reachAfterErase(rf, base, column, holes), rt.out,
                 static_cast<std::size_t>(last + 1));
        }
    }
    return best;
}

// The tables at a column once its set[] is known: a new segment may start here or at any column
// up to the next change, and a pen may change before the cell is drawn.
void startingAt(const RowFloor& rf, RowTables& rt, int base, int column) {
    const std::size_t n = rt.n;
    const auto index = static_cast<std::size_t>(base + column);
    const auto c = static_cast<std::size_t>(column);
    std::array<std::size_t, 2> restart{Never, Never};
    for (std::size_t q = 0; q < n; ++q) {
        for (std::size_t f = 0; f < 2; ++f) restart[f] = std::min(restart[f], rt.set[f][c * n + q]);
    }
    const std::array<std::size_t, 2> here{
        sum(rf.arrival.later[index], restart[0]),
        std::min(sum(rf.arrival.first[index], restart[0]), sum(rf.arrival.later[index], restart[1]))};
    for (std::size_t f = 0; f < 2; ++f) {
        const std::size_t skipped = rf.changed[index] ? Never : rt.out[f][c + 1];
        rt.out[f][c] = std::min(here[f], skipped);
    }
    for (std::size_t p = 0; p < n; ++p) {
        for (std::size_t f = 0; f < 2; ++f) {
            std::size_t best = rt.out[f][c];
            if (!rf.penChanges) best = std::min(best, restart[f]);
            for (std::size_t q = 0; q < n && rf.penChanges; ++q) {
                best = std::min(best, sum(rf.change[p * n + q], rt.set[f][c * n + q]));
            }
            rt.in[f][c * n + p] = best;
        }
    }
}

// The row's cheapest cover by segments; the row ends with its first segment placed.
std::size_t rowFloor(const RowFloor& rf, int row) {
    const int base = (row - 1) * ScreenColumns;
    int lastChange = -1;
    for (int column = 0; column < ScreenColumns; ++column) {
        if (rf.changed[static_cast<std::size_t>(base + column)]) lastChange = column;
    }
    if (lastChange < 0) return 0;
    RowTables rt(rf.pens.size());
    for (int column = lastChange; column >= 0; --column) {
        for (std::size_t q = 0; q < rt.n; ++q) {
            const std::array<std::size_t, 2> best = drawingFrom(rf, rt, base, column, q);
            for (std::size_t f = 0; f < 2; ++f) rt.set[f][static_cast<std::size_t>(column) * rt.n + q] = best[f];
        }
        startingAt(rf, rt, base, column);
    }
    return rt.out[1][0];
}

// The fewest bytes of pen changes alone: the pens a stream takes on form a walk from the pen at the
// start that passes, for every changed cell, a pen that draws it or erases it to what it shows.
// Worked exactly over the sets of cells' pens while they are few, and otherwise as the cheapest
// way into each pen that only one kind of cell takes.
using PenKind = std::vector<char>;  // by pen: 1 where the pen serves

// The kinds of changed cell by the pens that serve them, leaving out those the start pen serves
// and those that hold all the pens of another, which come free on the way to that one.
std::vector<PenKind> neededPenKinds(const RowFloor& rf, const Pen& start) {
    const std::size_t n = rf.pens.size();
    std::vector<PenKind> kinds;
    for (std::size_t index = 0; index < console::CellCount; ++index) {
        if (!rf.changed[index]) continue;
        const Cell& cell = rf.next.cells[index];
        std::vector<char> takes(n, 0);
        for (std::size_t p = 0; p < n; ++p) {
            takes[p] = draws(rf, cell, rf.pens[p]) || erasesTo(rf, cell, rf.pens[p]) ? 1 : 0;
        }
        if (std::find(kinds.begin(), kinds.end(), takes) == kinds.end()) kinds.push_back(std::move(takes));
    }
    const auto within = [&](const std::vector<char>& a, const std::vector<char>& b) {
        for (std::size_t p = 0; p < n; ++p) {
            if (a[p] != 0 && b[p] == 0) return false;
        }
        return true;
    };
    std::vector<PenKind> needed;
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        const std::vector<char>& kind = kinds[k];
        bool free = false;
        for (std::size_t p = 0; p < n && !free; ++p) free = kind[p] != 0 && start.known && rf.pens[p] == start;
        for (std::size_t other = 0; other < kinds.size() && !free; ++other) {
            free = other != k && within(kinds[other], kind) && !(within(kind, kinds[other]) && other > k);
        }
        if (!free) needed.push_back(kind);
    }
    return needed;
}

// With many kinds: the cheapest way into each pen that only one kind takes, from the start or
// another pen of the walk.
std::size_t cheapestEntries(const RowFloor& rf, const std::vector<PenKind>& needed,
                            const std::vector<std::size_t>& members, const std::vector<std::size_t>& fromStart) {
    const std::size_t n = rf.pens.size();
    std::size_t bytes = 0;
    for (const PenKind& kind : needed) {
        if (std::count(kind.begin(), kind.end(), 1) != 1) continue;
        const auto pen = static_cast<std::size_t>(std::find(kind.begin(), kind.end(), 1) - kind.begin());
        std::size_t entry = fromStart[pen];
        for (const std::size_t p : members) {
            if (p != pen) entry = std::min(entry, rf.change[p * n + pen]);
        }
        bytes += entry;
    }
    return bytes;
}

std::size_t penWalkFloor(const RowFloor& rf, const Pen& start) {
    const std::size_t n = rf.pens.size();
    const std::vector<PenKind> needed = neededPenKinds(rf, start);
    if (needed.empty()) return 0;
    // A change by way of another pen is never shorter than the direct one: what the second sets
    // again or resets the first paid for, so the changes themselves are the distances.
    const std::vector<std::size_t>& distance = rf.change;
    std::vector<std::size_t> fromStart(n);
    for (std::size_t q = 0; q < n; ++q) fromStart[q] = penCost(rf.t, start, rf.pens[q]);
    std::vector<std::size_t> members;  // the pens some needed kind takes
    for (std::size_t p = 0; p < n; ++p) {
        for (const PenKind& kind : needed) {
            if (kind[p] != 0) {
                members.push_back(p);
                break;
            }
        }
    }
    constexpr std::size_t ExactKinds = 12;
    if (needed.size() > ExactKinds) return cheapestEntries(rf, needed, members, fromStart);
    std::vector<std::uint32_t> takesOf(members.size(), 0);
    for (std::size_t m = 0; m < members.size(); ++m) {
        for (std::size_t k = 0; k < needed.size(); ++k) {
            if (needed[k][members[m]] != 0) takesOf[m] |= std::uint32_t{1} << k;
        }
    }
    const std::uint32_t all = (std::uint32_t{1} << needed.size()) - 1;
    std::vector<std::size_t> walk((all + 1) * members.size(), Never);
    for (std::size_t m = 0; m < members.size(); ++m) {
        std::size_t& w = walk[takesOf[m] * members.size() + m];
        w = std::min(w, fromStart[members[m]]);
    }
    std::size_t best = Never;
    for (std::uint32_t mask = 1; mask <= all; ++mask) {
        for (std::size_t m = 0; m < members.size(); ++m) {
            const std::size_t here = walk[mask * members.size() + m];
            if (here == Never) continue;
            if (mask == all) best = std::min(best, here);
            for (std::size_t to = 0; to < members.size(); ++to) {
                const std::uint32_t wider = mask | takesOf[to];
                if (wider == mask) continue;
                std::size_t& w = walk[wider * members.size() + to];
                w = std::min(w, here + distance[members[m] * n + members[to]]);
            }
        }
    }
    return best;
}

// Two floors, each below every stream: the segments with their pen changes inside rows, and the
// segments with no pen changes at all plus the pen walk.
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
    const Arrivals arrival = arrivals(ft, shown, next, changed);
    const RowFloor rf{ft, arrival, changed, t, shown, next, pens, change, true};
    const RowFloor penFree{ft, arrival, changed, t, shown, next, pens, change, false};
    std::size_t withPens = 0;
    std::size_t withoutPens = 0;
    for (int row = 1; row <= ScreenRows; ++row) {
        withPens += rowFloor(rf, row);
        withoutPens += rowFloor(penFree, row);
    }
    std::size_t bytes = std::max(withPens, withoutPens + penWalkFloor(rf, start));
    if (next.cursorVisible) {
        if (shown.cursorShown != 1) bytes += t.strings.cursorNormal.size();
    } else if (shown.cursorShown != 0) {
        bytes += t.strings.cursorInvisible.size();
    }
    return bytes;
}

// After a clear every glyph of the screen is drawn again: a run of one glyph costs at least the
// glyph and then the lesser of the rest and a repeat.
std::size_t glyphsAfterClear(const FloorTerminal& ft, const console::ScreenModel& next) {
    std::size_t bytes = 0;
    for (int row = 0; row < ScreenRows; ++row) {
        for (int column = 0; column < ScreenColumns;) {
            const Cell& cell = next.cells[static_cast<std::size_t>(row * ScreenColumns + column)];
            int end = column + 1;
            while (end < ScreenColumns &&
                   console::cp437ToUnicode(next.cells[static_cast<std::size_t>(row * ScreenColumns + end)].character) ==
                       console::cp437ToUnicode(cell.character)) {
                ++end;
            }
            if (!isBlank(cell.character)) {
                const std::size_t glyph = glyphBytes(cell.character);
                const auto rest = static_cast<std::size_t>(end - column - 1);
                bytes += glyph + (rest == 0 ? 0 : std::min(rest * glyph, ft.repeat[1] == 0 ? Never : ft.repeat[rest]));
            }
            column = end;
        }
    }
    return bytes;
}

// The screen after a clear in a background (-1: the terminal's default colours).
std::size_t clearedFloor(const FloorTerminal& ft, const console::ShownScreen& shown, const console::ScreenModel& next,
                         int background, std::size_t better) {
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
    // The clear leaves the cursor at the top left.
    cleared.pencil.row = 1;
    cleared.pencil.column = 1;
    cleared.pencil.pen = pen;
    const std::size_t before = penCost(t, shown.pencil.pen, pen) + t.strings.clearScreen.size();
    if (before + glyphsAfterClear(ft, next) >= better) return Never;
    return before + drawFloor(ft, cleared, next, pen);
}

}  // namespace

FloorTerminal makeFloorTerminal(const RenderTerminal& terminal) {
    FloorTerminal ft;
    ft.terminal = &terminal;
    const console::TerminalStrings& s = terminal.strings;
    for (auto& row : ft.across) row.fill(Never);
    for (auto& row : ft.upDown) row.fill(Never);
    for (int from = 1; from <= ScreenColumns + 1; ++from) {
        for (int to = 1; to <= ScreenColumns; ++to) {
            ft.across[from][to] = from == to ? 0 : horizontal(s, std::min(from, ScreenColumns), to);
        }
    }
    for (int from = 1; from <= ScreenRows; ++from) {
        for (int to = 1; to <= ScreenRows; ++to) {
            ft.upDown[from][to] = from == to ? 0 : vertical(s, from, to);
        }
    }
    ft.carriageReturn = s.carriageReturn == "\r" || usable(s.carriageReturn) ? s.carriageReturn.size() : Never;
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
        // A clear is weighed only where it could come in under the best so far.
        best = std::min(best, clearedFloor(ft, shown, next, -1, best));
        for (int background = 0; coloured && background < 8; ++background) {
            best = std::min(best, clearedFloor(ft, shown, next, background, best));
        }
    }
    return best;
}

}  // namespace bench
