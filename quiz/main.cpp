#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "console/entry/program_main.hpp"
#include "console/entry/user_files.hpp"
#include "console/errors.hpp"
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
    if (quiz::asksForHelp(argc, argv)) return std::fputs(quiz::UsageText.data(), stdout) < 0;
    if (quiz::asksForVersion(argc, argv)) return std::fputs(quiz::VersionText.data(), stdout) < 0;

    console::DeviceSettings settings;
    settings.soundName = "CORVANE_AUDIO";
    settings.sound = std::getenv(settings.soundName);
    settings.printer =
        console::DeviceSettings::Printer{std::getenv("CORVANE_PRINTER"), "corvane.prn", "CORVANE_PRINTER"};
    settings.filesDirectory = [] { return console::filesDirectoryForThisRun(QuizFiles); };
    return console::runProgram(argc, argv, settings, [](console::Console& con) { quiz::runQuiz(con); });
}
