/*
 * Ends a game: switches off the board's traps, clears the screen, publishes the closing news, then
 * shows one of two end screens and ends the program. An automatic game gets the results summary,
 * any other mode the ruled scoreboard. Both screens read the scores in the shared Quiz without
 * changing them, wait for a key and leave a cleared screen in the plain colours.
 */
#include <algorithm>
#include <string>

#include "console/console.hpp"
#include "quiz/core/screen_frame.hpp"
#include "quiz/play/game_play.hpp"
#include "quiz/play/play_rules.hpp"

namespace quiz {
namespace {

// One ruled line of the scoreboard, from its four fill characters and three joints.
std::string tableLine(char left, char joint, char right, char fill) {
    // The pieces add up to 78 characters, so a line printed at column 2 ends at column 79, between
    // the frame's edges at 1 and 80. Changing a width here also means changing HeadingLine and the
    // columns used by showScoreboard.
    std::string line(1, left);
    line += std::string(15, fill) + joint + std::string(5, fill) + joint + std::string(8, fill) + joint;
    line += std::string(45, fill) + right;
    return line;
}

const std::string TopLine = tableLine('\xDA', '\xC2', '\xBF', '\xC4');
const std::string SeparatorLine = tableLine('\xC3', '\xC5', '\xB4', '\xC4');
const std::string DataLine = tableLine('\xB3', '\xB3', '\xB3', ' ');
const std::string BottomLine = tableLine('\xC0', '\xC1', '\xD9', '\xC4');
const std::string HeadingLine =
    "\xB3    PLAYER     \xB3  %  \xB3 POINTS \xB3         QUESTIONS ANSWERED CORRECTLY        \xB3";

void showScoreboard(Quiz& quiz) {
    console::Console& con = quiz.con;
    const GameState& game = quiz.game;
    drawScreenFrame(quiz);
    con.color(game.colours.textColour, game.colours.backgroundColour);
    con.printAt(2, 35, "SCOREBOARD");
    con.printAt(3, 2, TopLine);
    con.printAt(4, 2, HeadingLine);
    con.printAt(5, 2, SeparatorLine);
    // Every player's block adds a data row and moves the bottom line down; player 1 always shows.
    const int shownPlayers = game.playerCount > 1 ? std::min<int>(game.playerCount, 3) : 1;
    for (int player = 1; player <= shownPlayers; ++player) {
        const int row = 4 + 2 * player;
        // Player 2's separator goes on row 7, over the bottom line just drawn for player 1.
        if (player > 1) con.printAt(row - 1, 2, SeparatorLine);
        // Drawn before the values, because its blanks would wipe them out.
        con.printAt(row, 2, DataLine);
        con.printAt(row + 1, 2, BottomLine);

        const auto p = static_cast<std::size_t>(player - 1);
        con.printAt(row, 3, game.playerName[p]);
        // Without questions the cell stays blank instead of showing 0.
        if (game.questionsAsked[p] > 0) {
            con.locate(row, 19);
            con.printNumber(scoreboardPercent(game.rightAnswers[p], game.questionsAsked[p]));
        }
        con.locate(row, 25);
        con.printNumber(game.points[p]);
        con.locate(row, 47);
        con.printNumber(game.rightAnswers[p]);
        con.print(" out of ");
        con.printNumber(game.questionsAsked[p]);
    }
    // Awards look at all three players, whoever took part.
    for (int player = 1; player <= 3; ++player) {
        const auto p = static_cast<std::size_t>(player - 1);
        // Rows 15 to 17 lie below even a three-player table, which ends on row 11.
        if (game.points[p] >= AwardPoints) con.printAt(14 + player, 1, "Berean award for " + game.playerName[p] + "!");
    }
    con.printAt(24, 29, "Press any key to end.");
    con.closeAll();
    con.waitKey();
    // Set before the clear so that the emptied screen takes these colours.
    con.color(PlainColour, PlainBackground);
    con.clear();
}

void showResultsSummary(Quiz& quiz) {
    console::Console& con = quiz.con;
    const GameState& game = quiz.game;
    drawScreenFrame(quiz);
    con.color(game.colours.textColour, game.colours.backgroundColour);
    const int shownPlayers = game.playerCount > 1 ? std::min<int>(game.playerCount, 3) : 1;
    for (int player = 1; player <= shownPlayers; ++player) {
        const auto p = static_cast<std::size_t>(player - 1);
        // Blocks start on rows 8, 12 and 16, with the percentage one row below.
        const int row = 4 + 4 * player;
        // Player 1's line has one blank more before the count than the others'.
        con.printAt(row, 3, game.playerName[p] + (player == 1 ? ", you had " : ", you had"));
        con.printNumber(game.rightAnswers[p]);
        con.print("right out of ");
        con.printNumber(game.questionsAsked[p]);
        con.print("questions.");
        if (game.questionsAsked[p] > 0) {
            con.printAt(row + 1, 12, "Percent: ");
            // Rounded, unlike the scoreboard: 2 of 3 gives 403 / 6 = 67 here and 66 there.
            con.printNumber(summaryPercent(game.rightAnswers[p], game.questionsAsked[p]));
        }
    }
    con.printAt(24, 29, "Press any key to end.");
    con.color(PlainColour, PlainBackground);
    con.waitKey();
    con.clear();
}

}  // namespace

void endGame(Quiz& quiz) {
    switchBoardTrapsOff(quiz.con);
    quiz.con.clear();
    // Published before either screen waits, so the news does not depend on the closing key.
    publishNews(quiz, newsOfGame(quiz, GameWait::End));
    if (quiz.game.gameMode == GameMode::Automatic)
        showResultsSummary(quiz);
    else
        showScoreboard(quiz);
    quiz.con.endProgram();
}

}  // namespace quiz
