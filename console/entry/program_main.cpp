#include "console/entry/program_main.hpp"

#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "console/devices/printer_ports.hpp"
#include "console/devices/sound_outputs.hpp"
#include "console/devices/window_loader.hpp"
#include "console/entry/window_choice.hpp"
#include "console/errors.hpp"
#include "console/terminal/terminal_backend.hpp"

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

// The printer of a program that never prints.
class NoPrinter : public PrinterPort {
public:
    void write(std::string_view) override { throw RuntimeError(ErrorNumber::DeviceUnavailable); }
};

std::unique_ptr<PrinterPort> openPrinter(const DeviceSettings& settings) {
    if (!settings.printer) return std::make_unique<NoPrinter>();
    return openPrinterPort(settings.printer->setting, settings.printer->defaultFile);
}

}  // namespace

int runProgram(int argc, char** argv, const DeviceSettings& settings, const std::function<void(Console&)>& program) {
    const bool inWindow = wantsWindow(argc, argv);
    const std::string name = programName(argc, argv);
    // A printer pipe or device whose reader went away is reported as a printer error.
    std::signal(SIGPIPE, SIG_IGN);
    std::string failure;
    int status = ExitStatus::Success;
    int endSignal = 0;
    try {
        // Sound and printer first: whatever they say on stderr comes before the screen is ours.
        std::unique_ptr<SoundOutput> sound = openSoundOutput(settings.sound);
        std::unique_ptr<PrinterPort> printer = openPrinter(settings);
        std::filesystem::path filesDirectory = ".";
        if (settings.filesDirectory) {
            try {
                filesDirectory = settings.filesDirectory();
            } catch (const std::exception& error) {
                std::fprintf(stderr, "%s: %s\n", name.c_str(), printableText(error.what()).c_str());
                return ExitStatus::BadSetting;
            }
        }
        std::unique_ptr<Backend> backend = inWindow ? openWindow(name) : TerminalBackend::open();
        printer->waitThrough(backend->deviceWait());
        backend->attachKeySource(settings.keySource);
        {
            Console console({*backend, *sound, *printer}, filesDirectory, commandTailFromArgs(argc, argv));
            try {
                program(console);
            } catch (const ProgramExit& exit) {
                status = exit.status;
                endSignal = exit.signal;
            } catch (...) {
                failure = describeFailure(name);
            }
            // The last screen stays standing under the shell prompt.
            try {
                console.present();
            } catch (const std::exception&) {
            }
        }
        printer->waitThrough(nullptr);
        backend->attachKeySource(nullptr);
        // Puts the terminal back, or closes the window.
        backend.reset();
        if (const std::string why = sound->failure(); !why.empty())
            std::fprintf(stderr, "%s: %s\n", name.c_str(), printableText(why).c_str());
    } catch (const UnusableSetting& refusal) {
        // Only the devices opened before the terminal refuse a setting: the line stands alone.
        const std::string setting = settings.soundName != nullptr ? std::string(settings.soundName) + "=" : "";
        const std::string value = printableText(settings.sound != nullptr ? settings.sound : "");
        std::fprintf(stderr, "%s: %s%s: %s\n", name.c_str(), setting.c_str(), value.c_str(),
                     printableText(refusal.what()).c_str());
        return ExitStatus::BadSetting;
    } catch (...) {
        failure = describeFailure(name);
    }
    // A signal that came while a device was stopped ends the program now, by the action that was
    // there before ours, as it would have without the wait.
    if (endSignal != 0) std::raise(endSignal);
    if (failure.empty()) return status;
    std::fprintf(stderr, "%s\n", printableText(failure).c_str());
    return ExitStatus::Failure;
}

}  // namespace console
