#include "console/terminal/program_main.hpp"
#include "planner/planner.hpp"

using console::runTerminalProgram;

int main(int argc, char** argv) { return runTerminalProgram(argc, argv, [](console::Console& con){ planner::startPlanner(con); }); }
