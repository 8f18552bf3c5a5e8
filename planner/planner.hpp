#pragma once
#include "console/console.hpp"

namespace planner {

// The whole planner, from its title line to its end; the end throws console::ProgramExit.
[[noreturn]] void startPlanner(console::Console& con);

}  // namespace planner
