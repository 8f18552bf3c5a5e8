/*
 * Takes the run from a cleared screen through title, settings and question files to the menu,
 * which hands over to the chosen option. One Quiz object, local to runQuiz, is passed by reference
 * to the screens and captured by the error and Esc handlers. The command tail must be read before
 * showTitle, which uses the colours and the sound flag set from it.
 */
#include "quiz/shell/startup.hpp"

#include <string>

#include "console/console.hpp"
#include "quiz/bank/category_files.hpp"
#include "quiz/core/locations.hpp"
#include "quiz/core/screen_frame.hpp"
#include "quiz/play/game_play.hpp"
#include "quiz/print/print_quiz.hpp"
#include "quiz/print/settings_file.hpp"
#include "quiz/shell/error_handler.hpp"
#include "quiz/shell/title.hpp"

namespace quiz {

void showGameMenu(Quiz& quiz) {
    console::Console& con = quiz.con;
    const ColourScheme& colours = quiz.game.colours;
    drawScreenFrame(quiz);
    con.color(colours.textColour, colours.backgroundColour);
    con.discardKeys(10);
    con.printAt(7, 8, "Please select game option.  In the manual mode, the player selects");
    con.printAt(8, 8, "the category and difficulty of the question. In the automatic mode,");
    con.printAt(9, 8, "the computer selects these.");

    con.color(colours.highlightColour, colours.backgroundColour);
    // The corners stand in columns 21 and 59 with 37 bars in columns 22 to 58 between them; the
    // side bars below must keep to the same two columns.
    con.printAt(14, 21, "\xC9" + std::string(37, '\xCD') + "\xBB");
    for (int row = 15; row <= 19; ++row) {
        con.printAt(row, 21, "\xBA");
        con.printAt(row, 59, "\xBA");
    }
    con.printAt(20, 21, "\xC8" + std::string(37, '\xCD') + "\xBC");

    con.color(colours.textColour, colours.backgroundColour);
    con.printAt(16, 31, "1) Manual");
    con.printAt(17, 31, "2) Automatic");
    con.printAt(18, 31, "3) Print quiz(zes)");

    std::string key;
    for (;;) {
        key = con.waitKey();
        if (key == "1" || key == "2" || key == "3") break;
        con.locate(23, 31);
        con.beep();
        con.print("Please type 1,2 or 3.");
    }
    // '2' - '0' is 2, so the GameMode values must follow the menu's numbering. The loop above lets
    // only 1, 2 and 3 through.
    quiz.game.gameMode = static_cast<GameMode>(key[0] - '0');
    if (quiz.game.gameMode == GameMode::PrintQuiz) runPrintQuiz(quiz);
    setUpPlayers(quiz);
}

void runQuiz(console::Console& con, GameWatcher* watcher) {
    Quiz quiz{con, GameState{}, watcher, GameNews{}};
    con.setTextMode();
    // Background music for the whole run: tunes never hold up the screens.
    con.play("MB");
    con.clear();

    const std::string& tail = con.commandTail();
    // The letters are looked for as capitals at any position: a tail of "CS" gives both monochrome
    // colours and sound.
    quiz.game.colours = tail.find('C') != std::string::npos ? MonochromeSet : ColourSet;
    quiz.game.soundOn = tail.find('S') != std::string::npos;

    showTitle(quiz);
    con.onError([&quiz] { quizErrorHandler(quiz); });
    // Esc opens the quit box for the rest of the run.
    console::TrapBinding escBinding;

    con.step(Location::StartUp, [&] {
        con.seedFromClock();
        con.step(Location::SettingsRead, [&] { readSettingsFile(quiz); });

        con.color(PlainColour, PlainBackground);
        con.printAt(24, 27, "Press any key to continue.");
        con.waitKey();

        con.defineKey(EscTrap, 0, console::ScanCode::Esc);
        // The binding is kept outside the step, so it lasts beyond this lambda. Being declared
        // after quiz, it is destroyed before the object its handler refers to.
        escBinding = con.onKey(EscTrap, [&quiz] { confirmQuit(quiz); });
        con.keyOn(EscTrap);

        bool filesOk = false;
        con.step(Location::CategoryFiles, [&] { filesOk = openCategoryFiles(quiz); });
        if (!filesOk) showMissingFilesScreen(quiz);
        con.step(Location::Menu, [&] { showGameMenu(quiz); });
    });
}

}  // namespace quiz
