// The byte floor against the renderer: no stream goes below a floor, so the renderer's never may,
// on random changes to random screens and on every kind of terminal it draws for; and on a change
// whose cheapest stream is known, the floor reaches it.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "bench/render_bound.hpp"
#include "console/cp437.hpp"
#include "console/terminal/screen_renderer.hpp"
#include "console/terminal/terminal_output.hpp"
#include "console/terminal/terminfo.hpp"

namespace {

using console::ScreenModel;

// Screens like the programs': runs of one glyph or of blanks, a few colours, a box edge or two,
// and sometimes the cursor shown.
class ScreenMaker {
public:
    explicit ScreenMaker(unsigned seed) : random_(seed) {}

    ScreenModel fresh() {
        ScreenModel screen;
        for (console::Cell& cell : screen.cells) cell = {' ', 0x17};
        for (int row = 1; row <= console::ScreenRows; ++row) paintRow(screen, row);
        screen.clearCount = 1;
        return screen;
    }

    // The same screen with a few rows drawn again, a bar moved or a colour changed.
    ScreenModel changed(ScreenModel screen) {
        const int rows = pick(1, 6);
        for (int i = 0; i < rows; ++i) paintRow(screen, pick(1, console::ScreenRows));
        screen.cursorVisible = pick(0, 3) == 0;
        screen.cursorRow = pick(1, console::ScreenRows);
        screen.cursorColumn = pick(1, console::ScreenColumns);
        return screen;
    }

private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    void paintRow(ScreenModel& screen, int row) {
        static constexpr std::uint8_t Glyphs[] = {' ', ' ', ' ', 'a', 'e', 0xCD, 0xDB, 0xB3, 0};
        static constexpr std::uint8_t Attributes[] = {0x17, 0x1F, 0x70, 0x4E, 0x07, 0x9F, 0x1C};
        for (int column = 1; column <= console::ScreenColumns;) {
            const int length = pick(1, 12);
            const std::uint8_t glyph = Glyphs[pick(0, std::size(Glyphs) - 1)];
            const std::uint8_t attribute = Attributes[pick(0, std::size(Attributes) - 1)];
            const bool mixed = pick(0, 2) == 0;  // text rather than one glyph repeated
            for (int i = 0; i < length && column <= console::ScreenColumns; ++i, ++column) {
                screen.at(row, column) = {mixed ? Glyphs[pick(0, std::size(Glyphs) - 1)] : glyph, attribute};
            }
        }
    }

