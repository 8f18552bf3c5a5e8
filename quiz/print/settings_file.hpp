#pragma once
// "corvane.set": the printer-code text typed on an earlier run, in one 128-byte record.
#include <string>

#include "quiz/core/game_state.hpp"

namespace quiz {

// At start-up: creates a missing file empty, notes whether it holds a code and reads its first
// four bytes as they stand.
void readSettingsFile(Quiz& quiz);
// After printing: the first four characters of the code text, blank-padded, then NUL bytes.
void writeSettingsFile(console::Console& con, const std::string& codeText);

}  // namespace quiz
