#include "bench/cheapest_stream.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <vector>

#include "console/cp437.hpp"
#include "console/terminal/terminal_output.hpp"

namespace bench {
namespace {

using console::ScreenModel;

// The cheapest stream for a change inside a few cells of one row, found by trying them all: glyphs
// written, repeated and erased in the change's colours, moves among the cells and just past them,
// and changes of pen, each priced by the terminal's own strings. Every stream it tries could be
// sent to a terminal, so no floor may lie above what it finds.
class WindowSearch {
public:
    static constexpr int Width = 4;
    static constexpr int Row = 5;
    static constexpr int FirstColumn = 30;  // 1-based
    static constexpr std::uint8_t Attributes[] = {0x07, 0x1F, 0x17};
    static constexpr std::uint8_t GlyphCodes[] = {' ', 'a', 0xC4};
    static constexpr std::size_t MaxBytes = 400;  // none found

    explicit WindowSearch(const console::RenderTerminal& terminal) : terminal_(terminal) {
        for (int from = 0; from < Pens; ++from) {
            console::Pencil pencil;
            pencil.pen = console::penFor(terminal_, Attributes[from]);
            pencil.penAttribute = Attributes[from];
            for (int to = 0; to < Pens; ++to) {
                penChange_[from][to] = console::penChangeBytes(pencil, terminal_, Attributes[to]);
            }
        }
    }

    static std::size_t cellIndex(int place) {
        return static_cast<std::size_t>((Row - 1) * console::ScreenColumns + FirstColumn - 1 + place);
    }

    // shown and next differ only inside the window; the cursor starts where shown has it, in one
    // of the window's pens.
    [[nodiscard]] std::size_t cheapest(const console::ShownScreen& shown, const ScreenModel& next) {
        const console::Pencil& start = shown.pencil;
        const bool inWindow = start.row == Row && start.column >= FirstColumn && start.column <= FirstColumn + Width;
        for (int from = 0; from < Places; ++from) {
            console::Pencil pencil = start;
            if (from != Start) {
                pencil.row = Row;
                pencil.column = FirstColumn + from;
            }
            for (int to = 0; to <= Width; ++to) {
                move_[from][to] = console::cheapestMoveBytes(pencil, terminal_, Row, FirstColumn + to);
            }
        }
        int cells = 0;
        int goal = 0;
        for (int place = Width - 1; place >= 0; --place) {
            cells = cells * Looks + lookOf(shown.cells[cellIndex(place)]);
            goal = goal * Looks + lookOf(next.cells[cellIndex(place)]);
        }
        // Dial's algorithm: the bytes so far are small whole numbers.
        best_.assign(StateCount, std::numeric_limits<std::uint16_t>::max());
        byBytes_.assign(MaxBytes, {});
        reach(encode(cells, inWindow ? start.column - FirstColumn : Start, indexOf(start.penAttribute), 0), 0);
        for (std::size_t bytes = 0; bytes < MaxBytes; ++bytes) {
            for (std::size_t i = 0; i < byBytes_[bytes].size(); ++i) {
                const int state = byBytes_[bytes][i];
                if (best_[static_cast<std::size_t>(state)] != bytes) continue;
                if (state / (Lasts * Pens * Places) == goal) return bytes;
                stepFrom(state, bytes);
            }
        }
        return MaxBytes;
    }

private:
    static constexpr int Pens = 3;
    static constexpr int Glyphs = 3;
    static constexpr int Lasts = Glyphs + 1;  // none yet, or one of the glyphs
    static constexpr int Places = Width + 2;  // the cells, just past them, and where the cursor started
    static constexpr int Start = Width + 1;
    static constexpr int Looks = 8;  // blanks on black or blue; either glyph in each pen
    // What the cells may show, together.
    static constexpr std::size_t Contents = [] {
        std::size_t contents = 1;
        for (int i = 0; i < Width; ++i) contents *= Looks;
        return contents;
    }();
    static constexpr std::size_t StateCount = Contents * Places * Pens * Lasts;

