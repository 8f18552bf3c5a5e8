#pragma once
// Numbered run-time errors and the end of a program, both carried by exceptions so that every
// destructor runs on the way out and the terminal guard at the entry restores the terminal.
#include <stdexcept>
#include <string>
#include <string_view>

namespace console {

namespace ErrorNumber {
inline constexpr int IllegalFunctionCall = 5;
inline constexpr int DeviceTimeout = 24;
inline constexpr int DeviceFault = 25;
inline constexpr int OutOfPaper = 27;
inline constexpr int FieldOverflow = 50;
inline constexpr int BadFileNumber = 52;
inline constexpr int FileNotFound = 53;
inline constexpr int DeviceIoError = 57;
inline constexpr int DiskFull = 61;
inline constexpr int BadRecordNumber = 63;
inline constexpr int DeviceUnavailable = 68;
inline constexpr int PermissionDenied = 70;
inline constexpr int DiskNotReady = 71;
inline constexpr int PathFileAccessError = 75;
}  // namespace ErrorNumber

class RuntimeError : public std::runtime_error {
public:
    explicit RuntimeError(int number, const std::string& detail = {})
        : std::runtime_error("error " + std::to_string(number) + (detail.empty() ? "" : ": " + detail)),
          number_(number) {}
    [[nodiscard]] int number() const { return number_; }

private:
    int number_;
};

// What a program's process returns to the shell.
namespace ExitStatus {
inline constexpr int Success = 0;
// The program reported a failure (a run-time error, files it cannot find or write) and ended.
inline constexpr int Failure = 1;
// A setting the program was started with cannot be used; nothing was shown.
inline constexpr int BadSetting = 2;
// The program's window was closed, as a hang-up ends it on a terminal (128 + SIGHUP).
inline constexpr int HungUp = 129;
}  // namespace ExitStatus

// Thrown to end the program; caught only at the program's entry.
// A program that wants a cleared screen at its end clears it before it throws; otherwise its last
// screen stays standing under the shell prompt.
struct ProgramExit {
    int status = ExitStatus::Success;
    // A signal sent to end the program that was held while it stopped a device: the entry puts
    // everything back and then ends by that signal, as it would have ended without the wait.
    int signal = 0;
};

// A program setting's value that no device can use; what() says why, in a few words.
class UnusableSetting : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Outside text (a setting's value, a file name) made safe for a line on standard error, which is
// often the terminal: control characters are written as \xNN, so none can act on the terminal.
std::string printableText(std::string_view text);

// errno of a failed file or device operation as the run-time error the programs know.
int errorNumberForFileErrno(int err);

// What a printer writes to: a file that takes the printout (a text printout, a PDF), or a device
// or command that prints it.
enum class PrinterTarget { File, Device };

// errno of a failed printer open or write as the printer error: a target that is not there, one
// that is not ready or faults (which the user can fix, and the step is tried again), a full disk
// or out of paper, a timeout, other I/O. The same fault gives the same number on every printer.
int printerErrorForErrno(int err, PrinterTarget target);

}  // namespace console
