// A printer command: the printout goes to a shell command's input through a pipe, and the
// command's exit status says whether it took it.
#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "console/devices/file_descriptor.hpp"
#include "console/devices/printer_ports.hpp"
#include "console/errors.hpp"

namespace console {
namespace {

// The shell's status for a command it could not find or run.
constexpr int CommandNotFoundStatus = 127;

struct Pipe {
    FileDescriptor readEnd;
    FileDescriptor writeEnd;
};

Pipe openPipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw RuntimeError(ErrorNumber::DeviceUnavailable, "pipe");
    return {FileDescriptor(fds[0]), FileDescriptor(fds[1])};
}

class CommandPrinter : public PrinterPort {
public:
    explicit CommandPrinter(std::string command) : command_(std::move(command)) {}
    ~CommandPrinter() override { stop(); }
    void write(std::string_view bytes) override {
        if (!input_.isOpen()) start();
        try {
            printer_io::writeAll(input_.get(), bytes, false, 5000);
        } catch (const RuntimeError& error) {
            // A command that is only slow keeps its pipe; one that went away is started afresh
            // on the retry.
            if (error.number() != ErrorNumber::DeviceFault) stop();
            throw;
        }
    }
    void finish() override {
        if (pid_ <= 0) return;
        const int status = stop();
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
        if (WIFEXITED(status) && WEXITSTATUS(status) == CommandNotFoundStatus) {
            throw RuntimeError(ErrorNumber::DeviceUnavailable, command_);
        }
        throw RuntimeError(ErrorNumber::DeviceIoError, command_ + " failed");
    }

private:
    void start() {
        Pipe input = openPipe();
        // A command that cannot be started is a device that is not there: exec failure is
        // reported back through a second pipe.
        Pipe report = openPipe();
        const pid_t pid = ::fork();
        if (pid < 0) throw RuntimeError(ErrorNumber::DeviceUnavailable, "fork");
        if (pid == 0) runCommand(input.readEnd.get(), report.writeEnd.get());
        input.readEnd.reset();
        report.writeEnd.reset();
        char failed = 0;
        const bool execFailed = ::read(report.readEnd.get(), &failed, 1) == 1;
        if (execFailed) {
            ::waitpid(pid, nullptr, 0);
            throw RuntimeError(ErrorNumber::DeviceUnavailable, command_);
        }
        pid_ = pid;
        input_ = std::move(input.writeEnd);
        // Without blocking, so a command that stops reading is a printer that is not ready.
        ::fcntl(input_.get(), F_SETFL, ::fcntl(input_.get(), F_GETFL) | O_NONBLOCK);
        // The shell started; give it a moment to fail on a command it cannot find.
        for (int i = 0; i < 10; ++i) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                input_.reset();
                if (WIFEXITED(status) && WEXITSTATUS(status) == CommandNotFoundStatus) {
                    throw RuntimeError(ErrorNumber::DeviceUnavailable, command_);
                }
                throw RuntimeError(ErrorNumber::DeviceIoError, command_);
            }
            ::usleep(5000);
        }
    }

    // In the child: the pipe as standard input, output to nowhere, then the shell.
    [[noreturn]] void runCommand(int input, int report) {
        ::dup2(input, 0);
        const int devnull = ::open("/dev/null", O_WRONLY);
        if (devnull >= 0) {
            ::dup2(devnull, 1);
            ::dup2(devnull, 2);
        }
        // The program ignores SIGPIPE; the command gets the usual behaviour back.
        ::signal(SIGPIPE, SIG_DFL);
        ::execl("/bin/sh", "sh", "-c", command_.c_str(), static_cast<char*>(nullptr));
        const char failed = 1;
        (void)!::write(report, &failed, 1);
        ::_exit(CommandNotFoundStatus);
    }

    // Closes the pipe and waits for the command to end; its exit status. A command that does not
    // end within a few seconds of its end of input is stopped, so the program never hangs on it.
    int stop() {
        input_.reset();
        int status = 0;
        if (pid_ <= 0) return status;
        for (int i = 0; i < 300; ++i) {
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return status;
            }
            ::usleep(10000);
        }
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }

    std::string command_;
    FileDescriptor input_;
    pid_t pid_ = -1;
};

}  // namespace

std::unique_ptr<PrinterPort> openCommandPrinter(std::string_view command) {
    return std::make_unique<CommandPrinter>(std::string(command));
}

}  // namespace console
