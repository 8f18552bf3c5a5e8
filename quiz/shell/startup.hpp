#pragma once
#include "quiz/core/game_state.hpp"

namespace quiz {

// The whole quiz program, from start-up to its end (which throws console::ProgramExit).
void runQuiz(console::Console& con);
// The game-option menu; goes on to the chosen option and does not return.
void showGameMenu(Quiz& quiz);

}  // namespace quiz
