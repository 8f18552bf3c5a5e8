#pragma once
#include "quiz/core/game_state.hpp"

namespace quiz {

// A random unused question of the whole bank, marked, counted and loaded.
void drawAutomaticQuestion(Quiz& quiz);
// A random unused question of currentCategory and currentLevel, asked with askQuestion; the
// thirtieth draw of one category and level shows the depletion screen and ends the game.
void drawManualQuestion(Quiz& quiz);
// Reads currentRecord of currentCategory into currentQuestion.
void loadQuestion(Quiz& quiz);
[[noreturn]] void showDepletionScreen(Quiz& quiz, int category, int level);

}  // namespace quiz
