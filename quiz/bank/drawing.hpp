#pragma once
#include <functional>

#include "quiz/core/game_state.hpp"

namespace quiz {

// Where a manual draw hands over to the game above the bank: the question screen for the drawn
// question, and the end of the game when a category and level runs out. endGame does not return.
struct ManualHandOver {
    std::function<void(Quiz&)> askQuestion;
    std::function<void(Quiz&)> endGame;
};

// A random unused question of the whole bank, marked, counted and loaded.
void drawAutomaticQuestion(Quiz& quiz);
// A random unused question of currentCategory and currentLevel, asked with askQuestion; the
// thirtieth draw of one category and level shows the depletion screen and ends the game.
void drawManualQuestion(Quiz& quiz, const ManualHandOver& handOver);
// Reads currentRecord of currentCategory into currentQuestion.
void loadQuestion(Quiz& quiz);
// The depletion screen; after its key, endGame.
void showDepletionScreen(Quiz& quiz, int category, int level, const std::function<void(Quiz&)>& endGame);

}  // namespace quiz
