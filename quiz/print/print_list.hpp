#pragma once
// What the printed-quiz options ask for, and the questions drawn for it.
#include <array>
#include <cstdint>
#include <string>

#include "quiz/core/game_state.hpp"

namespace quiz {

enum class QuestionKind : std::int16_t { Mixed = 1, MixedEasy = 2, MixedDifficult = 3, OneCategory = 4 };

struct PrintRequest {
    std::int16_t quizCount = 1;         // 1-3
    std::int16_t questionsPerQuiz = 1;  // 1-50
    QuestionKind kind = QuestionKind::Mixed;
    std::int16_t category = 1;  // kind 4 only
};

inline constexpr int MaxPrintedQuestions = 150;

struct PrintEntry {
    std::int16_t category = 0;
    std::int16_t record = 0;
};

struct PrintList {
    std::array<PrintEntry, MaxPrintedQuestions + 1> entries{};  // index 0 unused
};

// One flag per question of the bank, apart from the game's own table.
using PrintMarks = std::array<std::array<bool, RecordsPerFile + 1>, CategoryCount + 1>;

// The options dialogue; fills the request.
PrintRequest askPrintOptions(Quiz& quiz);
// One category holds 120 questions: a one-category printout of more is cut to the most that
// every quiz can have alike.
void capOneCategoryRequest(PrintRequest& request);
PrintList drawPrintList(Quiz& quiz, const PrintRequest& request);

// The printer-code dialogue, the printer's set-up, the sheets and the stored code; ends the
// program.
[[noreturn]] void printQuizzes(Quiz& quiz, const PrintRequest& request, const PrintList& list);
void printSheets(Quiz& quiz, const PrintRequest& request, const PrintList& list);

// What the code prompt decides.
struct PrinterCodeChoice {
    std::string codeText;
    bool storeNewCode = false;
    int printerCode = 69;  // 0 sends nothing
};
PrinterCodeChoice choosePrinterCode(const std::string& typed, const std::string& defaultCodeText);

}  // namespace quiz
