#include "console/terminal/program_main.hpp"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "console/errors.hpp"
#include "console/printer.hpp"
#include "console/sound.hpp"
#include "console/terminal/terminal_backend.hpp"
#include "console/window/window_backend.hpp"
#include "console/window/window_choice.hpp"

namespace console {
namespace {

std::string programName(int argc, char** argv) {
    if (argc < 1 || argv[0] == nullptr) return "program";
    const std::string path = argv[0];
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What the exception being handled says, for stderr once the terminal is restored.
std::string describeFailure(const std::string& name) {
    try {
        throw;
    } catch (const RuntimeError& error) {
        return name + ": run-time error " + std::to_string(error.number());
    } catch (const std::exception& error) {
        return name + ": " + error.what();
    } catch (...) {
        return name + ": stopped by an unexpected error";
    }
}

}  // namespace

int runTerminalProgram(int argc, char** argv, const std::function<void(Console&)>& program) {
    const bool inWindow = wantsWindow(argc, argv);
    const std::string name = programName(argc, argv);
    // A printer pipe or device whose reader went away is reported as a printer error.
    std::signal(SIGPIPE, SIG_IGN);
    std::string failure;
    try {
        // Sound and printer first: whatever they say on stderr comes before the screen is ours.
        std::unique_ptr<SoundOutput> sound = openSoundOutput(std::getenv("CORVANE_AUDIO"));
        std::unique_ptr<PrinterPort> printer = openPrinterPort(std::getenv("CORVANE_PRINTER"), ".");
        std::unique_ptr<Backend> backend = inWindow ? openWindowBackend(name) : TerminalBackend::open();
        {
            Console console({*backend, *sound, *printer}, ".", commandTailFromArgs(argc, argv));
            try {
                program(console);
            } catch (const ProgramExit&) {
            } catch (...) {
                failure = describeFailure(name);
            }
            // The last screen stays standing under the shell prompt.
            try {
                console.present();
            } catch (const std::exception&) {
            }
        }
        // Puts the terminal back, or closes the window.
        backend.reset();
    } catch (...) {
        failure = describeFailure(name);
    }
    if (failure.empty()) return 0;
    std::fprintf(stderr, "%s\n", failure.c_str());
    return 1;
}

}  // namespace console
