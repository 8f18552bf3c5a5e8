#include "bench/render_bound.hpp"

#include <algorithm>
#include <bitset>
#include <limits>
#include <optional>
#include <string>

#include "console/cp437.hpp"
#include "console/terminal/terminfo.hpp"

// The floor's model. A stream is cut into segments at its cursor moves; a segment draws along one
// row, left to right, by writing glyphs, repeating the last one (rep), erasing (ech, el) and
// changing the pen (SGR as the renderer writes it for the terminal). Every byte of the stream is
// either a move that starts a segment or a byte of one. The floor is the larger of two sums over
// the rows, each no more than any stream could send:
// - the cheapest cover of each row's changed cells by segments, pen changes counted: a segment
//   starts in the pen of the end it comes from, changed;
// - the same cover with no pen changes counted at all, plus the cheapest walk through the pens
//   that every changed cell needs one of (pen changes are bytes of no other kind).
// A segment comes from any place and pen a segment could end in (just after a glyph, or where an
// erase began, or further on by writing unchanged cells again in that pen) or from where the
// cursor stood at the start, for the fewest bytes of a move; the first segment of a row in time
// comes from another row or the start, only a glyph wraps from the margin onto the next row, and
// no segment comes from the end just after its own first cell (the segment that ended there drew
// that cell, and drawing it again at once only adds bytes).
// A repeat or an erase may run over cells it leaves wrong: each run of them costs its glyphs and
// a way back to it in a pen that puts it right, which from an erase's own first cell is at least
// the change out of the erase's pen. A clear of the whole screen is weighed as the renderer
// weighs it, in each background.
//
// Where it is loose: many segments may come from the same end, where a stream has each end
// followed by one segment only, and from ends no segment of the cover has.

