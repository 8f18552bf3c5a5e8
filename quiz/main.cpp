/*
 * Starts the quiz from the command line. Help and version requests are answered first and end the
 * run; then the class server is created if the class option asks for it, and the console runs the
 * quiz with the settings gathered here. The one server object serves both as a source of keys and
 * as the watcher of the game's news.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

#include "console/entry/program_main.hpp"
#include "console/entry/user_files.hpp"
#include "console/errors.hpp"
#include "quiz/class/class_option.hpp"
#include "quiz/class/class_server.hpp"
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
    if (quiz::asksForHelp(argc, argv)) return static_cast<int>(std::fputs(quiz::UsageText.data(), stdout) < 0);
    // A failed write makes fputs negative, so the comparison gives exit status 1, and 0 otherwise.
    if (quiz::asksForVersion(argc, argv)) return static_cast<int>(std::fputs(quiz::VersionText.data(), stdout) < 0);

    // The class listens before the screen is taken, so a port in use is one line on stderr.
    std::unique_ptr<quiz::ClassServer> classServer;
    try {
        if (const std::optional<quiz::ListenPlace> place = quiz::takeClassOption(argc, argv))
            classServer = std::make_unique<quiz::ClassServer>(*place);
    } catch (const std::exception& refusal) {
        std::fprintf(stderr, "corvane: %s\n", console::printableText(refusal.what()).c_str());
        return console::ExitStatus::BadSetting;
    }

    console::DeviceSettings settings;
    settings.soundName = "CORVANE_AUDIO";
    // Reads the variable named on the line before, so the name must be set first. The result is
    // null when the variable is not set.
    settings.sound = std::getenv(settings.soundName);
    settings.printer =
        console::DeviceSettings::Printer{std::getenv("CORVANE_PRINTER"), "corvane.prn", "CORVANE_PRINTER"};
    settings.filesDirectory = [] { return console::filesDirectoryForThisRun(QuizFiles); };
    // Both pointers are null without the class option. They do not own the server, which is
    // declared in main's own scope and so outlives the run below.
    settings.keySource = classServer.get();
    quiz::GameWatcher* watcher = classServer.get();
    return console::runProgram(argc, argv, settings, [watcher](console::Console& con) { quiz::runQuiz(con, watcher); });
}
