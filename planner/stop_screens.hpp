#pragma once
// The screens the planner ends on, apart from Esc: a data record it cannot find, a
// write-protected disk, and any other run-time error. None of them returns.
#include "console/console.hpp"

namespace planner {

[[noreturn]] void showMissingFiles(console::Console& con);
// The run-time error handler, from start-up on; it never resumes the failed step.
[[noreturn]] void plannerErrorTrap(console::Console& con, int errorNumber);
// Every way out: close all files, clear the screen in the colours in force, end the program with
// `status` for the shell (a stop screen is a failure, Esc a success).
[[noreturn]] void endPlanner(console::Console& con, int status);

}  // namespace planner
