#pragma once
#include <array>
#include <string_view>

#include "quiz/core/game_state.hpp"

namespace quiz {

// Indexed by category 1-5 (index 0 unused).
extern const std::array<std::string_view, CategoryCount + 1> CategoryScreenNames;  // question screen
extern const std::array<std::string_view, CategoryCount + 1> CategoryPrintNames;   // printed-quiz options

// Opens cat1.dat .. cat5.dat as files 1-5 with the record layout; true when all five have the
// right length. A missing file is created empty by the open.
bool openCategoryFiles(Quiz& quiz);
// The missing-files screen; ends the program.
[[noreturn]] void showMissingFilesScreen(Quiz& quiz);
// Reads record `record` (1-120) of category file `category` as stored.
QuestionRecord readQuestionRecord(console::Console& con, int category, int record);

}  // namespace quiz
