#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/entry/program_main.hpp"
#include "console/entry/user_files.hpp"
#include "quiz/shell/startup.hpp"
#include "quiz/shell/usage.hpp"

namespace {

const console::ProgramFiles QuizFiles{
    "corvane",
    {"cat1.dat", "cat2.dat", "cat3.dat", "cat4.dat", "cat5.dat", "corvane.set"},
    {"cat1.dat", "cat2.dat", "cat3.dat", "cat4.dat", "cat5.dat"},
};

}  // namespace

int main(int argc, char** argv) {
    // Only as the one argument: anything else is the command tail, whose letters count anywhere.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0)
        return static_cast<int>(std::fputs(quiz::UsageText.data(), stdout) < 0);
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0)
        return static_cast<int>(std::fputs(quiz::VersionText.data(), stdout) < 0);

    console::DeviceSettings settings;
    settings.soundName = "CORVANE_AUDIO";
    settings.sound = std::getenv(settings.soundName);
    settings.printer = console::DeviceSettings::Printer{std::getenv("CORVANE_PRINTER"), "corvane.prn"};
    settings.filesDirectory = [] { return console::filesDirectoryForThisRun(QuizFiles); };
    return console::runProgram(argc, argv, settings, [](console::Console& con) { quiz::runQuiz(con); });
}
