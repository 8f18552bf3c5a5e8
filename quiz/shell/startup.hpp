#pragma once
#include "quiz/core/game_state.hpp"

namespace quiz {

// The quiz runs once through: the title, the settings, "Press any key", the question files (missing
// ones end the run on their own screen) and the menu. Its choice never comes back to the menu: the
// players and then the automatic game or the board, which end on the end screen, or the printed
// quizzes, which end once printed. From the key after the title on, Esc at any wait opens the quit
// box, which puts the screen back as it was or goes to the end screen. Every run-time error after
// the title goes to quizErrorHandler: a printer fault waits for a key and repeats the step that
// failed; anything else is reported with its number and place and ends the run.
//
// The whole quiz program, from start-up to its end (which throws console::ProgramExit); `watcher`
// is a class's devices, when the game is played from them too.
void runQuiz(console::Console& con, GameWatcher* watcher = nullptr);
// The game-option menu; goes on to the chosen option and does not return.
void showGameMenu(Quiz& quiz);

}  // namespace quiz
