#include <array>
#include <string>
#include <utility>

#include "console/console.hpp"
#include "quiz/play/game_play.hpp"

namespace quiz {
namespace {

constexpr int BoxTop = 6;
constexpr int BoxLeft = 5;
constexpr int BoxRows = 5;
constexpr int BoxColumns = 18;

struct SavedCell {
    std::uint8_t character = ' ';
    std::uint8_t attribute = 0;
};
using SavedCells = std::array<SavedCell, static_cast<std::size_t>(BoxRows) * BoxColumns>;

SavedCells saveCells(const console::Console& con) {
    SavedCells saved{};
    std::size_t i = 0;
    for (int row = BoxTop; row < BoxTop + BoxRows; ++row) {
        for (int column = BoxLeft; column < BoxLeft + BoxColumns; ++column) {
            saved[i++] = SavedCell{con.charAt(row, column), con.attrAt(row, column)};
        }
    }
    return saved;
}

// Only the foreground comes back: every cell gets the scheme's background, and blinking stops.
void restoreCells(console::Console& con, const SavedCells& saved, int background) {
    std::size_t i = 0;
    for (int row = BoxTop; row < BoxTop + BoxRows; ++row) {
        for (int column = BoxLeft; column < BoxLeft + BoxColumns; ++column) {
            const SavedCell& cell = saved[i++];
            con.color(cell.attribute % 16, background);
            con.locate(row, column);
            con.print(std::string(1, static_cast<char>(cell.character)));
        }
    }
}

}  // namespace

void confirmQuit(Quiz& quiz) {
    console::Console& con = quiz.con;
    const ColourScheme& colours = quiz.game.colours;
    con.keyOff(EscTrap);
    // The devices wait while the box is open, and go on with what they had once it closes.
    GameNews before = quiz.news;
    publishNews(quiz, newsOfGame(quiz, GameWait::QuitBox));
    con.discardKeys(10);
    const SavedCells saved = saveCells(con);

    con.color(colours.highlightColour, FrameColour);
    const std::string bar(16, '\xCD');
    con.printAt(BoxTop, BoxLeft, "\xC9" + bar + "\xBB");
    for (int row = BoxTop + 1; row <= BoxTop + 3; ++row)
        con.printAt(row, BoxLeft, "\xBA" + std::string(16, ' ') + "\xBA");
    con.printAt(BoxTop + 4, BoxLeft, "\xC8" + bar + "\xBC");
    con.printAt(8, 7, "QUIT (y or n)?");

    const std::string key = con.waitKey();
    // The Esc trap stays off for good: Esc on the end screen is an ordinary key.
    if (key == "y" || key == "Y") endGame(quiz);

    restoreCells(con, saved, colours.backgroundColour);
    con.color(colours.textColour, colours.backgroundColour);
    publishNews(quiz, std::move(before));
    con.keyOn(EscTrap);
}

}  // namespace quiz
