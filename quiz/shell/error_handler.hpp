#pragma once
#include "quiz/core/game_state.hpp"

namespace quiz {

// The run-time error handler: a printer fault is reported and the failed step repeated; any other
// error is reported with its number and location and ends the program.
void quizErrorHandler(Quiz& quiz);

}  // namespace quiz
