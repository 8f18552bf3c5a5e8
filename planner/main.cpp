#include <cstdlib>

#include "console/entry/program_main.hpp"
#include "planner/planner.hpp"

int main(int argc, char** argv) {
    // The planner only beeps; it shares the quiz's sound setting, so one setting quiets both.
    console::DeviceSettings settings;
    settings.soundName = "CORVANE_AUDIO";
    settings.sound = std::getenv(settings.soundName);
    return console::runTerminalProgram(argc, argv, settings,
                                       [](console::Console& con) { planner::startPlanner(con); });
}
