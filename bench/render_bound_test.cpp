// The byte floor against the renderer: no stream goes below a floor, so the renderer's never may,
// on random changes to random screens and on every kind of terminal it draws for; on a change whose
// cheapest stream is worked out by hand, the floor reaches it; and on small changes it stays at or
// under the cheapest stream a search of every one finds.
#include <unistd.h>

#include <optional>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "bench/cheapest_stream.hpp"
#include "bench/render_bound.hpp"
#include "console/terminal/screen_renderer.hpp"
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

// On changes small enough to try every stream on, the cheapest is known: no floor may lie above it.
TEST(Floor, NeverAboveTheCheapestStreamOfASmallChange) {
    const console::RenderTerminal terminal =
        console::makeRenderTerminal(console::loadTerminalStrings("xterm-256color", STDOUT_FILENO), false);
    const bench::FloorTerminal floor = bench::makeFloorTerminal(terminal);
    std::mt19937 random(1231);
    for (int i = 0; i < 30; ++i) {
        const bench::SmallChange change = bench::randomSmallChange(terminal, random);
        const std::optional<std::size_t> cheapest = bench::cheapestStreamBytes(terminal, change);
        ASSERT_TRUE(cheapest.has_value()) << "change " << i;
        EXPECT_LE(bench::floorBytes(floor, change.shown, change.next), *cheapest) << "change " << i;
    }
}

}  // namespace
