#pragma once
// The quiz's tunes: one of ten after a right answer, a falling run after a wrong one.
#include <array>
#include <string_view>

#include "console/console.hpp"

namespace quiz {

extern const std::array<std::string_view, 10> TuneTable;
// Twelve semitones down from each octave in turn, queued behind one another (MB).
extern const std::array<std::string_view, 5> FallingRun;

// Plays TuneTable[t - 1] with t = floor(random() x 10) + 1.
void playRandomTune(console::Console& con);
void playFallingRun(console::Console& con);

}  // namespace quiz
