#pragma once
// The game screens: players, the question screen, both game modes, the quit box and the end.
#include <array>
#include <string>
#include <string_view>

#include "quiz/core/game_state.hpp"

namespace quiz {

// Number of players and their names, then the chosen game; does not return.
[[noreturn]] void setUpPlayers(Quiz& quiz);
// One question on screen, answered, judged and scored, then endTurn and the closing key.
void askQuestion(Quiz& quiz);
// The three lines a question field is shown in.
std::array<std::string, 3> questionLines(std::string_view question);
[[noreturn]] void runAutomaticGame(Quiz& quiz);
void endTurn(Quiz& quiz, bool answeredRight);
[[noreturn]] void runManualGame(Quiz& quiz);
// The board's arrow, Enter and F2 traps are on only while it waits for a move; a game that ends
// from there (a quit confirmed over the board) switches them off for the end screen.
void switchBoardTrapsOff(console::Console& con);
// The Esc key trap's handler.
void confirmQuit(Quiz& quiz);
// The end screen of the game; ends the program.
[[noreturn]] void endGame(Quiz& quiz);

}  // namespace quiz
