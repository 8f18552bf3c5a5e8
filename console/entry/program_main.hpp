#pragma once
// The entry of a full-screen program: the real devices, the console on them, and the one place
// where the end of the program and unhandled errors arrive.
#include <filesystem>
#include <functional>
#include <optional>

#include "console/console.hpp"

namespace console {

// What a program chooses its devices by. The values are the program's own settings (for
// example environment variables), already read; a null setting means the default.
struct DeviceSettings {
    const char* sound = nullptr;
    // What the user knows the sound setting by, for the line that refuses a value no output takes.
    const char* soundName = nullptr;
    // A program that prints names its printer setting and the file a printout goes to by
    // default; one that never prints leaves this empty and gets a printer that is not there.
    struct Printer {
        const char* setting = nullptr;
        std::filesystem::path defaultFile;
        // What the user knows the setting by, for the line that refuses a value.
        const char* settingName = nullptr;
    };
    std::optional<Printer> printer;
    // Where the program's record files are; none: the current directory. Asked only once the
    // settings above are taken, as choosing may make the per-user directory, and a refused
    // setting leaves nothing made. A std::exception from it is a line on stderr and status 2.
    std::function<std::filesystem::path()> filesDirectory;
    // Keys from elsewhere beside the keyboard (a class's devices); null: the keyboard alone.
    KeySource* keySource = nullptr;
};

// Runs `program` on the terminal, or in a window (see wantsWindow), with the sound output and
// printer the settings choose. Returns the exit status: the one the program ended with
// (ProgramExit), 1 after an error no handler took, which is reported on stderr once the terminal
// is restored, or 2 for a setting or a window that cannot be used, before anything is shown.
// Once the screen is given back, one line on stderr says where a finished printout went, or why
// the last one failed.
int runProgram(int argc, char** argv, const DeviceSettings& settings, const std::function<void(Console&)>& program);

}  // namespace console
