#include "quiz/bank/drawing.hpp"

#include "console/console.hpp"
#include "quiz/bank/category_files.hpp"

namespace quiz {
namespace {

// A whole number from 1 to n, from the integer part of random() x n in single precision.
int randomWholeNumber(console::Console& con, int n) {
    const int value = static_cast<int>(con.random() * static_cast<float>(n)) + 1;
    return value > n ? n : value;
}

}  // namespace

void loadQuestion(Quiz& quiz) {
    quiz.game.currentQuestion = readQuestionRecord(quiz.con, quiz.game.currentCategory, quiz.game.currentRecord);
}

void drawAutomaticQuestion(Quiz& quiz) {
    GameState& game = quiz.game;
    int category = 0;
    int record = 0;
    // Both numbers are drawn anew after a used question, so every unused one is equally likely.
    do {
        category = randomWholeNumber(quiz.con, CategoryCount);
        record = randomWholeNumber(quiz.con, RecordsPerFile);
    } while (game.usedQuestion[category][record]);
    game.usedQuestion[category][record] = true;
    game.currentCategory = static_cast<std::int16_t>(category);
    game.currentRecord = static_cast<std::int16_t>(record);
    ++game.questionCount;
    loadQuestion(quiz);
}

void drawManualQuestion(Quiz& quiz, const ManualHandOver& handOver) {
    GameState& game = quiz.game;
    const int category = game.currentCategory;
    const int level = game.currentLevel;
    int record = 0;
    // The depletion test below stops the game before a level's thirty records are all used, so
    // this search always ends.
    do {
        record = randomWholeNumber(quiz.con, RecordsPerLevel) + RecordsPerLevel * (level - 1);
    } while (game.usedQuestion[category][record]);
    game.usedQuestion[category][record] = true;
    game.currentRecord = static_cast<std::int16_t>(record);
    ++game.levelDrawCount[category][level];
    if (game.levelDrawCount[category][level] == RecordsPerLevel) {
        showDepletionScreen(quiz, category, level, handOver.endGame);
        return;
    }
    ++game.questionCount;
    loadQuestion(quiz);
    handOver.askQuestion(quiz);
}

void showDepletionScreen(Quiz& quiz, int category, int level, const std::function<void(Quiz&)>& endGame) {
    console::Console& con = quiz.con;
    con.clear();
    con.locate(12, 1);
    con.print("You have depleted category ");
    con.printNumber(category);
    con.print(" at difficulty level ");
    con.printNumber(level);
    con.printLine();
    con.printLine("Game must end");
    con.printLine("Press any key to end.");
    con.waitKey();
    endGame(quiz);
}

}  // namespace quiz
