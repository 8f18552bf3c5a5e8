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

namespace console {
namespace {

std::string programName(int argc, char** argv) {
    if (argc < 1 || argv[0] == nullptr) return "program";
    const std::string path = argv[0];
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int runTerminalProgram(int argc, char** argv, const std::function<void(Console&)>& program) {
    const std::string name = programName(argc, argv);
    // A printer pipe or device whose reader went away is reported as a printer error.
    std::signal(SIGPIPE, SIG_IGN);
    std::string failure;
    int status = 0;
    try {
        // Sound and printer first: whatever they say on stderr comes before the screen is ours.
        std::unique_ptr<SoundOutput> sound = openSoundOutput(std::getenv("CORVANE_AUDIO"));
        std::unique_ptr<PrinterPort> printer = openPrinterPort(std::getenv("CORVANE_PRINTER"), ".");
        std::unique_ptr<TerminalBackend> backend = TerminalBackend::open();
        {
            Console console({*backend, *sound, *printer}, ".", commandTailFromArgs(argc, argv));
            try {
                program(console);
            } catch (const ProgramExit&) {
            } catch (const RuntimeError& error) {
                status = 1;
                failure = name + ": run-time error " + std::to_string(error.number());
            } catch (const std::exception& error) {
                status = 1;
                failure = name + ": " + error.what();
            } catch (...) {
                status = 1;
                failure = name + ": stopped by an unexpected error";
            }
            // The last screen stays standing under the shell prompt.
            try {
                console.present();
            } catch (const std::exception&) {
            }
        }
        backend->restore();
    } catch (const RuntimeError& error) {
        status = 1;
        failure = name + ": run-time error " + std::to_string(error.number());
    } catch (const std::exception& error) {
        status = 1;
        failure = name + ": " + error.what();
    }
    if (!failure.empty()) std::fprintf(stderr, "%s\n", failure.c_str());
    return status;
}

}  // namespace console
