#pragma once
#include "quiz/core/game_state.hpp"

namespace quiz {

// Menu option 3: the printed-quiz options, the printer code, the sheets; ends the program.
[[noreturn]] void runPrintQuiz(Quiz& quiz);

}  // namespace quiz
