#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/entry/program_main.hpp"
#include "console/entry/user_files.hpp"
#include "planner/planner.hpp"
#include "planner/usage.hpp"

namespace {

const console::ProgramFiles PlannerFiles{"tolvara", {"splift.pas", "readings", "marker"}, {"splift.pas", "readings"}};

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0)
        return static_cast<int>(std::fputs(planner::UsageText.data(), stdout) < 0);
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        return static_cast<int>(std::fputs(planner::VersionText.data(), stdout) < 0);
    }

    // The planner's own sound setting; unset or empty, the quiz's, which it has always followed.
    console::DeviceSettings settings;
    const char* own = std::getenv("TOLVARA_AUDIO");
    settings.soundName = own != nullptr && *own != '\0' ? "TOLVARA_AUDIO" : "CORVANE_AUDIO";
    settings.sound = std::getenv(settings.soundName);
    settings.filesDirectory = [] { return console::filesDirectoryForThisRun(PlannerFiles); };
    return console::runProgram(argc, argv, settings, [](console::Console& con) { planner::startPlanner(con); });
}
