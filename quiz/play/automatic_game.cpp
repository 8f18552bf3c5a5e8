/*
 * Runs the automatic game as an endless cycle of drawing a question and asking it, and closes each
 * turn. Closing a turn updates the player's counts, passes play on and, at the session limit,
 * shows the end message and calls endGame.
 */
#include "console/console.hpp"
#include "quiz/bank/drawing.hpp"
#include "quiz/play/game_play.hpp"
#include "quiz/play/play_rules.hpp"

namespace quiz {

// Other player counts give an empty view.
std::string_view sessionEndMessage(int playerCount) {
    switch (playerCount) {
        case 1: return "Session ends at 150 questions.";
        case 2: return "Game ends after 300 questions.";
        case 3: return "Game ends after 450 questions.";
        default: return {};
    }
}

void runAutomaticGame(Quiz& quiz) {
    // Ends only in endTurn at the session limit or through the quit box.
    for (;;) {
        drawAutomaticQuestion(quiz);
        askQuestion(quiz);
    }
}

void endTurn(Quiz& quiz, bool answeredRight) {
    console::Console& con = quiz.con;
    GameState& game = quiz.game;
    // The player number is 1-based and the arrays 0-based; a number outside 1 to 3 is not counted.
    if (game.currentPlayer >= 1 && game.currentPlayer <= 3) {
        const auto player = static_cast<std::size_t>(game.currentPlayer - 1);
        ++game.questionsAsked[player];
        if (answeredRight) ++game.rightAnswers[player];
    }
    if (game.playerCount >= 2) {
        // Goes round the players: with three, 2 is followed by 3, and 3 % 3 + 1 gives 1.
        game.currentPlayer = static_cast<std::int16_t>(game.currentPlayer % game.playerCount + 1);
        game.currentPlayerName = game.playerName[static_cast<std::size_t>(game.currentPlayer - 1)];
    }

    const int limit = sessionLimitFor(game.playerCount);
    // A limit of 0 means the session has no end here. The test is for equality, so only the turn
    // that lands exactly on the limit ends the session.
    if (limit == 0 || game.questionCount != limit) return;
    publishNews(quiz, newsOfGame(quiz, GameWait::Nothing));
    con.color(PlainColour, game.colours.backgroundColour);
    con.clear();
    con.locate(1, 1);
    con.printLine(sessionEndMessage(game.playerCount));
    con.sleep(sessionEndWaitsForKey(game.playerCount) ? 0 : 2);
    // The end screen waits for a key of its own.
    if (con.keyWaiting()) con.readKey();
    endGame(quiz);
}

}  // namespace quiz
