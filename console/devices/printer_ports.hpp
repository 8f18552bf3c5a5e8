#pragma once
// The printer ports a program can be given: a file, a device, or a command fed through a pipe.
#include <filesystem>
#include <memory>
#include <string_view>

#include "console/errors.hpp"
#include "console/printer.hpp"

namespace console {

// From the program's printer setting: null or empty means `defaultFile` (replaced by each printout
// once it is complete), "|command" pipes to a shell command, a path ending in ".pdf" (any case) is
// a PDF file, anything else names a file or device.
std::unique_ptr<PrinterPort> openPrinterPort(const char* setting, const std::filesystem::path& defaultFile);

// A printer setting that names a PDF file: a path ending in ".pdf", in any case.
bool namesPdfFile(std::string_view setting);

// The parts the ports share.
namespace printer_io {
// Writes every byte or throws the printer error; a busy non-blocking descriptor gets `busyWaitMs`
// to take more before it counts as not ready (25).
void writeAll(int fd, std::string_view bytes, PrinterTarget target, int busyWaitMs);
}  // namespace printer_io

// How long a printer command is given to end once its input is closed, and after SIGTERM how long
// before SIGKILL. A spooler on a busy network can be slow; one that never ends must not hang us.
struct CommandWaits {
    int exitMs = 30000;
    int killMs = 2000;
};

std::unique_ptr<PrinterPort> openCommandPrinter(std::string_view command, CommandWaits waits = {});

}  // namespace console
