#include <algorithm>
#include <array>
#include <string>

#include "console/console.hpp"
#include "quiz/core/locations.hpp"
#include "quiz/core/screen_frame.hpp"
#include "quiz/play/game_play.hpp"

namespace quiz {
namespace {

constexpr std::size_t NameLength = 14;

int askPlayerCount(Quiz& quiz) {
    console::Console& con = quiz.con;
    drawScreenFrame(quiz);
    con.color(quiz.game.colours.textColour, quiz.game.colours.backgroundColour);
    con.locate(12, 23);
    con.printLine("How many players are there (1-3)?");
    for (;;) {
        const std::string key = con.waitKey();
        if (key == "1" || key == "2" || key == "3") return key[0] - '0';
        con.locate(13, 28);
        con.print("Please press 1,2, or 3.");
        con.beep();
    }
}

// A name may be anything but empty, blanks included. It is kept (cut to its 14 characters) before
// an Esc typed during the entry is acted on, so a quit confirmed there still shows it.
void askName(console::Console& con, std::string_view prompt, std::string& name) {
    for (;;) {
        con.locate(12, 4);
        std::string typed = con.lineInput(prompt);
        if (!typed.empty()) {
            if (typed.size() > NameLength) typed.resize(NameLength);
            name = typed;
            con.checkPoint();
            return;
        }
        con.checkPoint();
        con.beep();
    }
}

void clearNamePrompt(console::Console& con) {
    con.locate(12, 4);
    con.print(std::string(73, ' '));
}

void typeNames(Quiz& quiz) {
    console::Console& con = quiz.con;
    GameState& game = quiz.game;
    drawScreenFrame(quiz);
    con.color(game.colours.textColour, game.colours.backgroundColour);
    askName(con, "Player one - enter your first name: ", game.playerName[0]);
    if (game.playerCount >= 2) {
        clearNamePrompt(con);
        askName(con, "Player two - enter your first name? ", game.playerName[1]);
    }
    if (game.playerCount == 3) {
        clearNamePrompt(con);
        askName(con, "Player three - enter your first name? ", game.playerName[2]);
    }
}

}  // namespace

void setUpPlayers(Quiz& quiz) {
    console::Console& con = quiz.con;
    GameState& game = quiz.game;
    game.playerCount = static_cast<std::int16_t>(askPlayerCount(quiz));

    // A class's players join from their devices and bring their names; without a device for
    // every player the names are typed as always.
    std::array<std::string, 3> joined{};
    if (quiz.watcher != nullptr) joined = quiz.watcher->joinScreen(quiz);
    const auto count = static_cast<std::size_t>(game.playerCount);
    if (std::all_of(joined.begin(), joined.begin() + static_cast<std::ptrdiff_t>(count),
                    [](const std::string& name) { return !name.empty(); })) {
        for (std::size_t i = 0; i < count; ++i) game.playerName[i] = joined[i].substr(0, NameLength);
    } else {
        publishNews(quiz, newsOfGame(quiz, GameWait::Nothing));
        typeNames(quiz);
    }
    game.currentPlayerName = game.playerName[0];

    // The whole game is one step: a run-time error in it is reported at the game's location.
    con.step(Location::Game, [&] {
        if (game.gameMode == GameMode::Automatic) runAutomaticGame(quiz);
        runManualGame(quiz);
    });
    // Both games end the program themselves; this is not reached.
    con.endProgram();
}

}  // namespace quiz