    std::mt19937 random_;
};

struct TerminalCase {
    const char* name;
    bool noColour;
};

class FloorOnTerminal : public testing::TestWithParam<TerminalCase> {};

TEST_P(FloorOnTerminal, RendererNeverSendsFewerBytesThanTheFloor) {
    const console::RenderTerminal terminal =
        console::makeRenderTerminal(console::loadTerminalStrings(GetParam().name, STDOUT_FILENO), GetParam().noColour);
    const bench::FloorTerminal floor = bench::makeFloorTerminal(terminal);
    ScreenMaker maker(20261231);
    console::ShownScreen shown;
    shown.owned = true;
    ScreenModel screen = maker.fresh();
    for (int change = 0; change < 30; ++change) {
        const ScreenModel next = change % 10 == 0 ? maker.fresh() : maker.changed(screen);
        const console::Rendered rendered = console::renderScreen(shown, next, terminal);
        EXPECT_LE(bench::floorBytes(floor, shown, next), rendered.bytes.size()) << "change " << change;
        shown = rendered.shown;
        screen = next;
    }
}

INSTANTIATE_TEST_SUITE_P(Terminals, FloorOnTerminal,
                         testing::Values(TerminalCase{"xterm-256color", false}, TerminalCase{"tmux-256color", false},
                                         TerminalCase{"linux", false}, TerminalCase{"xterm-256color", true}),
                         [](const testing::TestParamInfo<TerminalCase>& param) {
                             std::string name = param.param.name;
                             for (char& c : name) c = c == '-' ? '_' : c;
                             return name + (param.param.noColour ? "_no_colour" : "");
                         });

// A highlight bar moving down two rows of answers on blue. On xterm-256color no stream can do
// better than: to the old row (8 bytes), its text and an erase to the end of the line (6 + 3), to
// the new row (8), the bar's two colours (5 + 5), its text and an erase of the bar's rest (6 + 5):
// 46 bytes.
TEST(Floor, ReachesTheCheapestStreamOfABarMove) {
    const console::RenderTerminal terminal =
        console::makeRenderTerminal(console::loadTerminalStrings("xterm-256color", STDOUT_FILENO), false);
    ScreenModel before;
    for (console::Cell& cell : before.cells) cell = {' ', 0x1F};
    const auto write = [](ScreenModel& screen, int row, const std::string& text, std::uint8_t attribute) {
        for (int column = 25; column < 55; ++column) {
            const std::size_t at = static_cast<std::size_t>(column - 25);
            screen.at(row, column) = {static_cast<std::uint8_t>(at < text.size() ? text[at] : ' '), attribute};
        }
    };
    // A question above the answers, which a clear would have to draw again.
    const std::string question = "Who took up the mantle that fell from Elijah?";
    for (std::size_t at = 0; at < question.size(); ++at) {
        before.at(6, 15 + static_cast<int>(at)) = {static_cast<std::uint8_t>(question[at]), 0x1F};
    }
    write(before, 10, "Gehazi", 0x70);
    write(before, 12, "Elisha", 0x1F);
    ScreenModel after = before;
    write(after, 10, "Gehazi", 0x1F);
    write(after, 12, "Elisha", 0x70);
    console::ShownScreen unknown;
    unknown.owned = true;
    console::ShownScreen shown = console::renderScreen(unknown, before, terminal).shown;
    // Where the menu's last line left the cursor, in the menu's own colours.
    shown.pencil.row = 16;
    shown.pencil.column = 68;
    shown.pencil.pen = console::penFor(terminal, 0x1F);
    shown.pencil.penAttribute = 0x1F;
    const std::size_t bytes = console::renderScreen(shown, after, terminal).bytes.size();
    EXPECT_EQ(bench::floorBytes(bench::makeFloorTerminal(terminal), shown, after), 46U);
    EXPECT_EQ(bytes, 46U);
}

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
    static constexpr std::size_t StateCount = 4096 * Places * Pens * Lasts;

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

TEST(Floor, NeverAboveTheCheapestStreamOfASmallChange) {
    const console::RenderTerminal terminal =
        console::makeRenderTerminal(console::loadTerminalStrings("xterm-256color", STDOUT_FILENO), false);
    const bench::FloorTerminal floor = bench::makeFloorTerminal(terminal);
    WindowSearch search(terminal);
    std::mt19937 random(1231);
    const auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const auto anyCell = [&pick]() {
        const std::uint8_t character = WindowSearch::GlyphCodes[pick(0, 2)];
        return console::Cell{character, WindowSearch::Attributes[pick(0, 2)]};
    };
    for (int change = 0; change < 30; ++change) {
        console::ShownScreen shown;
        shown.owned = true;
        shown.known.set();
        for (console::Cell& cell : shown.cells) cell = {' ', 0x07};
        ScreenModel next;
        for (console::Cell& cell : next.cells) cell = {' ', 0x07};
        for (int place = 0; place < WindowSearch::Width; ++place) {
            shown.cells[WindowSearch::cellIndex(place)] = anyCell();
            next.cells[WindowSearch::cellIndex(place)] = anyCell();
        }
        next.cursorVisible = false;
        shown.cursorShown = 0;
        const std::uint8_t startAttribute = WindowSearch::Attributes[pick(0, 2)];
        shown.pencil.pen = console::penFor(terminal, startAttribute);
        shown.pencil.penAttribute = startAttribute;
        const bool inRow = pick(0, 1) == 0;
        shown.pencil.row = inRow ? WindowSearch::Row : WindowSearch::Row + 3;
        shown.pencil.column = inRow ? WindowSearch::FirstColumn + pick(0, WindowSearch::Width) : 10;
        const std::size_t lowest = search.cheapest(shown, next);
        const std::size_t floorBytes = bench::floorBytes(floor, shown, next);
        ASSERT_LT(lowest, WindowSearch::MaxBytes) << "change " << change;
        EXPECT_LE(floorBytes, lowest) << "change " << change;
    }
}

}  // namespace
