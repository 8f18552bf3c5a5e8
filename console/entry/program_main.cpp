#include "console/entry/program_main.hpp"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/devices/printer_ports.hpp"
#include "console/devices/printer_setting.hpp"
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

// Settings that can be seen to fail before anything is opened: the line that refuses the first,
// or empty when all may be used.
std::string refusedSetting(const DeviceSettings& settings, const std::string& name) {
    if (!settings.printer) return {};
    const std::string why = whyPrinterSettingFails(settings.printer->setting);
    if (why.empty()) return {};
    const char* settingName = settings.printer->settingName != nullptr ? settings.printer->settingName : "printer";
    return name + ": " + settingName + "=" + printableText(settings.printer->setting) + ": " + printableText(why);
}

// The printer as the entry sees it: the cause of a printer error that nothing printed since has
// made good, for the line left on stderr at the end.
class WatchedPrinter : public PrinterPort {
public:
    WatchedPrinter(std::unique_ptr<PrinterPort> port, bool toFile) : port_(std::move(port)), toFile_(toFile) {}
    void write(std::string_view bytes) override {
        watch([&] { port_->write(bytes); });
    }
    void finish() override {
        watch([&] { port_->finish(); });
    }
    void waitThrough(DeviceWait* wait) override { port_->waitThrough(wait); }
    [[nodiscard]] const std::string& failure() const { return failure_; }

private:
    template <typename Step>
    void watch(const Step& step) {
        try {
            step();
            failure_.clear();
        } catch (const PrinterError& error) {
            failure_ = error.cause();
            throw;
        } catch (const RuntimeError& error) {
            failure_ = causeOf(error.number());
            throw;
        }
    }
    [[nodiscard]] std::string causeOf(int number) const {
        switch (number) {
            case ErrorNumber::DeviceTimeout: return "the printer did not answer in time";
            case ErrorNumber::DeviceFault: return "the printer was not ready";
            case ErrorNumber::OutOfPaper: return "the printer is out of paper";
            case ErrorNumber::DiskFull: return "the disk is full";
            case ErrorNumber::DeviceUnavailable: return toFile_ ? "the file cannot be written" : "no printer is there";
            default: return "a device input/output error (error " + std::to_string(number) + ")";
        }
    }

    std::unique_ptr<PrinterPort> port_;
    bool toFile_;
    std::string failure_;
};

// Printouts to a file (not a device or a command) fail in a file's ways.
bool printsToFile(const char* setting) {
    if (setting == nullptr || *setting == '\0') return true;
    return *setting != '|' && std::string_view(setting).rfind("/dev/", 0) != 0;
}

// What became of the printing, once the screen is given back: where a finished printout went, or
// why the last one failed.
void reportPrinting(const std::string& name, const std::string& printout, const std::string& failure,
                    const std::string& target) {
    if (!failure.empty()) {
        std::fprintf(stderr, "%s\n", printableText(name + ": printing to '" + target + "' failed: " + failure).c_str());
    } else if (!printout.empty()) {
        const std::string where = target.starts_with('|') ? "'" + target + "'" : target;
        std::fprintf(stderr, "%s\n", printableText(name + ": " + printout + " printed to " + where).c_str());
    }
}

// A window that cannot be had: the program does not run, and nothing was shown.
class NoWindow : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The terminal, or the window. A window asked for that cannot be opened ends the program before
// anything is shown; one chosen by default gives way to the terminal, when there is one.
std::unique_ptr<Backend> openScreen(WindowChoice choice, const std::string& name) {
    if (choice == WindowChoice::Terminal) return TerminalBackend::open();
    std::string why =
        whyNoWindow(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), std::getenv("SDL_VIDEODRIVER"));
    if (why.empty()) {
        try {
            return openWindow(name);
        } catch (const std::exception& failure) {
            why = failure.what();
        }
    }
    if (choice == WindowChoice::ByDefault) {
        try {
            return TerminalBackend::open();
        } catch (const std::exception&) {
            // No terminal either: the window's reason is the one that tells the user something.
        }
    }
    throw NoWindow(why);
}

}  // namespace

int runProgram(int argc, char** argv, const DeviceSettings& settings, const std::function<void(Console&)>& program) {
    const WindowChoice screen = wantsWindow(argc, argv);
    const std::string name = programName(argc, argv);
    // A printer pipe or device whose reader went away is reported as a printer error.
    std::signal(SIGPIPE, SIG_IGN);
    if (const std::string refusal = refusedSetting(settings, name); !refusal.empty()) {
        std::fprintf(stderr, "%s\n", refusal.c_str());
        return ExitStatus::BadSetting;
    }
    const char* printerSetting = settings.printer ? settings.printer->setting : nullptr;
    std::string failure;
    int status = ExitStatus::Success;
    int endSignal = 0;
    try {
        // Sound and printer first: whatever they say on stderr comes before the screen is ours.
        std::unique_ptr<SoundOutput> sound = openSoundOutput(settings.sound);
        WatchedPrinter printer(openPrinter(settings), printsToFile(printerSetting));
        std::filesystem::path filesDirectory = ".";
        if (settings.filesDirectory) {
            try {
                filesDirectory = settings.filesDirectory();
            } catch (const std::exception& error) {
                std::fprintf(stderr, "%s: %s\n", name.c_str(), printableText(error.what()).c_str());
                return ExitStatus::BadSetting;
            }
        }
        std::string printout;
        std::unique_ptr<Backend> backend = openScreen(screen, name);
        printer.waitThrough(backend->deviceWait());
        backend->attachKeySource(settings.keySource);
        {
            Console console({*backend, *sound, printer}, filesDirectory, commandTailFromArgs(argc, argv));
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
            printout = console.finishedPrintout();
        }
        printer.waitThrough(nullptr);
        backend->attachKeySource(nullptr);
        // Puts the terminal back, or closes the window.
        backend.reset();
        if (const std::string why = sound->failure(); !why.empty())
            std::fprintf(stderr, "%s: %s\n", name.c_str(), printableText(why).c_str());
        if (settings.printer) {
            reportPrinting(name, printout, printer.failure(),
                           printerTarget(printerSetting, settings.printer->defaultFile));
        }
    } catch (const UnusableSetting& refusal) {
        // Only the devices opened before the terminal refuse a setting: the line stands alone.
        const std::string setting = settings.soundName != nullptr ? std::string(settings.soundName) + "=" : "";
        const std::string value = printableText(settings.sound != nullptr ? settings.sound : "");
        std::fprintf(stderr, "%s: %s%s: %s\n", name.c_str(), setting.c_str(), value.c_str(),
                     printableText(refusal.what()).c_str());
        return ExitStatus::BadSetting;
    } catch (const NoWindow& refusal) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), printableText(refusal.what()).c_str());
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
