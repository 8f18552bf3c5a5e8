#include "console/terminal/screen_renderer.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

#include "console/cp437.hpp"

namespace console {
namespace {

// Gaps longer than this between two changed cells are never cheaper to write again than to jump.
constexpr int MaxRewrittenGap = 32;
// Shorter runs of blanks are never cheaper to erase than to write.
constexpr int MinErasedRun = 3;

int cellIndex(int row, int column) { return (row - 1) * ScreenColumns + (column - 1); }

// A way of drawing, tried against the others before one is sent.
struct Drawing {
    std::string out;
    ShownScreen shown;
};

// The change being drawn.
struct Frame {
    const ScreenModel& screen;
    const RenderTerminal& terminal;
    // The cell under a shown cursor is compared in full: many terminals draw the cursor in the
    // cell's text colour. -1 when the cursor is hidden.
    int cursorIndex;
};

// Writing the last cell of a terminal that wraps at once would scroll it.
bool unwritable(const RenderTerminal& t, int index) {
    return index == CellCount - 1 && t.strings.autoMargins && !t.strings.eatsNewlineGlitch &&
           t.columns == ScreenColumns && t.rows == ScreenRows;
}

// Until the program's first clear the rows above its start row still show the user's lines, which
// the record holds as blanks: they are neither written again nor erased in passing.
bool holdsUserLine(const ShownScreen& shown, int index) {
    return !shown.owned && index / ScreenColumns < shown.userRows;
}

bool needsDrawing(const Frame& f, const ShownScreen& shown, int index) {
    if (unwritable(f.terminal, index)) return false;
    if (!shown.known[index]) return true;
    const Cell& have = shown.cells[index];
    const Cell& want = f.screen.cells[index];
    if (index != f.cursorIndex) return !looksSame(f.terminal, have, want);
    return !sameGlyph(have.character, want.character) ||
           penFor(f.terminal, have.attribute) != penFor(f.terminal, want.attribute);
}

// The attribute to write a cell in: a blank in whatever pen shows it for the fewest bytes.
std::uint8_t attributeToWrite(const Frame& f, const Pencil& pencil, const Cell& cell, int index) {
    if (index == f.cursorIndex || !isBlankGlyph(cell.character)) return cell.attribute;
    return blankAttribute(pencil, f.terminal, cell.attribute);
}

// Writes the cells from..to-1 again as the terminal shows them; `record` takes the pens used.
void rewriteCells(std::string& out, Pencil& pencil, const Frame& f, const ShownScreen& shown, int from, int to,
                  ShownScreen* record) {
    for (int index = from; index < to; ++index) {
        const Cell& cell = shown.cells[index];
        const std::uint8_t attribute = attributeToWrite(f, pencil, cell, index);
        writeGlyph(out, pencil, f.terminal, cell.character, attribute);
        if (record != nullptr) record->cells[index].attribute = attribute;
    }
}

// Brings the cursor to the cell: the cheapest move, or the unchanged cells before it written
// again when that costs less, colour changes included.
void reachCell(Drawing& d, const Frame& f, int index) {
    const RenderTerminal& t = f.terminal;
    Pencil& pencil = d.shown.pencil;
    const int next = nextCellIndex(pencil, t);
    if (next == index) return;
    const int row = index / ScreenColumns + 1;
    const int column = index % ScreenColumns + 1;
    std::string move = cheapestMove(pencil, t, row, column);
    const bool wraps = t.strings.autoMargins && t.columns == ScreenColumns;
    const bool rewritable = next >= 0 && next < index && index - next <= MaxRewrittenGap &&
                            (wraps || next / ScreenColumns == index / ScreenColumns) && !holdsUserLine(d.shown, next);
    if (rewritable) {
        const Cell& cell = f.screen.cells[index];
        Pencil viaCells = pencil;
        std::string rewritten;
        rewriteCells(rewritten, viaCells, f, d.shown, next, index, nullptr);
        changePen(rewritten, viaCells, t, attributeToWrite(f, viaCells, cell, index));
        Pencil viaMove = pencil;
        std::string moved = move;
        changePen(moved, viaMove, t, attributeToWrite(f, viaMove, cell, index));
        if (rewritten.size() < moved.size()) {
            rewriteCells(d.out, pencil, f, d.shown, next, index, &d.shown);
            return;
        }
    }
    d.out += move;
    pencil.row = row;
    pencil.column = column;
}

void drawCell(Drawing& d, const Frame& f, int index) {
    reachCell(d, f, index);
    const Cell& cell = f.screen.cells[index];
    const std::uint8_t attribute = attributeToWrite(f, d.shown.pencil, cell, index);
    writeGlyph(d.out, d.shown.pencil, f.terminal, cell.character, attribute);
    d.shown.cells[index] = Cell{cell.character, attribute};
    d.shown.known[index] = true;
}

// An erase of the cells first..last of one row, if the terminal has one: to the end of the line
// when the run ends the line of an 80-column terminal, else so many characters.
const std::string* eraseSequence(const RenderTerminal& t, int first, int last) {
    const bool lineEnd = last % ScreenColumns == ScreenColumns - 1 && t.columns == ScreenColumns;
    if (lineEnd && !t.strings.clearToLineEnd.empty()) return &t.strings.clearToLineEnd;
    if (t.strings.eraseCharacters.empty()) return nullptr;
    return &t.moves.erases[static_cast<std::size_t>(last - first + 1)];
}

// The last cell of the run of blanks of one look that starts at `index` on its row, when an
// erase could make them; -1 when the cell starts none.
int erasableRunEnd(const Frame& f, int index) {
    const RenderTerminal& t = f.terminal;
    const Cell& first = f.screen.cells[index];
    const Pen& look = penFor(t, first.attribute);
    if (!isBlankGlyph(first.character) || !erasable(t, look) || index == f.cursorIndex) return -1;
    const int rowEnd = index - index % ScreenColumns + ScreenColumns - 1;
    int last = index;
    while (last < rowEnd) {
        const Cell& cell = f.screen.cells[last + 1];
        if (!isBlankGlyph(cell.character) || !sameBlankLook(penFor(t, cell.attribute), look)) break;
        if (last + 1 == f.cursorIndex) break;
        ++last;
    }
    return last;
}

void eraseRun(Drawing& d, const Frame& f, int first, int last, const std::string& erase) {
    const RenderTerminal& t = f.terminal;
    Pencil& pencil = d.shown.pencil;
    const int row = first / ScreenColumns + 1;
    const int column = first % ScreenColumns + 1;
    // A cursor held at the margin would erase there: only a glyph wraps it to the next line.
    if (pencil.row != row || pencil.column != column) {
        d.out += cheapestMove(pencil, t, row, column);
        pencil.row = row;
        pencil.column = column;
    }
    if (t.monochrome) {
        if (!pencil.pen.known || !erasable(t, pencil.pen)) resetPen(d.out, pencil, t);
    } else {
        changePen(d.out, pencil, t, blankAttribute(pencil, t, f.screen.cells[first].attribute));
    }
    d.out += erase;
    const Cell erased{' ', t.monochrome ? std::uint8_t{0x07} : static_cast<std::uint8_t>(pencil.penAttribute)};
    for (int index = first; index <= last; ++index) {
        d.shown.cells[index] = erased;
        d.shown.known[index] = true;
    }
}

// Erases the blanks first..last or writes the changed ones, whichever costs less once the cursor
// stands at the next changed cell of the row. Returns the last cell dealt with.
int eraseOrWriteRun(Drawing& d, const Frame& f, int first, int last) {
    const std::string* erase = eraseSequence(f.terminal, first, last);
    std::size_t changed = 0;
    for (int index = first; index <= last; ++index) changed += needsDrawing(f, d.shown, index) ? 1 : 0;
    if (erase == nullptr || changed <= erase->size()) {
        // No more changed blanks than the erase has bytes: writing them is cheaper.
        for (int index = first; index <= last; ++index) {
            if (needsDrawing(f, d.shown, index)) drawCell(d, f, index);
        }
        return last;
    }
    const int rowEnd = first - first % ScreenColumns + ScreenColumns - 1;
    int next = -1;
    for (int index = last + 1; index <= rowEnd && next < 0; ++index) {
        if (needsDrawing(f, d.shown, index)) next = index;
    }
    Drawing written{std::string(), d.shown};
    for (int index = first; index <= last; ++index) {
        if (needsDrawing(f, written.shown, index)) drawCell(written, f, index);
    }
    if (next >= 0) reachCell(written, f, next);
    Drawing erased{std::string(), d.shown};
    eraseRun(erased, f, first, last, *erase);
    if (next >= 0) reachCell(erased, f, next);
    Drawing& cheaper = erased.out.size() <= written.out.size() ? erased : written;
    d.out += cheaper.out;
    d.shown = cheaper.shown;
    return next >= 0 ? next - 1 : last;
}

void drawInReadingOrder(Drawing& d, const Frame& f) {
    for (int index = 0; index < CellCount; ++index) {
        if (!needsDrawing(f, d.shown, index)) continue;
        const int runEnd = holdsUserLine(d.shown, index) ? -1 : erasableRunEnd(f, index);
        if (runEnd - index + 1 >= MinErasedRun) {
            index = eraseOrWriteRun(d, f, index, runEnd);
        } else {
            drawCell(d, f, index);
        }
    }
}

void drawCursor(Drawing& d, const Frame& f) {
    if (f.screen.cursorVisible) {
        const int row = std::clamp(f.screen.cursorRow, 1, ScreenRows);
        const int column = std::clamp(f.screen.cursorColumn, 1, ScreenColumns);
        Pencil& pencil = d.shown.pencil;
        if (pencil.row != row || pencil.column != column) {
            d.out += cheapestMove(pencil, f.terminal, row, column);
            pencil.row = row;
            pencil.column = column;
        }
        showCursor(d.out, d.shown, f.terminal, true);
    }
}

// Drawing row by row in the order that changes the pen least, for terminals with rep. Each row
// with changes gets a plan: for every column the cursor may stand at and every pen it may hold,
// the fewest bytes that finish the row from there, by writing, repeating a glyph, erasing a run of
// blanks or moving on. The rows are then drawn one after another, each time the one that the
// pen and the cursor left behind suit best.

constexpr std::size_t Unreachable = std::numeric_limits<std::size_t>::max() / 4;

// The pens a plan may hold: the pencil's own at the start, then every attribute the screen's
// glyphs are drawn in and, for its blanks, every background with each text colour in use.
struct PlanPens {
    const RenderTerminal* terminal = nullptr;
    std::vector<Pencil> pens;
    // Bytes from pen i to pen j at i * size + j, worked out when first needed.
    mutable std::vector<std::size_t> change;
    std::array<int, 256> byAttribute{};
    std::size_t size() const { return pens.size(); }
    std::size_t bytes(std::size_t from, std::size_t to) const {
        std::size_t& known = change[from * pens.size() + to];
        if (known == Unreachable) {
            known = penChangeBytes(pens[from], *terminal, static_cast<std::uint8_t>(pens[to].penAttribute));
        }
        return known;
    }
};

PlanPens planPens(const Frame& f, const Pencil& start) {
    const RenderTerminal& t = f.terminal;
    std::bitset<256> glyphAttributes;
    std::bitset<256> blankLooks;
    std::bitset<16> foregrounds;
    for (int index = 0; index < CellCount; ++index) {
        const Cell& cell = f.screen.cells[index];
        if (isBlankGlyph(cell.character) && index != f.cursorIndex) {
            blankLooks.set(t.monochrome ? cell.attribute : cell.attribute & 0xF0);
        } else {
            glyphAttributes.set(cell.attribute);
            foregrounds.set(cell.attribute & 0x0F);
        }
    }
    if (start.penAttribute >= 0) foregrounds.set(static_cast<std::size_t>(start.penAttribute & 0x0F));
    // A row of blanks only still needs a pen to draw them in.
    foregrounds.set(7);
    std::bitset<256> chosen = glyphAttributes;
    for (std::size_t look = 0; look < 256; ++look) {
        if (!blankLooks[look]) continue;
        if (t.monochrome) {
            chosen.set(look);
            continue;
        }
        for (std::size_t colour = 0; colour < 16; ++colour) {
            if (foregrounds[colour]) chosen.set(look | colour);
        }
    }
    PlanPens p;
    p.byAttribute.fill(-1);
    p.pens.push_back(start);
    for (std::size_t attribute = 0; attribute < 256; ++attribute) {
        if (!chosen[attribute]) continue;
        Pencil pencil;
        pencil.pen = penFor(t, static_cast<std::uint8_t>(attribute));
        pencil.penAttribute = static_cast<int>(attribute);
        p.byAttribute[attribute] = static_cast<int>(p.pens.size());
        p.pens.push_back(pencil);
    }
    p.terminal = &t;
    p.change.assign(p.size() * p.size(), Unreachable);
    return p;
}

enum class Step : std::uint8_t { None, Move, Write, Repeat, Erase };

struct RowPlan {
    int row = 0;  // 1-based
    int firstChange = -1;
    int lastChange = -1;
    std::array<bool, ScreenColumns> changed{};
    std::array<int, ScreenColumns + 1> nextChange{};
    // The pens that draw a cell of this row: the plan is made for them only, and a pen that
    // comes from elsewhere is weighed as it enters.
    std::vector<std::size_t> pens;
    std::vector<int> local;  // by pen of PlanPens, -1 where not one of `pens`
    // By column 0..80 (80: past the row) and local pen: the bytes that finish the row with the
    // cursor standing there; and with the pen already set to it, the bytes and how.
    std::vector<std::size_t> finish;
    std::vector<std::size_t> finishSet;
    std::vector<Step> step;
    std::vector<std::uint8_t> stepCount;
    // By column: the local pens it can be drawn in.
    std::array<std::vector<std::size_t>, ScreenColumns> settable;
    [[nodiscard]] std::size_t at(int column, std::size_t localPen) const {
        return static_cast<std::size_t>(column) * pens.size() + localPen;
    }
};

struct RowPlanner {
    const Frame& f;
    const ShownScreen& shown;
    const PlanPens& pens;
};

bool canWrite(const RowPlanner& rp, int index, bool changed, std::size_t pen) {
    const RenderTerminal& t = rp.f.terminal;
    if (unwritable(t, index)) return false;
    if (!changed && !rp.shown.known[index]) return false;
    const Cell& cell = rp.f.screen.cells[index];
    const Pencil& pencil = rp.pens.pens[pen];
    if (pencil.penAttribute < 0) return false;
    if (index == rp.f.cursorIndex) return pencil.penAttribute == cell.attribute;
    const Pen& want = penFor(t, cell.attribute);
    return isBlankGlyph(cell.character) ? sameBlankLook(pencil.pen, want) : pencil.pen == want;
}

bool canErase(const RowPlanner& rp, int index, std::size_t pen) {
    const RenderTerminal& t = rp.f.terminal;
    const Cell& cell = rp.f.screen.cells[index];
    if (!isBlankGlyph(cell.character) || index == rp.f.cursorIndex) return false;
    const Pen& want = penFor(t, cell.attribute);
    const Pencil& pencil = rp.pens.pens[pen];
    if (!erasable(t, want) || pencil.penAttribute < 0 || !erasable(t, pencil.pen)) return false;
    return t.monochrome || pencil.pen.background == want.background;
}

std::size_t rowMoveBytes(const RenderTerminal& t, int row, int fromColumn, int toColumn) {
    Pencil pencil;
    pencil.row = row;
    pencil.column = fromColumn;
    return cheapestMoveBytes(pencil, t, row, toColumn);
}

// After a repeat that ends one short of the margin terminals disagree on whether the next glyph
// wraps: the cursor is moved to the last column explicitly.
std::size_t lostMoveBytes(const RenderTerminal& t, int row) {
    Pencil pencil;
    pencil.row = row;
    return cheapestMoveBytes(pencil, t, row, ScreenColumns);
}

struct EraseOption {
    int last = 0;
    int next = -1;  // the next change after it, -1 none
    std::size_t bytes = 0;
};

// The pens that may draw a cell: in colour a glyph has the one of its attribute, and a blank the
// ones of its background with the text colour of a glyph beside it on the row or of the pen at
// the start (any other text colour would only cost a change more); in monochrome, where
// attributes share pens, all.
void candidatePens(const RowPlanner& rp, int index, const std::array<int, 4>& colours, std::vector<std::size_t>& out) {
    out.clear();
    const Cell& cell = rp.f.screen.cells[index];
    const bool blank = isBlankGlyph(cell.character) && index != rp.f.cursorIndex;
    if (rp.f.terminal.monochrome) {
        for (std::size_t pen = 1; pen < rp.pens.size(); ++pen) out.push_back(pen);
        return;
    }
    if (!blank) {
        const int pen = rp.pens.byAttribute[cell.attribute];
        if (pen > 0) out.push_back(static_cast<std::size_t>(pen));
        return;
    }
    for (const int colour : colours) {
        if (colour < 0) continue;
        const int pen = rp.pens.byAttribute[static_cast<std::size_t>((cell.attribute & 0xF0) | colour)];
        if (pen > 0 && std::find(out.begin(), out.end(), static_cast<std::size_t>(pen)) == out.end()) {
            out.push_back(static_cast<std::size_t>(pen));
        }
    }
}

std::size_t moveAlong(const RenderTerminal& t, const RowPlan& plan, int from, int to) {
    return rowMoveBytes(t, plan.row, from + 1, to + 1);
}

// Which columns of the row need drawing, the first and the last of them, and from each column
// the next that does.
void markChanges(const RowPlanner& rp, RowPlan& plan) {
    const int base = (plan.row - 1) * ScreenColumns;
    for (int column = 0; column < ScreenColumns; ++column) {
        plan.changed[column] = needsDrawing(rp.f, rp.shown, base + column);
        if (plan.changed[column]) {
            if (plan.firstChange < 0) plan.firstChange = column;
            plan.lastChange = column;
        }
    }
    plan.nextChange[ScreenColumns] = -1;
    for (int column = ScreenColumns - 1; column >= 0; --column) {
        plan.nextChange[column] = plan.changed[column] ? column : plan.nextChange[column + 1];
    }
}

// By column and local pen: whether the pen writes the cell, and whether it erases it.
struct RowDrawers {
    std::vector<char> writable;
    std::vector<char> erasing;
};

// The text colours of the nearest glyphs on each side of every column: [0] on the left, [1] on
// the right, -1 for none.
std::array<std::array<int, ScreenColumns>, 2> besideColours(const Frame& f, int base) {
    std::array<std::array<int, ScreenColumns>, 2> beside{};
    const auto colourOf = [&f, base](int column, int colour) {
        const Cell& cell = f.screen.cells[base + column];
        return !isBlankGlyph(cell.character) || base + column == f.cursorIndex ? cell.attribute & 0x0F : colour;
    };
    for (int column = 0, colour = -1; column < ScreenColumns; ++column) {
        beside[0][column] = colour;
        colour = colourOf(column, colour);
    }
    for (int column = ScreenColumns - 1, colour = -1; column >= 0; --column) {
        beside[1][column] = colour;
        colour = colourOf(column, colour);
    }
    return beside;
}

// The plan's own pens (those that write or erase a cell of the row, among each cell's
// candidates), and which of them write or erase each column.
RowDrawers rowDrawers(const RowPlanner& rp, RowPlan& plan) {
    const int base = (plan.row - 1) * ScreenColumns;
    // By column, the pens of PlanPens that write it and those that erase it.
    std::array<std::vector<std::size_t>, ScreenColumns> writers;
    std::array<std::vector<std::size_t>, ScreenColumns> erasers;
    plan.local.assign(rp.pens.size(), -1);
    const std::array<std::array<int, ScreenColumns>, 2> beside = besideColours(rp.f, base);
    const int startColour = rp.pens.pens[0].penAttribute >= 0 ? rp.pens.pens[0].penAttribute & 0x0F : -1;
    std::vector<std::size_t> candidates;
    for (int column = 0; column < ScreenColumns; ++column) {
        candidatePens(rp, base + column, {beside[0][column], beside[1][column], startColour, 7}, candidates);
        for (const std::size_t pen : candidates) {
            const bool writes = canWrite(rp, base + column, plan.changed[column], pen);
            const bool erases = plan.changed[column] && canErase(rp, base + column, pen);
            if (writes) writers[column].push_back(pen);
            if (erases) erasers[column].push_back(pen);
            if ((writes || erases) && plan.local[pen] < 0) {
                plan.local[pen] = static_cast<int>(plan.pens.size());
                plan.pens.push_back(pen);
            }
        }
    }
    const std::size_t n = plan.pens.size();
    RowDrawers drawers{std::vector<char>(static_cast<std::size_t>(ScreenColumns) * n, 0),
                       std::vector<char>(static_cast<std::size_t>(ScreenColumns) * n, 0)};
    for (int column = 0; column < ScreenColumns; ++column) {
        for (const std::size_t pen : writers[column])
            drawers.writable[plan.at(column, static_cast<std::size_t>(plan.local[pen]))] = 1;
        for (const std::size_t pen : erasers[column])
            drawers.erasing[plan.at(column, static_cast<std::size_t>(plan.local[pen]))] = 1;
    }
    return drawers;
}

// The last column of the run of blanks from `column` on that look as it does; column - 1 where
// it holds a glyph.
int blankRunEnd(const Frame& f, int base, int column) {
    const Pen& look = penFor(f.terminal, f.screen.cells[base + column].attribute);
    int runEnd = column - 1;
    while (runEnd + 1 < ScreenColumns && isBlankGlyph(f.screen.cells[base + runEnd + 1].character) &&
           base + runEnd + 1 != f.cursorIndex &&
           sameBlankLook(penFor(f.terminal, f.screen.cells[base + runEnd + 1].attribute), look)) {
        ++runEnd;
    }
    return runEnd;
}

// The erases that could start at a changed column, each with the move to the next change after
// it: an erase leaves the cursor where it started. Only erases that end on a change, at the end of
// the run or at their shortest can be the cheapest.
void eraseOptions(const RenderTerminal& t, const RowPlan& plan, int column, int runEnd,
                  std::vector<EraseOption>& erases) {
    erases.clear();
    int movedTo = -1;
    std::size_t moveBytes = 0;
    for (int last = column + MinErasedRun - 1; plan.changed[column] && last <= runEnd; ++last) {
        const bool endsWell = plan.changed[last] || last == runEnd || last == column + MinErasedRun - 1;
        if (!endsWell) continue;
        const std::string* erase = eraseSequence(t, column, last);
        if (erase == nullptr) break;
        const int next = last + 1 <= ScreenColumns - 1 ? plan.nextChange[last + 1] : -1;
        if (next >= 0 && next != movedTo) {
            movedTo = next;
            moveBytes = moveAlong(t, plan, column, next);
        }
        erases.push_back(EraseOption{last, next, erase->size() + (next < 0 ? 0 : moveBytes)});
    }
}

// The cheapest way to finish the row by drawing a column in a local pen already set: write its
// glyph, repeat it over the cells after that show the same, or erase a run from it.
void planCell(const RowPlanner& rp, RowPlan& plan, const RowDrawers& drawers, int column, std::size_t pen,
              const std::vector<EraseOption>& erases) {
    const RenderTerminal& t = rp.f.terminal;
    const int base = (plan.row - 1) * ScreenColumns;
    const Cell& cell = rp.f.screen.cells[base + column];
    const std::size_t glyph = utf8Length(cp437ToUnicode(cell.character));
    const char32_t shows = cp437ToUnicode(cell.character);
    const std::size_t here = plan.at(column, pen);
    std::size_t& best = plan.finishSet[here];
    const auto take = [&](std::size_t bytes, Step how, int count) {
        if (bytes >= best) return;
        best = bytes;
        plan.step[here] = how;
        plan.stepCount[here] = static_cast<std::uint8_t>(count);
    };
    if (drawers.writable[here] != 0) {
        take(glyph + plan.finish[plan.at(column + 1, pen)], Step::Write, 0);
        for (int more = 1; !t.moves.repeats[1].empty() && column + more < ScreenColumns; ++more) {
            const int last = column + more;
            if (cp437ToUnicode(rp.f.screen.cells[base + last].character) != shows ||
                drawers.writable[plan.at(last, pen)] == 0)
                break;
            const std::size_t lost = last == t.columns - 2 && plan.lastChange > last ? lostMoveBytes(t, plan.row) : 0;
            take(glyph + t.moves.repeats[static_cast<std::size_t>(more)].size() + lost +
                     plan.finish[plan.at(last + 1, pen)],
                 Step::Repeat, more);
        }
    }
    if (drawers.erasing[here] == 0) return;
    for (const EraseOption& option : erases) {
        take(option.bytes + (option.next < 0 ? 0 : plan.finish[plan.at(option.next, pen)]), Step::Erase,
             option.last - column);
    }
}

// The cheapest way to finish the row from a column in each local pen: change to a pen that draws
// it and draw, or, where it needs no drawing, move on to the next change.
void planFinish(const RowPlanner& rp, RowPlan& plan, int column) {
    const std::size_t n = plan.pens.size();
    for (std::size_t pen = 0; pen < n; ++pen) {
        if (plan.finishSet[plan.at(column, pen)] < Unreachable) plan.settable[column].push_back(pen);
    }
    const std::size_t moved =
        plan.changed[column] ? Unreachable : moveAlong(rp.f.terminal, plan, column, plan.nextChange[column]);
    for (std::size_t pen = 0; pen < n; ++pen) {
        std::size_t& best = plan.finish[plan.at(column, pen)];
        if (!plan.changed[column]) best = moved + plan.finish[plan.at(plan.nextChange[column], pen)];
        for (const std::size_t to : plan.settable[column]) {
            best = std::min(best, rp.pens.bytes(plan.pens[pen], plan.pens[to]) + plan.finishSet[plan.at(column, to)]);
        }
    }
}

// One dynamic program over the row's columns and local pens, worked from the right: at each
// column a write, a repeat, an erase or a move on.
RowPlan planRow(const RowPlanner& rp, int row) {
    RowPlan plan;
    plan.row = row;
    markChanges(rp, plan);
    if (plan.firstChange < 0) return plan;
    const RowDrawers drawers = rowDrawers(rp, plan);
    const std::size_t n = plan.pens.size();
    const std::size_t states = static_cast<std::size_t>(ScreenColumns + 1) * n;
    plan.finish.assign(states, Unreachable);
    plan.finishSet.assign(states, Unreachable);
    plan.step.assign(states, Step::None);
    plan.stepCount.assign(states, 0);
    const int base = (row - 1) * ScreenColumns;
    std::vector<EraseOption> erases;
    for (int column = ScreenColumns; column >= 0; --column) {
        if (column > plan.lastChange) {
            for (std::size_t pen = 0; pen < n; ++pen) plan.finish[plan.at(column, pen)] = 0;
            continue;
        }
        eraseOptions(rp.f.terminal, plan, column, blankRunEnd(rp.f, base, column), erases);
        for (std::size_t pen = 0; pen < n; ++pen) planCell(rp, plan, drawers, column, pen, erases);
        planFinish(rp, plan, column);
    }
    return plan;
}

// What to do at a column with a pen (one of PlanPens): move on to the next change (pen
// `Unreachable`) or set the pen (a local one) and draw; and the bytes that finish the row so.
struct Choice {
    std::size_t bytes = Unreachable;
    std::size_t pen = Unreachable;
};

Choice choose(const RowPlanner& rp, RowPlan& plan, int column, std::size_t pen) {
    Choice choice;
    const int local = plan.local[pen];
    if (!plan.changed[column]) {
        const int next = plan.nextChange[column];
        const std::size_t moved = moveAlong(rp.f.terminal, plan, column, next);
        const std::size_t after = local >= 0 ? plan.finish[plan.at(next, static_cast<std::size_t>(local))]
                                             : choose(rp, plan, next, pen).bytes;
        choice.bytes = moved + after;
    }
    for (const std::size_t to : plan.settable[column]) {
        const std::size_t bytes = rp.pens.bytes(pen, plan.pens[to]) + plan.finishSet[plan.at(column, to)];
        if (bytes < choice.bytes) choice = Choice{bytes, to};
    }
    return choice;
}

std::size_t penIndex(const PlanPens& pens, const Pencil& pencil, bool atStart) {
    if (atStart || pencil.penAttribute < 0) return 0;
    const int index = pens.byAttribute[static_cast<std::size_t>(pencil.penAttribute)];
    return index < 0 ? 0 : static_cast<std::size_t>(index);
}

// Where the row is entered from the pencil: written on into, or moved to at its first change.
struct RowEntry {
    std::size_t bytes = Unreachable;
    int column = 0;  // 0-based
    bool moves = false;
};

RowEntry enterRow(const RowPlanner& rp, RowPlan& plan, const Pencil& pencil, std::size_t pen) {
    RowEntry entry;
    const int next = nextCellIndex(pencil, rp.f.terminal);
    if (next >= 0 && next / ScreenColumns + 1 == plan.row && next % ScreenColumns <= plan.firstChange) {
        // A cursor held at the margin only moves on with a glyph: no erase or move may come first.
        const int column = next % ScreenColumns;
        const Choice choice = choose(rp, plan, column, pen);
        const bool held = pencil.column > rp.f.terminal.columns;
        if (!held || (choice.pen != Unreachable && plan.step[plan.at(column, choice.pen)] != Step::Erase)) {
            entry.bytes = choice.bytes;
            entry.column = column;
        }
    }
    const std::size_t moved = cheapestMoveBytes(pencil, rp.f.terminal, plan.row, plan.firstChange + 1) +
                              choose(rp, plan, plan.firstChange, pen).bytes;
    if (moved < entry.bytes) entry = RowEntry{moved, plan.firstChange, true};
    return entry;
}

void moveTo(Drawing& d, const RenderTerminal& t, int row, int column) {
    Pencil& pencil = d.shown.pencil;
    d.out += cheapestMove(pencil, t, row, column);
    pencil.row = row;
    pencil.column = column;
}

// An erase of the row's columns from `column` to `last` in the pencil's pen; the shown cells
// follow it.
void drawErase(Drawing& d, const RenderTerminal& t, int base, int column, int last) {
    d.out += *eraseSequence(t, column, last);
    const Cell erased{' ', t.monochrome ? std::uint8_t{0x07} : static_cast<std::uint8_t>(d.shown.pencil.penAttribute)};
    for (int i = base + column; i <= base + last; ++i) {
        d.shown.cells[i] = erased;
        d.shown.known[i] = true;
    }
}

// A repeat of the glyph just written at `column` over the `count` cells after it. The cursor
// ends past them, or at the margin as the terminal keeps it there; returns the column after.
int drawRepeat(Drawing& d, const Frame& f, const RowPlan& plan, int column, int count) {
    const RenderTerminal& t = f.terminal;
    Pencil& pencil = d.shown.pencil;
    const int index = (plan.row - 1) * ScreenColumns + column;
    const auto attribute = static_cast<std::uint8_t>(pencil.penAttribute);
    // The glyph just went out as UTF-8, never through an alternate character set, so rep
    // repeats the very character the cell shows.
    d.out += t.moves.repeats[static_cast<std::size_t>(count)];
    for (int i = index + 1; i <= index + count; ++i) {
        d.shown.cells[i] = Cell{f.screen.cells[i].character, attribute};
        d.shown.known[i] = true;
    }
    const int next = column + count + 1;
    if (next == t.columns - 1) {
        pencil.column = -1;
        if (next <= plan.lastChange) moveTo(d, t, plan.row, next + 1);
    } else if (next == t.columns) {
        pencil.column = t.strings.eatsNewlineGlitch ? t.columns + 1 : -1;
        if (!t.strings.eatsNewlineGlitch) pencil.row = -1;
    } else {
        pencil.column = next + 1;
    }
    return next;
}

// Replays the plan's steps in order, from where the row is entered.
void drawRow(Drawing& d, const RowPlanner& rp, RowPlan& plan, RowEntry entry, bool atStart) {
    const Frame& f = rp.f;
    const RenderTerminal& t = f.terminal;
    Pencil& pencil = d.shown.pencil;
    const int base = (plan.row - 1) * ScreenColumns;
    if (entry.moves) moveTo(d, t, plan.row, entry.column + 1);
    int column = entry.column;
    std::size_t pen = penIndex(rp.pens, pencil, atStart);
    while (column <= plan.lastChange) {
        const Choice choice = choose(rp, plan, column, pen);
        if (choice.pen == Unreachable) {
            column = plan.nextChange[column];
            moveTo(d, t, plan.row, column + 1);
            continue;
        }
        pen = plan.pens[choice.pen];
        changePen(d.out, pencil, t, static_cast<std::uint8_t>(rp.pens.pens[pen].penAttribute));
        const Step step = plan.step[plan.at(column, choice.pen)];
        const int count = plan.stepCount[plan.at(column, choice.pen)];
        if (step == Step::Erase) {
            drawErase(d, t, base, column, column + count);
            if (column + count + 1 > plan.lastChange) break;
            column = plan.nextChange[column + count + 1];
            moveTo(d, t, plan.row, column + 1);
            continue;
        }
        const Cell& cell = f.screen.cells[base + column];
        const auto attribute = static_cast<std::uint8_t>(pencil.penAttribute);
        writeGlyph(d.out, pencil, t, cell.character, attribute);
        d.shown.cells[base + column] = Cell{cell.character, attribute};
        d.shown.known[base + column] = true;
        column = step == Step::Repeat ? drawRepeat(d, f, plan, column, count) : column + 1;
    }
}

// One step of a row's plan: at a column, in a pen (of PlanPens), the plan's step there.
struct PlannedStep {
    int row = 0;
    int column = 0;
    std::size_t pen = 0;
    Step step = Step::Write;
    int count = 0;
};

// The row's plan followed from its first change in the pen that suits it best.
std::vector<PlannedStep> followPlan(const RowPlanner& rp, RowPlan& plan) {
    std::vector<PlannedStep> steps;
    std::size_t pen = plan.pens[0];
    std::size_t best = Unreachable;
    for (const std::size_t local : plan.settable[static_cast<std::size_t>(plan.firstChange)]) {
        const std::size_t bytes = plan.finishSet[plan.at(plan.firstChange, local)];
        if (bytes < best) {
            best = bytes;
            pen = plan.pens[local];
        }
    }
    int column = plan.firstChange;
    bool first = true;
    while (column <= plan.lastChange) {
        std::size_t local = static_cast<std::size_t>(plan.local[pen]);
        if (!first) {
            const Choice choice = choose(rp, plan, column, pen);
            if (choice.pen == Unreachable) {
                column = plan.nextChange[column];
                continue;
            }
            local = choice.pen;
            pen = plan.pens[local];
        }
        first = false;
        const Step step = plan.step[plan.at(column, local)];
        const int count = plan.stepCount[plan.at(column, local)];
        steps.push_back(PlannedStep{plan.row, column, pen, step, count});
        if (step == Step::Erase) {
            if (column + count + 1 > plan.lastChange) break;
            column = plan.nextChange[column + count + 1];
        } else {
            column += step == Step::Repeat ? count + 1 : 1;
        }
    }
    return steps;
}

bool standsAt(const Pencil& pencil, const RenderTerminal& t, const PlannedStep& s) {
    const bool held = pencil.column > t.columns;
    return nextCellIndex(pencil, t) == (s.row - 1) * ScreenColumns + s.column && pencil.column > 0 &&
           !(held && s.step == Step::Erase);
}

std::size_t stepMoveBytes(const Pencil& pencil, const RenderTerminal& t, const PlannedStep& s) {
    return standsAt(pencil, t, s) ? 0 : cheapestMoveBytes(pencil, t, s.row, s.column + 1);
}

// Takes one planned step: moves there unless the cursor already stands there, sets the pen and
// writes, repeats or erases.
void takeStep(Drawing& d, const RowPlanner& rp, const PlannedStep& s) {
    const Frame& f = rp.f;
    const RenderTerminal& t = f.terminal;
    Pencil& pencil = d.shown.pencil;
    const int index = (s.row - 1) * ScreenColumns + s.column;
    if (!standsAt(pencil, t, s)) moveTo(d, t, s.row, s.column + 1);
    changePen(d.out, pencil, t, static_cast<std::uint8_t>(rp.pens.pens[s.pen].penAttribute));
    const auto attribute = static_cast<std::uint8_t>(pencil.penAttribute);
    if (s.step == Step::Erase) {
        d.out += *eraseSequence(t, s.column, s.column + s.count);
        const Cell erased{' ', t.monochrome ? std::uint8_t{0x07} : attribute};
        for (int i = index; i <= index + s.count; ++i) {
            d.shown.cells[i] = erased;
            d.shown.known[i] = true;
        }
        return;
    }
    const Cell& cell = f.screen.cells[index];
    writeGlyph(d.out, pencil, t, cell.character, attribute);
    d.shown.cells[index] = Cell{cell.character, attribute};
    d.shown.known[index] = true;
    if (s.step != Step::Repeat) return;
    // The glyph just went out as UTF-8, never through an alternate character set, so rep
    // repeats the very character the cell shows.
    d.out += t.moves.repeats[static_cast<std::size_t>(s.count)];
    for (int i = index + 1; i <= index + s.count; ++i) {
        d.shown.cells[i] = Cell{f.screen.cells[i].character, attribute};
        d.shown.known[i] = true;
    }
    const int next = s.column + s.count + 1;
    if (next == t.columns - 1) {
        // Terminals disagree on whether the next glyph wraps: a move comes first.
        pencil.column = -1;
    } else if (next == t.columns) {
        pencil.column = t.strings.eatsNewlineGlitch ? t.columns + 1 : -1;
        if (!t.strings.eatsNewlineGlitch) pencil.row = -1;
    } else {
        pencil.column = next + 1;
    }
}

// The rows' steps drawn pen by pen: all that one pen draws, in reading order or nearest first,
// then the pen that costs least to change to next.
void drawPenByPen(Drawing& d, const RowPlanner& rp, const std::vector<PlannedStep>& steps, bool nearestFirst) {
    std::vector<std::vector<std::size_t>> byPen(rp.pens.size());
    for (std::size_t i = 0; i < steps.size(); ++i) byPen[steps[i].pen].push_back(i);
    std::vector<std::size_t> pensLeft;
    for (std::size_t pen = 0; pen < byPen.size(); ++pen) {
        if (!byPen[pen].empty()) pensLeft.push_back(pen);
    }
    bool atStart = true;
    while (!pensLeft.empty()) {
        const std::size_t pen = penIndex(rp.pens, d.shown.pencil, atStart);
        atStart = false;
        std::size_t chosen = 0;
        for (std::size_t i = 1; i < pensLeft.size(); ++i) {
            if (rp.pens.bytes(pen, pensLeft[i]) < rp.pens.bytes(pen, pensLeft[chosen])) chosen = i;
        }
        std::vector<std::size_t>& group = byPen[pensLeft[chosen]];
        pensLeft.erase(pensLeft.begin() + static_cast<std::ptrdiff_t>(chosen));
        if (!nearestFirst) {
            for (const std::size_t i : group) takeStep(d, rp, steps[i]);
            continue;
        }
        // Within a pen, the nearest step next: steps that follow on need no move at all.
        while (!group.empty()) {
            std::size_t nearest = 0;
            std::size_t nearestBytes = Unreachable;
            for (std::size_t i = 0; i < group.size() && nearestBytes > 0; ++i) {
                const std::size_t bytes = stepMoveBytes(d.shown.pencil, rp.f.terminal, steps[group[i]]);
                if (bytes < nearestBytes) {
                    nearest = i;
                    nearestBytes = bytes;
                }
            }
            takeStep(d, rp, steps[group[nearest]]);
            group.erase(group.begin() + static_cast<std::ptrdiff_t>(nearest));
        }
    }
}

void drawRowsInPenOrder(Drawing& d, const Frame& f) {
    const ShownScreen shown = d.shown;
    const PlanPens pens = planPens(f, d.shown.pencil);
    const RowPlanner rp{f, shown, pens};
    std::vector<RowPlan> plans;
    for (int row = 1; row <= ScreenRows; ++row) {
        RowPlan plan = planRow(rp, row);
        if (plan.firstChange >= 0) plans.push_back(std::move(plan));
    }
    // What a row costs at best, in the pen that suits it: choosing by the bytes beyond that picks
    // the row that fits what the last one left.
    std::vector<std::size_t> least;
    for (const RowPlan& plan : plans) {
        std::size_t best = Unreachable;
        for (std::size_t pen = 0; pen < plan.pens.size(); ++pen) {
            best = std::min(best, plan.finish[plan.at(plan.firstChange, pen)]);
        }
        least.push_back(best);
    }
    std::vector<PlannedStep> steps;
    for (RowPlan& plan : plans) {
        const std::vector<PlannedStep> row = followPlan(rp, plan);
        steps.insert(steps.end(), row.begin(), row.end());
    }
    Drawing byPen = d;
    drawPenByPen(byPen, rp, steps, false);
    Drawing nearest = d;
    drawPenByPen(nearest, rp, steps, true);
    if (nearest.out.size() < byPen.out.size()) byPen = std::move(nearest);
    std::vector<bool> done(plans.size(), false);
    bool atStart = true;
    for (std::size_t drawn = 0; drawn < plans.size(); ++drawn) {
        const std::size_t pen = penIndex(pens, d.shown.pencil, atStart);
        std::size_t chosen = plans.size();
        RowEntry chosenEntry;
        std::size_t chosenExtra = Unreachable;
        for (std::size_t i = 0; i < plans.size(); ++i) {
            if (done[i]) continue;
            const RowEntry entry = enterRow(rp, plans[i], d.shown.pencil, pen);
            const std::size_t extra = entry.bytes - std::min(entry.bytes, least[i]);
            if (extra < chosenExtra) {
                chosen = i;
                chosenEntry = entry;
                chosenExtra = extra;
            }
        }
        done[chosen] = true;
        drawRow(d, rp, plans[chosen], chosenEntry, atStart);
        atStart = false;
    }
    if (byPen.out.size() < d.out.size()) d = std::move(byPen);
}

void drawChanges(Drawing& d, const Frame& f) {
    // Drawing out of reading order needs the user's lines gone; rep is where it was measured.
    if (d.shown.owned && !f.terminal.moves.repeats[1].empty()) {
        drawRowsInPenOrder(d, f);
    } else {
        drawInReadingOrder(d, f);
    }
    drawCursor(d, f);
}

// Clears the screen in the attribute's background (none: the terminal's default colours) and
// draws the model on it.
Drawing clearedDrawing(const Drawing& base, const Frame& f, std::optional<std::uint8_t> attribute) {
    const RenderTerminal& t = f.terminal;
    Drawing d = base;
    Pencil& pencil = d.shown.pencil;
    if (attribute) {
        changePen(d.out, pencil, t, *attribute);
    } else if (!t.monochrome || !pencil.pen.known || !erasable(t, pencil.pen)) {
        resetPen(d.out, pencil, t);
    }
    d.out += t.strings.clearScreen;
    // In colour the default background is none of the model's colours.
    if (attribute || t.monochrome) {
        d.shown.known.set();
        d.shown.cells.fill(Cell{' ', attribute ? *attribute : std::uint8_t{0x07}});
    } else {
        d.shown.known.reset();
    }
    pencil.row = 1;
    pencil.column = 1;
    d.shown.userRows = 0;
    d.shown.owned = true;
    drawChanges(d, f);
    return d;
}

// The pens worth clearing the screen in, the likeliest first: the two erasable blank looks of the
// model that a clear would make right most often, each in its commonest attribute (none: the
// terminal's default colours). A clear that must come takes the commonest looks; one the renderer
// may choose is tried only where the changed blanks it makes right outweigh the unchanged glyphs
// it would wipe. Colouring a clear needs the terminal to be the model's size, or the colour would
// spill beyond it.
struct BlankLook {
    int blanks = 0;
    int madeRight = 0;  // changed blanks the clear leaves right
    std::array<int, 256> attributes{};
};
struct ClearCount {
    std::array<BlankLook, 8> looks{};  // by background; monochrome clears to plain blanks only
    std::size_t wiped = 0;             // bytes of the clear and of the unchanged glyphs it wipes
};

ClearCount countForClear(const Frame& f, const ShownScreen& shown) {
    const RenderTerminal& t = f.terminal;
    ClearCount count;
    count.wiped = t.strings.clearScreen.size();
    for (int index = 0; index < CellCount; ++index) {
        const Cell& cell = f.screen.cells[index];
        const bool changed = needsDrawing(f, shown, index);
        const Pen& pen = penFor(t, cell.attribute);
        if (!isBlankGlyph(cell.character)) {
            if (!changed) count.wiped += utf8Length(cp437ToUnicode(cell.character));
        } else if (erasable(t, pen)) {
            BlankLook& look = count.looks[static_cast<std::size_t>(std::max(0, pen.background))];
            ++look.blanks;
            look.madeRight += changed ? 1 : 0;
            ++look.attributes[cell.attribute];
        }
    }
    return count;
}

std::vector<std::optional<std::uint8_t>> clearPens(const Frame& f, const ShownScreen& shown, bool mustClear) {
    const RenderTerminal& t = f.terminal;
    const bool coloured =
        !t.monochrome && t.strings.backColourErase && t.rows == ScreenRows && t.columns == ScreenColumns;
    if (!coloured && !t.monochrome)
        return mustClear ? std::vector<std::optional<std::uint8_t>>{std::nullopt}
                         : std::vector<std::optional<std::uint8_t>>{};
    const ClearCount count = countForClear(f, shown);
    std::vector<std::pair<int, std::optional<std::uint8_t>>> ranked;
    for (const BlankLook& look : count.looks) {
        const int worth = mustClear ? look.blanks : look.madeRight - static_cast<int>(count.wiped);
        if (look.blanks == 0 || worth <= 0) continue;
        const auto commonest = std::max_element(look.attributes.begin(), look.attributes.end());
        const auto attribute = static_cast<std::uint8_t>(commonest - look.attributes.begin());
        ranked.emplace_back(worth, t.monochrome ? std::nullopt : std::optional<std::uint8_t>(attribute));
    }
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::optional<std::uint8_t>> pens;
    // The planned drawing costs more time than the reading-order one: with rep only the likeliest
    // clear is tried.
    const std::size_t tried = t.moves.repeats[1].empty() ? 2 : 1;
    for (std::size_t i = 0; i < ranked.size() && i < tried; ++i) pens.push_back(ranked[i].second);
    if (pens.empty() && mustClear) pens.push_back(std::nullopt);
    return pens;
}

// Sends a scroll of the model's rows 1-24 as a real scroll, so the user's lines above the start
// row go up with the program's.
void scrollWithUserLines(Drawing& d, const RenderTerminal& t, int count) {
    ShownScreen& s = d.shown;
    if (t.strings.scrollRegion.empty() || t.strings.scrollForward.empty()) {
        s.known.reset();
        return;
    }
    resetPen(d.out, s.pencil, t);
    d.out += expandCapability(t.strings.scrollRegion, 0, ScrollRows - 1);
    d.out += expandCapability(t.strings.cursorAddress, ScrollRows - 1, 0);
    for (int i = 0; i < count; ++i) d.out += t.strings.scrollForward;
    d.out += expandCapability(t.strings.scrollRegion, 0, t.rows - 1);
    s.pencil.row = -1;
    s.pencil.column = -1;
    for (int row = 1; row <= ScrollRows; ++row) {
        for (int column = 1; column <= ScreenColumns; ++column) {
            const int to = cellIndex(row, column);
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

// Every glyph costs its bytes after a clear: a small change never gets past this.
std::size_t leastBytesAfterClear(const ScreenModel& screen, const RenderTerminal& terminal) {
    std::size_t least = terminal.strings.clearScreen.size();
    // A repeated glyph costs no more than the shortest rep after it.
    const std::size_t repeat = terminal.moves.repeats[1].empty() ? Unreachable : terminal.moves.repeats[1].size();
    std::size_t run = 0;
    // Each row of glyphs after the first is reached by a move of some bytes (at least three: an
    // escape sequence), and each pen but one is set at least once.
    std::bitset<ScreenRows> rows;
    std::bitset<256> attributes;
    for (std::size_t index = 0; index < screen.cells.size(); ++index) {
        const Cell& cell = screen.cells[index];
        if (isBlankGlyph(cell.character)) continue;
        rows.set(index / ScreenColumns);
        attributes.set(cell.attribute);
        const std::size_t glyph = utf8Length(cp437ToUnicode(cell.character));
        const bool repeats = index % ScreenColumns != 0 && screen.cells[index - 1].character == cell.character;
        run = repeats ? run + glyph : 0;
        if (!repeats || run <= repeat) least += glyph;
    }
    if (!terminal.moves.repeats[1].empty()) {
        constexpr std::size_t ShortestMove = 3;
        if (rows.count() > 1) least += (rows.count() - 1) * ShortestMove;
        std::size_t shortestPen = Unreachable;
        for (const std::string& colour : terminal.foregroundStrings) {
            if (!colour.empty()) shortestPen = std::min(shortestPen, colour.size());
        }
        if (shortestPen != Unreachable && attributes.count() > 1) least += (attributes.count() - 1) * shortestPen;
    }
    return least;
}

// Takes a drawing that starts with a clear where it is shorter than the best so far (or where
// there is none yet, as when the clear must come).
void tryClearing(std::optional<Drawing>& best, const Drawing& base, const Frame& f, bool mustClear) {
    const std::size_t leastAfterClear = leastBytesAfterClear(f.screen, f.terminal);
    const auto worthClearing = [&] { return !best || base.out.size() + leastAfterClear < best->out.size(); };
    if (!worthClearing()) return;
    for (const std::optional<std::uint8_t>& pen : clearPens(f, base.shown, mustClear)) {
        if (!worthClearing()) break;
        Drawing cleared = clearedDrawing(base, f, pen);
        if (!best || cleared.out.size() < best->out.size()) best = std::move(cleared);
    }
}

}  // namespace

void showCursor(std::string& out, ShownScreen& shown, const RenderTerminal& terminal, bool visible) {
    if (shown.cursorShown == (visible ? 1 : 0)) return;
    out += visible ? terminal.strings.cursorNormal : terminal.strings.cursorInvisible;
    shown.cursorShown = visible ? 1 : 0;
}

void clearWholeTerminal(std::string& out, ShownScreen& shown, const RenderTerminal& terminal) {
    resetPen(out, shown.pencil, terminal);
    out += terminal.strings.clearScreen;
    shown.known.reset();
    shown.pencil.row = -1;
    shown.pencil.column = -1;
    shown.userRows = 0;
    shown.owned = true;
}

Rendered renderScreen(const ShownScreen& shown, const ScreenModel& screen, const RenderTerminal& terminal) {
    const int cursorIndex = screen.cursorVisible ? cellIndex(std::clamp(screen.cursorRow, 1, ScreenRows),
                                                             std::clamp(screen.cursorColumn, 1, ScreenColumns))
                                                 : -1;
    const Frame f{screen, terminal, cursorIndex};
    Drawing base{std::string(), shown};
    base.shown.scrollCount = screen.scrollCount;
    if (!screen.cursorVisible) showCursor(base.out, base.shown, terminal, false);
    // The program's first clear clears the user's lines too; after it any clear is ours to choose.
    const bool mustClear = !shown.owned && screen.clearCount > 0;
    std::optional<Drawing> best;
    if (!mustClear) {
        if (!shown.owned && screen.scrollCount > shown.scrollCount) {
            const std::uint64_t scrolls = screen.scrollCount - shown.scrollCount;
            scrollWithUserLines(base, terminal, static_cast<int>(std::min<std::uint64_t>(scrolls, ScrollRows)));
        }
        best = base;
        drawChanges(*best, f);
    }
    if (mustClear || shown.owned) tryClearing(best, base, f, mustClear);
    return Rendered{std::move(best->out), best->shown};
}

}  // namespace console
