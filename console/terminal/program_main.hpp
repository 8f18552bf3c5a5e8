#pragma once
// The entry of a full-screen program: the real devices, the console on them, and the one place
// where the end of the program and unhandled errors arrive.
#include <functional>

#include "console/console.hpp"

namespace console {

// Runs `program` on the terminal (or in a window: see wantsWindow), the sound output chosen by
// CORVANE_AUDIO and the printer chosen by CORVANE_PRINTER. Returns the exit status: 0 when the program ended (ProgramExit), 1 after an
// error no handler took, which is reported on stderr once the terminal is restored.
int runTerminalProgram(int argc, char** argv, const std::function<void(Console&)>& program);

}  // namespace console
