#include <cstdio>
#include <cstdlib>
#include <exception>

#include "console/entry/program_main.hpp"
#include "console/entry/user_files.hpp"
#include "planner/planner.hpp"
#include "planner/usage.hpp"

namespace {

const console::ProgramFiles PlannerFiles{"tolvara", {"splift.pas", "readings", "marker"}, {"splift.pas", "readings"}};

}  // namespace

int main(int argc, char** argv) {
    if (planner::asksForHelp(argc, argv)) return std::fputs(planner::UsageText.data(), stdout) < 0;
    if (planner::asksForVersion(argc, argv)) return std::fputs(planner::VersionText.data(), stdout) < 0;

    // The planner's own sound setting; without it the quiz's, which it has always followed.
    console::DeviceSettings settings;
    settings.soundName = std::getenv("TOLVARA_AUDIO") != nullptr ? "TOLVARA_AUDIO" : "CORVANE_AUDIO";
    settings.sound = std::getenv(settings.soundName);
    try {
        settings.filesDirectory = console::filesDirectoryForThisRun(PlannerFiles);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tolvara: %s\n", error.what());
        return 2;
    }
    return console::runProgram(argc, argv, settings, [](console::Console& con) { planner::startPlanner(con); });
}