    // Every step a stream may take next: a change of pen, a move, and on a cell of the window a
    // glyph, a repeat of the last one or an erase.
    void stepFrom(int state, std::size_t bytes) {
        const int last = state % Lasts;
        const int pen = state / Lasts % Pens;
        const int place = state / (Lasts * Pens) % Places;
        const int now = state / (Lasts * Pens * Places);
        for (int to = 0; to < Pens; ++to) {
            if (to != pen) reach(encode(now, place, to, last), bytes + penChange_[pen][to]);
        }
        for (int to = 0; to <= Width; ++to) {
            if (to != place) reach(encode(now, to, pen, 0), bytes + move_[place][to]);
        }
        if (place >= Width) return;
        for (int glyph = 0; glyph < Glyphs; ++glyph) {
            const std::uint8_t character = GlyphCodes[glyph];
            reach(encode(with(now, place, 1, lookOf({character, Attributes[pen]})), place + 1, pen, glyph + 1),
                  bytes + console::utf8Length(console::cp437ToUnicode(character)));
        }
        const bool erases = console::erasable(terminal_, console::penFor(terminal_, Attributes[pen]));
        for (int count = 1; place + count <= Width; ++count) {
            const std::string& repeat = terminal_.moves.repeats[static_cast<std::size_t>(count)];
            if (last != 0 && !repeat.empty()) {
                const int look = lookOf({GlyphCodes[last - 1], Attributes[pen]});
                reach(encode(with(now, place, count, look), place + count, pen, last), bytes + repeat.size());
            }
            const std::string& erase = terminal_.moves.erases[static_cast<std::size_t>(count)];
            if (erases && !erase.empty()) {
                reach(encode(with(now, place, count, lookOf({' ', Attributes[pen]})), place, pen, last),
                      bytes + erase.size());
            }
        }
    }

    void reach(int state, std::size_t bytes) {
        if (bytes < MaxBytes && bytes < best_[static_cast<std::size_t>(state)]) {
            best_[static_cast<std::size_t>(state)] = static_cast<std::uint16_t>(bytes);
            byBytes_[bytes].push_back(state);
        }
    }

    static int indexOf(int attribute) {
        return static_cast<int>(std::find(std::begin(Attributes), std::end(Attributes), attribute) -
                                std::begin(Attributes));
    }
    static int lookOf(const console::Cell& cell) {
        const bool blue = (cell.attribute & 0xF0) == 0x10;
        if (console::isBlankGlyph(cell.character)) return blue ? 1 : 0;
        return 2 + (cell.character == 'a' ? 0 : 3) + indexOf(cell.attribute);
    }
    // The cells with `count` of them from `place` on showing `look`.
    static int with(int cells, int place, int count, int look) {
        int power = 1;
        for (int i = 0; i < place; ++i) power *= Looks;
        for (int i = 0; i < count; ++i, power *= Looks) cells += (look - cells / power % Looks) * power;
        return cells;
    }
    static int encode(int cells, int place, int pen, int last) {
        return ((cells * Places + place) * Pens + pen) * Lasts + last;
    }

    const console::RenderTerminal& terminal_;
    std::array<std::array<std::size_t, Pens>, Pens> penChange_{};
    std::array<std::array<std::size_t, Width + 1>, Places> move_{};
    std::vector<std::uint16_t> best_;
    std::vector<std::vector<int>> byBytes_;
};

}  // namespace

SmallChange randomSmallChange(const console::RenderTerminal& terminal, std::mt19937& random) {
    const auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    SmallChange change;
    change.shown.owned = true;
    change.shown.known.set();
    change.shown.cells.fill({' ', 0x07});
    change.next.cells.fill({' ', 0x07});
    for (int place = 0; place < WindowSearch::Width; ++place) {
        for (console::Cell* cell : {&change.shown.cells[WindowSearch::cellIndex(place)],
                                    &change.next.cells[WindowSearch::cellIndex(place)]}) {
            *cell = {WindowSearch::GlyphCodes[pick(0, 2)], WindowSearch::Attributes[pick(0, 2)]};
        }
    }
    change.next.cursorVisible = false;
    change.shown.cursorShown = 0;
    const std::uint8_t startAttribute = WindowSearch::Attributes[pick(0, 2)];
    console::Pencil& pencil = change.shown.pencil;
    pencil.pen = console::penFor(terminal, startAttribute);
    pencil.penAttribute = startAttribute;
    const bool inRow = pick(0, 1) == 0;
    pencil.row = inRow ? WindowSearch::Row : WindowSearch::Row + 3;
    pencil.column = inRow ? WindowSearch::FirstColumn + pick(0, WindowSearch::Width) : 10;
    return change;
}

std::optional<std::size_t> cheapestStreamBytes(const console::RenderTerminal& terminal, const SmallChange& change) {
    WindowSearch search(terminal);
    const std::size_t bytes = search.cheapest(change.shown, change.next);
    if (bytes == WindowSearch::MaxBytes) return std::nullopt;
    return bytes;
}

}  // namespace bench