namespace bench {
namespace {

using console::Cell;
using console::Pen;
using console::RenderTerminal;
using console::ScreenColumns;
using console::ScreenRows;

constexpr std::size_t Never = std::numeric_limits<std::size_t>::max() / 4;

using console::isBlankGlyph;

std::size_t glyphBytes(std::uint8_t character) { return console::utf8Length(console::cp437ToUnicode(character)); }

std::size_t sum(std::size_t a, std::size_t b) { return a == Never || b == Never ? Never : a + b; }

// A repeat of the last glyph so many more times; none for none.
std::size_t repeatBytes(const FloorTerminal& ft, int more) {
    if (more <= 0) return 0;
    const std::size_t bytes = ft.repeat[static_cast<std::size_t>(more)];
    return bytes == 0 ? Never : bytes;
}

// The least a run of one glyph costs: the glyph, then the lesser of the rest and a repeat.
std::size_t runBytes(const FloorTerminal& ft, std::size_t glyph, int length) {
    return glyph + std::min(static_cast<std::size_t>(length - 1) * glyph, repeatBytes(ft, length - 1));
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
        std::vector<Pen>& into = isBlankGlyph(cell.character) ? blankPens : glyphPens;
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

bool drawsCell(const RenderTerminal& t, const Cell& cell, const Pen& pen) {
    const Pen& want = console::penFor(t, cell.attribute);
    return isBlankGlyph(cell.character) ? console::sameBlankLook(pen, want) : pen == want;
}

bool erasesCell(const RenderTerminal& t, const Cell& cell, const Pen& pen) {
    if (!isBlankGlyph(cell.character) || !console::erasable(t, pen)) return false;
    const Pen& want = console::penFor(t, cell.attribute);
    if (t.monochrome) return !want.reverse && !want.underline && !want.blink;
    return console::erasable(t, want) && want.background == pen.background;
}

// A pen that puts the cell right, by drawing it or by erasing it to what it shows.
bool servesCell(const RenderTerminal& t, const Cell& cell, const Pen& pen) {
    return drawsCell(t, cell, pen) || erasesCell(t, cell, pen);
}

// The screen change the floor is worked for, and its pens.
struct Change {
    const FloorTerminal& ft;
    const RenderTerminal& t;
    const console::ShownScreen& shown;
    const console::ScreenModel& next;
    const std::vector<bool>& changed;
    const std::vector<Pen>& pens;
    const std::vector<std::size_t>& penChange;  // pen i to pen j at i * size + j
    bool penChanges;                            // false: every change of pen is free
    [[nodiscard]] std::size_t change(std::size_t from, std::size_t to) const {
        return penChanges ? penChange[from * pens.size() + to] : 0;
    }
};

// Cursor places along a row: the columns 0-79 and 80, held at the margin.
constexpr int Places = ScreenColumns + 1;

// Moves ends on along the row by writing unchanged cells again in their pen, a run of one glyph
// at its runBytes. ends[place * stride + offset].
template <typename Drawable>
void writeOn(const Change& c, int row, std::vector<std::size_t>& ends, std::size_t offset, std::size_t stride,
             Drawable drawable) {
    const int base = (row - 1) * ScreenColumns;
    std::vector<std::size_t> from(Places);
    for (int place = 0; place < Places; ++place) from[static_cast<std::size_t>(place)] = ends[place * stride + offset];
    for (int column = 0; column < ScreenColumns; ++column) {
        const std::size_t here = from[static_cast<std::size_t>(column)];
        if (here == Never) continue;
        std::size_t done = 0;  // bytes of the runs finished so far
        std::size_t glyph = 0;
        int run = 0;
        for (int over = column; over < ScreenColumns; ++over) {
            const auto index = static_cast<std::size_t>(base + over);
            const Cell& cell = c.next.cells[index];
            if (c.changed[index] || !c.shown.known[index] || !drawable(cell)) break;
            if (run > 0 && c.next.cells[index - 1].character == cell.character) {
                ++run;
            } else {
                if (run > 0) done += runBytes(c.ft, glyph, run);
                glyph = glyphBytes(cell.character);
                run = 1;
            }
            const std::size_t bytes = done + runBytes(c.ft, glyph, run);
            std::size_t& on = ends[static_cast<std::size_t>(over + 1) * stride + offset];
            on = std::min(on, here + bytes);
        }
    }
}

// Where a segment of the row may end and in which pen: just after a glyph, or where an erase of a
// run that holds a change began; from there unchanged cells may be written again in the same pen
// to move on (writeOn). By place and pen, the fewest such bytes.
std::vector<std::size_t> segmentEnds(const Change& c, int row) {
    const std::size_t n = c.pens.size();
    std::vector<std::size_t> ends(Places * n, Never);
    const int base = (row - 1) * ScreenColumns;
    bool any = false;
    for (int column = 0; column < ScreenColumns; ++column) {
        const auto index = static_cast<std::size_t>(base + column);
        const Cell& cell = c.next.cells[index];
        if (c.changed[index]) {
            any = true;
            for (std::size_t p = 0; p < n; ++p) {
                if (drawsCell(c.t, cell, c.pens[p])) ends[(column + 1) * n + p] = 0;
            }
        }
        if (!isBlankGlyph(cell.character)) continue;
        bool holdsChange = false;
        const Pen& look = console::penFor(c.t, cell.attribute);
        for (int over = column; over < ScreenColumns && !holdsChange; ++over) {
            const Cell& other = c.next.cells[static_cast<std::size_t>(base + over)];
            if (!isBlankGlyph(other.character) || console::penFor(c.t, other.attribute).background != look.background)
                break;
            holdsChange = c.changed[static_cast<std::size_t>(base + over)];
        }
        for (std::size_t p = 0; p < n && holdsChange; ++p) {
            if (erasesCell(c.t, cell, c.pens[p])) ends[column * n + p] = 0;
        }
    }
    if (!any) return {};
    for (std::size_t p = 0; p < n; ++p) {
        writeOn(c, row, ends, p, n, [&](const Cell& cell) { return drawsCell(c.t, cell, c.pens[p]); });
    }
    return ends;
}

// From one row's ends (or the start) to every place and pen of another row: along the row to the
// column, by way of a carriage return, and the least of all for an address that lands anywhere.
struct Source {
    int row = 0;
    std::vector<std::size_t> along;  // by column and pen: to the column from an end of this row
    // The same for a segment of the row itself, from an end not where it starts (that is the
    // segment going on); and, for a segment that draws a cell of the cover, nor just after its
    // first cell: an earlier segment that drew that cell would make drawing it again pointless.
    std::vector<std::size_t> elsewhere;
    std::vector<std::size_t> beyond;
    std::vector<std::size_t> nearest;   // by pen: the cheapest end of all
    std::vector<std::size_t> standing;  // by place and pen: at an end there, its pen changed
    // By pen: at an end held at the margin.
    [[nodiscard]] std::size_t atMargin(std::size_t q, std::size_t pens) const {
        return standing[static_cast<std::size_t>(ScreenColumns) * pens + q];
    }
};

Source sourceOf(const Change& c, int row, const std::vector<std::size_t>& inPen) {
    const std::size_t n = c.pens.size();
    Source s{row,
             std::vector<std::size_t>(ScreenColumns * n, Never),
             std::vector<std::size_t>(ScreenColumns * n, Never),
             std::vector<std::size_t>(ScreenColumns * n, Never),
             std::vector<std::size_t>(n, Never),
             inPen};
    for (int from = 0; from < Places; ++from) {
        for (std::size_t q = 0; q < n; ++q) {
            const std::size_t at = inPen[static_cast<std::size_t>(from) * n + q];
            if (at == Never) continue;
            s.nearest[q] = std::min(s.nearest[q], at);
            for (int to = 0; to < ScreenColumns; ++to) {
                const std::size_t move = c.ft.across[from + 1][to + 1];
                if (move == Never) continue;
                std::size_t& along = s.along[static_cast<std::size_t>(to) * n + q];
                along = std::min(along, at + move);
                if (from != to) {
                    std::size_t& elsewhere = s.elsewhere[static_cast<std::size_t>(to) * n + q];
                    elsewhere = std::min(elsewhere, at + move);
                }
                if (from != to && from != to + 1) {
                    std::size_t& beyond = s.beyond[static_cast<std::size_t>(to) * n + q];
                    beyond = std::min(beyond, at + move);
                }
            }
        }
    }
    return s;
}

// By place and pen: the fewest bytes to stand there in the pen from an end, its pen changed.
std::vector<std::size_t> inEveryPen(const Change& c, const std::vector<std::size_t>& ends, const Pen* startPen) {
    const std::size_t n = c.pens.size();
    std::vector<std::size_t> inPen(Places * n, Never);
    std::vector<std::size_t> fromStart(startPen == nullptr ? 0 : n, 0);
    for (std::size_t q = 0; q < fromStart.size() && c.penChanges; ++q)
        fromStart[q] = penCost(c.t, *startPen, c.pens[q]);
    for (int place = 0; place < Places; ++place) {
        const auto x = static_cast<std::size_t>(place);
        for (std::size_t q = 0; q < n; ++q) {
            std::size_t best = Never;
            if (startPen != nullptr) {
                if (ends[x] != Never) best = ends[x] + fromStart[q];
            } else {
                for (std::size_t p = 0; p < n; ++p) {
                    if (ends[x * n + p] != Never) best = std::min(best, ends[x * n + p] + c.change(p, q));
                }
            }
            inPen[x * n + q] = best;
        }
    }
    return inPen;
}

// The fewest bytes that bring the cursor, in each pen, to each cell where a segment may start: a
// row's first segment in time comes from another row's segment or from where the cursor stood at
// the start; any later one from any segment's end. A segment that starts where one ended is that
// segment going on, which the row's own table already holds.
struct Arrivals {
    std::vector<std::size_t> first;  // by cell and pen
    std::vector<std::size_t> later;
    std::vector<std::size_t> wrap;  // by row and pen: onto column 1 from the row above
    // By cell, for drawing a cell left wrong again in a pen that draws it or erases it to what it
    // shows: arriving on it. Where an erase began, also going on into it from an end there, or
    // from a cell to its left by writing on.
    std::vector<std::size_t> back;
    std::vector<std::size_t> backAtErase;
};

// The cursor at the start is one more place to come from, and cells written again from it.
std::optional<Source> startSource(const Change& c) {
    const console::Pencil& pencil = c.shown.pencil;
    if (pencil.row < 1 || pencil.row > ScreenRows || pencil.column < 1 || pencil.column > Places) return std::nullopt;
    std::vector<std::size_t> ends(Places, Never);
    ends[static_cast<std::size_t>(pencil.column - 1)] = 0;
    writeOn(c, pencil.row, ends, 0, 1, [](const Cell&) { return true; });
    return sourceOf(c, pencil.row, inEveryPen(c, ends, &pencil.pen));
}

// A cell a segment may start on, and the moves that land on it from anywhere in its row.
struct Target {
    int row;
    int column;
    std::size_t back;  // a carriage return and on along the row
    std::size_t address;
};

// The cheapest way from one of a source's ends to the target, in pen q.
enum class Along : std::uint8_t { Anywhere, Elsewhere, Beyond };

void comeFrom(const Change& c, const Source& s, const Target& target, std::size_t q, Along along, std::size_t& best) {
    const auto add = [&best](std::size_t a, std::size_t b) {
        if (a != Never && b != Never) best = std::min(best, a + b);
    };
    const auto at = static_cast<std::size_t>(target.column) * c.pens.size() + q;
    const std::size_t upDown = c.ft.upDown[s.row][target.row];
    const std::vector<std::size_t>& sideways = s.row != target.row || along == Along::Anywhere ? s.along
                                               : along == Along::Elsewhere                     ? s.elsewhere
                                                                                               : s.beyond;
    add(upDown, sideways[at]);
    add(s.nearest[q], upDown == Never || target.back == Never ? Never : upDown + target.back);
    add(s.nearest[q], target.address);
}

// Writing on into a cell from a cell to its left, by pen: a byte for every cell, or a glyph and a
// repeat for any number of them (the cap). onTheLeft: the cheapest way to stand on the cell before
// and write it; anyLeft: the cheapest way to stand on any cell before.
struct WritingOn {
    WritingOn(std::size_t pens, std::size_t capBytes) : cap(capBytes), onTheLeft(pens, Never), anyLeft(pens, Never) {}
    std::size_t cap;
    std::vector<std::size_t> onTheLeft;
    std::vector<std::size_t> anyLeft;
};

// The ways back to a cell in pen q, for drawing it again: arrived (on it from an end elsewhere),
// wrapped (onto it from the margin of the row above), standing (at an end there).
void addWaysBack(const Change& c, Arrivals& arrival, WritingOn& on, std::size_t index, std::size_t q,
                 std::size_t arrived, std::size_t wrapped, std::size_t standing) {
    const Cell& cell = c.next.cells[index];
    const bool draws = drawsCell(c.t, cell, c.pens[q]);
    const std::size_t writtenOn = std::min(on.onTheLeft[q], sum(on.anyLeft[q], on.cap));
    if (servesCell(c.t, cell, c.pens[q])) {
        const std::size_t back = std::min(arrived, draws ? wrapped : Never);
        arrival.back[index] = std::min(arrival.back[index], back);
        arrival.backAtErase[index] = std::min({arrival.backAtErase[index], back, standing, writtenOn});
    }
    const std::size_t standOn = std::min({arrived, wrapped, standing, writtenOn});
    on.onTheLeft[q] = sum(standOn, 1);
    on.anyLeft[q] = std::min(on.anyLeft[q], standOn);
}

// By row and pen: onto column 1 by writing on past the end of the row above. Only a glyph wraps a
// cursor held at the margin, so no erase may start so.
std::vector<std::size_t> wrapsOnto(const Change& c, const std::vector<const Source*>& byRow,
                                   const std::optional<Source>& start) {
    const std::size_t n = c.pens.size();
    std::vector<std::size_t> wrap((ScreenRows + 1) * n, Never);
    if (!c.t.strings.autoMargins || c.t.columns != ScreenColumns) return wrap;
    for (int row = 2; row <= ScreenRows; ++row) {
        const Source* above = byRow[static_cast<std::size_t>(row - 1)];
        for (std::size_t q = 0; q < n; ++q) {
            std::size_t& onto = wrap[static_cast<std::size_t>(row) * n + q];
            if (above != nullptr) onto = std::min(onto, above->atMargin(q, n));
            if (start && start->row == row - 1) onto = std::min(onto, start->atMargin(q, n));
        }
    }
    return wrap;
}

// Writing on over any number of cells: a glyph and a repeat.
std::size_t writeOnCap(const FloorTerminal& ft) {
    std::size_t cap = Never;
    for (int more = 1; more < ScreenColumns; ++more) cap = std::min(cap, sum(repeatBytes(ft, more), 1));
    return cap;
}

Arrivals arrivals(const Change& c) {
    const std::size_t n = c.pens.size();
    std::vector<Source> sources;
    std::vector<const Source*> byRow(ScreenRows + 1, nullptr);
    sources.reserve(ScreenRows);
    for (int row = 1; row <= ScreenRows; ++row) {
        const std::vector<std::size_t> ends = segmentEnds(c, row);
        if (ends.empty()) continue;
        sources.push_back(sourceOf(c, row, inEveryPen(c, ends, nullptr)));
        byRow[static_cast<std::size_t>(row)] = &sources.back();
    }
    const std::optional<Source> start = startSource(c);
    Arrivals arrival{std::vector<std::size_t>(console::CellCount * n, Never),
                     std::vector<std::size_t>(console::CellCount * n, Never), wrapsOnto(c, byRow, start),
                     std::vector<std::size_t>(console::CellCount, Never),
                     std::vector<std::size_t>(console::CellCount, Never)};
    const std::size_t cap = writeOnCap(c.ft);
    for (int row = 1; row <= ScreenRows; ++row) {
        const Source* own = byRow[static_cast<std::size_t>(row)];
        const Source* startHere = start && start->row == row ? &*start : nullptr;
        WritingOn on(n, cap);
        for (int column = 0; column < ScreenColumns; ++column) {
            const auto index = static_cast<std::size_t>((row - 1) * ScreenColumns + column);
            const Target target{row, column,
                                c.ft.carriageReturn == Never ? Never : c.ft.carriageReturn + c.ft.across[1][column + 1],
                                c.ft.address[index]};
            for (std::size_t q = 0; q < n; ++q) {
                std::size_t first = Never;
                std::size_t later = Never;
                std::size_t holeReach = Never;
                if (start) comeFrom(c, *start, target, q, Along::Anywhere, first);
                for (const Source& s : sources) {
                    if (s.row != row) comeFrom(c, s, target, q, Along::Anywhere, first);
                    comeFrom(c, s, target, q, Along::Beyond, later);
                    if (s.row == row) comeFrom(c, s, target, q, Along::Elsewhere, holeReach);
                }
                const std::size_t wrapped = column == 0 ? arrival.wrap[static_cast<std::size_t>(row) * n + q] : Never;
                arrival.first[index * n + q] = first;
                arrival.later[index * n + q] = std::min(first, later);

                const auto at = static_cast<std::size_t>(column) * n + q;
                const std::size_t standing = std::min(own != nullptr ? own->standing[at] : Never,
                                                      startHere != nullptr ? startHere->standing[at] : Never);
                addWaysBack(c, arrival, on, index, q, std::min({first, later, holeReach}), wrapped, standing);
            }
        }
    }
    return arrival;
}

struct RowFloor {
    const Change& c;
    const Arrivals& arrival;
};

// The cells a repeat or an erase runs over and leaves wrong, which later segments must draw: each
// run of one glyph costs at least that glyph and then the lesser of the rest and a repeat, and
// each run of wrong cells must be reached, by a segment's arrival or by writing the right cells
// before it again. After an erase the cursor stands at its first cell, in the erase's pen; after a
// repeat past its last, so its first wrong run can only be come back to. erasePen: the erase's pen,
// none for a repeat.
class Holes {
public:
    Holes(const RowFloor& rf, int base, int from, std::optional<std::size_t> erasePen)
        : rf_(rf),
          base_(base),
          last_(erasePen ? from - 1 : -2),
          gapGlyph_(erasePen ? 1 : glyphBytes(rf.c.next.cells[static_cast<std::size_t>(base + from)].character)),
          from_(from),
          erasePen_(erasePen) {}

    void add(int column, bool wrong) {
        if (!wrong) return;
        const Cell& cell = rf_.c.next.cells[static_cast<std::size_t>(base_ + column)];
        const char32_t shows = console::cp437ToUnicode(cell.character);
        const std::size_t size = glyphBytes(cell.character);
        if (last_ == column - 1 && shows == glyph_ && glyphs_ > 0) {
            const std::size_t repeated = repeatBytes(rf_.c.ft, 1);
            const std::size_t before = std::min(run_, repeated);
            run_ += size;
            glyphs_ += std::min(run_, repeated) - before;
        } else {
            if (last_ != column - 1) {
                reach_ = sum(reach_, reachRun(column));
            } else if (erasePen_ && column == from_) {
                reach_ = sum(reach_, goingOn(column));
            }
            glyphs_ += size;
            run_ = 0;
            glyph_ = shows;
        }
        last_ = column;
    }

    [[nodiscard]] std::size_t bytes() const { return sum(glyphs_, reach_); }

private:
    // To a run of wrong cells from the end of the one before (or an erase's first cell), by writing
    // the right cells between again, or from anywhere.
    [[nodiscard]] std::size_t reachRun(int column) const {
        std::size_t best = rf_.arrival.back[static_cast<std::size_t>(base_ + column)];
        if (last_ >= -1 && (glyphs_ > 0 || gapGlyph_ == 1)) {
            best = std::min(best, runBytes(rf_.c.ft, gapGlyph_, column - last_ - 1));
        }
        return best;
    }

    // To an erase's first cell left wrong: from the erase, its pen changed to one that puts the
    // cell right, or back to it another way.
    [[nodiscard]] std::size_t goingOn(int column) const {
        const auto index = static_cast<std::size_t>(base_ + column);
        const Cell& cell = rf_.c.next.cells[index];
        std::size_t best = rf_.arrival.backAtErase[index];
        for (std::size_t q = 0; q < rf_.c.pens.size() && best > 0; ++q) {
            if (servesCell(rf_.c.t, cell, rf_.c.pens[q])) best = std::min(best, rf_.c.change(*erasePen_, q));
        }
        return best;
    }

    const RowFloor& rf_;
    int base_;
    int last_;              // the last wrong cell; before the first, the cell before the cursor or -2 for none
    std::size_t gapGlyph_;  // the least that writing a right cell between runs again costs
    std::size_t glyphs_ = 0;
    std::size_t reach_ = 0;
    std::size_t run_ = 0;  // bytes of the current run after its first glyph
    char32_t glyph_ = 0;
    int from_;  // the repeat's or the erase's first cell
    std::optional<std::size_t> erasePen_;
};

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
              std::vector<std::size_t>(ScreenColumns * pens, Never)},
          setWriting{std::vector<std::size_t>(pens, Never), std::vector<std::size_t>(pens, Never)} {}
    std::size_t n;
    std::array<std::vector<std::size_t>, 2> out;
    std::array<std::vector<std::size_t>, 2> in;
    std::array<std::vector<std::size_t>, 2> set;
    std::array<std::vector<std::size_t>, 2> setWriting;  // set[] at column 0 by a first step that writes
};

// The cheapest ways on from drawing a cell, by whether the first step writes or erases.
struct CellDrawing {
    std::array<std::size_t, 2> written{Never, Never};
    std::array<std::size_t, 2> erased{Never, Never};
};

// The cheapest ways on from drawing cell `column` in pen q: write it, repeat it over those after,
// or erase from it.
CellDrawing drawingFrom(const RowFloor& rf, const RowTables& rt, int base, int column, std::size_t q) {
    const std::size_t n = rt.n;
    const auto index = static_cast<std::size_t>(base + column);
    const Cell& cell = rf.c.next.cells[index];
    const Pen& pen = rf.c.pens[q];
    CellDrawing best;
    const auto take = [&](std::size_t bytes, const std::array<std::vector<std::size_t>, 2>& then, std::size_t at,
                          std::array<std::size_t, 2>& into) {
        for (std::size_t f = 0; f < 2; ++f) into[f] = std::min(into[f], sum(bytes, then[f][at]));
    };
    const std::size_t glyph = glyphBytes(cell.character);
    const char32_t shows = console::cp437ToUnicode(cell.character);
    if ((rf.c.changed[index] || rf.c.shown.known[index]) && drawsCell(rf.c.t, cell, pen)) {
        take(glyph, rt.in, (column + 1) * n + q, best.written);
        Holes holes(rf, base, column, std::nullopt);
        for (int more = 1; rf.c.ft.repeat[1] != 0 && column + more < ScreenColumns; ++more) {
            const int over = column + more;
            const Cell& covered = rf.c.next.cells[static_cast<std::size_t>(base + over)];
            holes.add(over, console::cp437ToUnicode(covered.character) != shows || !drawsCell(rf.c.t, covered, pen));
            take(sum(glyph + rf.c.ft.repeat[static_cast<std::size_t>(more)], holes.bytes()), rt.in,
                 (column + more + 1) * n + q, best.written);
        }
    }
    if (!console::erasable(rf.c.t, pen)) return best;
    Holes holes(rf, base, column, q);
    for (int last = column; last < ScreenColumns; ++last) {
        holes.add(last, !erasesCell(rf.c.t, rf.c.next.cells[static_cast<std::size_t>(base + last)], pen));
        const std::size_t count = rf.c.ft.erase[static_cast<std::size_t>(last - column + 1)];
        std::size_t bytes = count != 0 ? count : Never;
        if (last == ScreenColumns - 1 && rf.c.ft.eraseToLineEnd != 0) bytes = std::min(bytes, rf.c.ft.eraseToLineEnd);
        if (bytes != Never) {
            take(sum(bytes, holes.bytes()), rt.out, static_cast<std::size_t>(last + 1), best.erased);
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
    std::array<std::size_t, 2> here{Never, Never};
    for (std::size_t q = 0; q < n; ++q) {
        const std::size_t first = rf.arrival.first[index * n + q];
        const std::size_t later = rf.arrival.later[index * n + q];
        here[0] = std::min(here[0], sum(later, rt.set[0][c * n + q]));
        here[1] = std::min({here[1], sum(first, rt.set[0][c * n + q]), sum(later, rt.set[1][c * n + q])});
        if (column > 0) continue;
        const std::size_t wrap = rf.arrival.wrap[static_cast<std::size_t>(base / ScreenColumns + 1) * n + q];
        here[0] = std::min(here[0], sum(wrap, rt.setWriting[0][q]));
        here[1] = std::min({here[1], sum(wrap, rt.setWriting[0][q]), sum(wrap, rt.setWriting[1][q])});
    }
    for (std::size_t f = 0; f < 2; ++f) {
        const std::size_t skipped = rf.c.changed[index] ? Never : rt.out[f][c + 1];
        rt.out[f][c] = std::min(here[f], skipped);
    }
    for (std::size_t p = 0; p < n; ++p) {
        for (std::size_t f = 0; f < 2; ++f) {
            std::size_t best = rt.out[f][c];
            for (std::size_t q = 0; q < n; ++q) best = std::min(best, sum(rf.c.change(p, q), rt.set[f][c * n + q]));
            rt.in[f][c * n + p] = best;
        }
    }
}

// The row's cheapest cover by segments; the row ends with its first segment placed.
std::size_t rowFloor(const RowFloor& rf, int row) {
    const int base = (row - 1) * ScreenColumns;
    int lastChange = -1;
    for (int column = 0; column < ScreenColumns; ++column) {
        if (rf.c.changed[static_cast<std::size_t>(base + column)]) lastChange = column;
    }
    if (lastChange < 0) return 0;
    RowTables rt(rf.c.pens.size());
    for (int column = lastChange; column >= 0; --column) {
        for (std::size_t q = 0; q < rt.n; ++q) {
            const CellDrawing best = drawingFrom(rf, rt, base, column, q);
            for (std::size_t f = 0; f < 2; ++f) {
                rt.set[f][static_cast<std::size_t>(column) * rt.n + q] = std::min(best.written[f], best.erased[f]);
                if (column == 0) rt.setWriting[f][q] = best.written[f];
            }
        }
        startingAt(rf, rt, base, column);
    }
    return rt.out[1][0];
}

using PenKind = std::vector<char>;  // by pen: 1 where the pen serves

// The kinds of changed cell by the pens that serve them, leaving out those the start pen serves
// and those that hold all the pens of another, which come free on the way to that one.
std::vector<PenKind> neededPenKinds(const Change& c, const Pen& start) {
    const std::size_t n = c.pens.size();
    std::vector<PenKind> kinds;
    for (std::size_t index = 0; index < console::CellCount; ++index) {
        if (!c.changed[index]) continue;
        const Cell& cell = c.next.cells[index];
        std::vector<char> takes(n, 0);
        for (std::size_t p = 0; p < n; ++p) {
            takes[p] = servesCell(c.t, cell, c.pens[p]) ? 1 : 0;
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
        for (std::size_t p = 0; p < n && !free; ++p) free = kind[p] != 0 && start.known && c.pens[p] == start;
        for (std::size_t other = 0; other < kinds.size() && !free; ++other) {
            free = other != k && within(kinds[other], kind);
        }
        if (!free) needed.push_back(kind);
    }
    return needed;
}

// With many kinds: the cheapest way into each pen that only one kind takes, from the start or
// another pen of the walk.
std::size_t cheapestEntries(const Change& c, const std::vector<PenKind>& needed,
                            const std::vector<std::size_t>& members, const std::vector<std::size_t>& fromStart) {
    const std::size_t n = c.pens.size();
    std::size_t bytes = 0;
    for (const PenKind& kind : needed) {
        if (std::count(kind.begin(), kind.end(), 1) != 1) continue;
        const auto pen = static_cast<std::size_t>(std::find(kind.begin(), kind.end(), 1) - kind.begin());
        std::size_t entry = fromStart[pen];
        for (const std::size_t p : members) {
            if (p != pen) entry = std::min(entry, c.penChange[p * n + pen]);
        }
        bytes += entry;
    }
    return bytes;
}

// The fewest bytes of pen changes alone: the pens a stream takes on form a walk from the pen at the
// start that passes, for every changed cell, a pen that draws it or erases it to what it shows.
// Worked exactly over the sets of cells' pens while they are few, and otherwise as the cheapest
// way into each pen that only one kind of cell takes.
std::size_t penWalkFloor(const Change& c, const Pen& start) {
    const std::size_t n = c.pens.size();
    const std::vector<PenKind> needed = neededPenKinds(c, start);
    if (needed.empty()) return 0;
    // A change by way of another pen is never shorter than the direct one: what the second sets
    // again or resets the first paid for, so the changes themselves are the distances.
    const std::vector<std::size_t>& distance = c.penChange;
    std::vector<std::size_t> fromStart(n);
    for (std::size_t q = 0; q < n; ++q) fromStart[q] = penCost(c.t, start, c.pens[q]);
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
    if (needed.size() > ExactKinds) return cheapestEntries(c, needed, members, fromStart);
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
        changed[index] = !(shown.known[index] && console::looksSame(t, shown.cells[index], next.cells[index])) &&
                         !(lastCellScrolls && index == console::CellCount - 1);
    }
    const Change withPens{ft, t, shown, next, changed, pens, change, true};
    const Change penFree{ft, t, shown, next, changed, pens, change, false};
    const Arrivals arrivalWithPens = arrivals(withPens);
    const Arrivals arrivalPenFree = arrivals(penFree);
    std::size_t drawn = 0;
    std::size_t drawnPenFree = 0;
    for (int row = 1; row <= ScreenRows; ++row) {
        drawn += rowFloor(RowFloor{withPens, arrivalWithPens}, row);
        drawnPenFree += rowFloor(RowFloor{penFree, arrivalPenFree}, row);
    }
    std::size_t bytes = std::max(drawn, drawnPenFree + penWalkFloor(withPens, start));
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
            if (!isBlankGlyph(cell.character)) bytes += runBytes(ft, glyphBytes(cell.character), end - column);
            column = end;
        }
    }
    return bytes;
}

// The screen after a clear in a background (-1: the terminal's default colours).
// `glyphs`: glyphsAfterClear, which is the same for every background.
std::size_t clearedFloor(const FloorTerminal& ft, const console::ShownScreen& shown, const console::ScreenModel& next,
                         int background, std::size_t glyphs, std::size_t better) {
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
    if (before + glyphs >= better) return Never;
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
        const std::size_t glyphs = glyphsAfterClear(ft, next);
        best = std::min(best, clearedFloor(ft, shown, next, -1, glyphs, best));
        for (int background = 0; coloured && background < 8; ++background) {
            best = std::min(best, clearedFloor(ft, shown, next, background, glyphs, best));
        }
    }
    return best;
}

}  // namespace bench
