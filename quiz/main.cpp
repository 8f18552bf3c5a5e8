#include <cstdlib>

#include "console/entry/program_main.hpp"
#include "quiz/shell/startup.hpp"

int main(int argc, char** argv) {
    console::DeviceSettings settings;
    settings.soundName = "CORVANE_AUDIO";
    settings.sound = std::getenv(settings.soundName);
    settings.printer = console::DeviceSettings::Printer{std::getenv("CORVANE_PRINTER"), "corvane.prn"};
    return console::runTerminalProgram(argc, argv, settings, [](console::Console& con) { quiz::runQuiz(con); });
}
