#include "console/terminal/screen_renderer.hpp"

#include <algorithm>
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

std::size_t utf8Length(char32_t ch) { return ch < 0x80 ? 1 : ch < 0x800 ? 2 : ch < 0x10000 ? 3 : 4; }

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
std::optional<std::string> eraseSequence(const RenderTerminal& t, int first, int last) {
    const bool lineEnd = last % ScreenColumns == ScreenColumns - 1 && t.columns == ScreenColumns;
    if (lineEnd && !t.strings.clearToLineEnd.empty()) return t.strings.clearToLineEnd;
    if (t.strings.eraseCharacters.empty()) return std::nullopt;
    return expandCapability(t.strings.eraseCharacters, last - first + 1);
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
    const std::optional<std::string> erase = eraseSequence(f.terminal, first, last);
    std::size_t changed = 0;
    for (int index = first; index <= last; ++index) changed += needsDrawing(f, d.shown, index) ? 1 : 0;
    if (!erase || changed <= erase->size()) {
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

void drawChanges(Drawing& d, const Frame& f) {
    for (int index = 0; index < CellCount; ++index) {
        if (!needsDrawing(f, d.shown, index)) continue;
        const int runEnd = holdsUserLine(d.shown, index) ? -1 : erasableRunEnd(f, index);
        if (runEnd - index + 1 >= MinErasedRun) {
            index = eraseOrWriteRun(d, f, index, runEnd);
        } else {
            drawCell(d, f, index);
        }
    }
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
    for (std::size_t i = 0; i < ranked.size() && i < 2; ++i) pens.push_back(ranked[i].second);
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
    for (const Cell& cell : screen.cells) {
        if (!isBlankGlyph(cell.character)) least += utf8Length(cp437ToUnicode(cell.character));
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
