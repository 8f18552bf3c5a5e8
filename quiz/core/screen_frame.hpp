#pragma once
#include "quiz/core/game_state.hpp"

namespace quiz {

// The cleared screen in the background colour with the red block frame most quiz screens use.
// Leaves the colours at red on the background.
void drawScreenFrame(Quiz& quiz);

}  // namespace quiz
