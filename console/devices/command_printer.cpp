// A printer command: the printout goes to a shell command's input through a pipe, and the
// command's exit status says whether it took it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <span>
#include <string>

#include "console/backend.hpp"
#include "console/child_groups.hpp"
#include "console/devices/held_end_signals.hpp"
#include "console/devices/printer_ports.hpp"
#include "console/errors.hpp"
#include "console/file_descriptor.hpp"

namespace console {
namespace {

// The shell's status for a command it could not find or run.
constexpr int CommandNotFoundStatus = 127;
// How long a shell that has just started is watched for failing on a command it cannot find.
constexpr int StartFailureMs = 50;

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
    CommandPrinter(std::string command, CommandWaits waits) : command_(std::move(command)), waits_(waits) {}
    // A printout never finished is abandoned, not handed over half done.
    CommandPrinter(const CommandPrinter&) = delete;
    CommandPrinter& operator=(const CommandPrinter&) = delete;
    ~CommandPrinter() override { abandon(); }
    void write(std::string_view bytes) override {
        if (!input_.isOpen()) start();
        try {
            printer_io::writeAll(input_.get(), bytes, PrinterTarget::Device, 5000);
        } catch (const RuntimeError& error) {
            // A command that stopped reading is a printer to see to, and is started afresh on
            // the retry; one that is only slow keeps its pipe.
            if (readerGone()) {
                abandon();
                throw PrinterError(ErrorNumber::DeviceFault, "the command stopped reading");
            }
            if (error.number() != ErrorNumber::DeviceFault) abandon();
            throw;
        }
    }
    void finish() override {
        if (pid_ <= 0) return;
        const Ending ending = stop();
        if (ending.stopped) {
            throw PrinterError(ErrorNumber::DeviceIoError,
                               "the command did not end within " + std::to_string(waits_.exitMs / 1000) + " seconds");
        }
        const int status = ending.status;
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
        throw commandFailure(status);
    }
    void waitThrough(DeviceWait* wait) override { wait_ = wait; }

private:
    void start() {
        Pipe input = openPipe();
        // A command that cannot be started is a device that is not there: exec failure is
        // reported back through a second pipe.
        Pipe report = openPipe();
        const pid_t pid = ::fork();
        if (pid < 0) throw RuntimeError(ErrorNumber::DeviceUnavailable, "fork");
        if (pid == 0) runCommand(input.readEnd.get(), report.writeEnd.get());
        // Not reaped until we wait for it, so the pid cannot be taken by another process first.
        // Through syscall(): this glibc declares pidfd_open without C linkage for C++.
        FileDescriptor exited(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
        input.readEnd.reset();
        report.writeEnd.reset();
        char failed = 0;
        const bool execFailed = ::read(report.readEnd.get(), &failed, 1) == 1;
        if (execFailed || !exited.isOpen()) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            throw PrinterError(ErrorNumber::DeviceUnavailable, "/bin/sh could not be started");
        }
        pid_ = pid;
        keepChildGroup(pid_);
        exited_ = std::move(exited);
        input_ = std::move(input.writeEnd);
        // Without blocking, so a command that stops reading is a printer that is not ready.
        ::fcntl(input_.get(), F_SETFL, ::fcntl(input_.get(), F_GETFL) | O_NONBLOCK);
        // The shell started; give it a moment to fail on a command it cannot find.
        int status = 0;
        if (waitForExit(StartFailureMs, status)) {
            input_.reset();
            // Gone before it read a byte: as a command that stops reading, unless it says it failed.
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
                throw PrinterError(ErrorNumber::DeviceFault, "the command stopped reading");
            }
            throw commandFailure(status);
        }
    }

    static PrinterError commandFailure(int status) {
        if (WIFEXITED(status) && WEXITSTATUS(status) == CommandNotFoundStatus) {
            return {ErrorNumber::DeviceUnavailable, "the command was not found"};
        }
        if (WIFSIGNALED(status)) {
            return {ErrorNumber::DeviceIoError, "the command was ended by signal " + std::to_string(WTERMSIG(status))};
        }
        return {ErrorNumber::DeviceIoError, "the command exited with status " + std::to_string(WEXITSTATUS(status))};
    }

    // The pipe has no reader left: the command closed its input or ended.
    [[nodiscard]] bool readerGone() const {
        pollfd p{input_.get(), POLLOUT, 0};
        return ::poll(&p, 1, 0) > 0 && (p.revents & POLLERR) != 0;
    }

    // In the child: the pipe as standard input, output to nowhere, then the shell.
    [[noreturn]] void runCommand(int input, int report) {
        // A group of its own, so stopping the command stops whatever it started too.
        ::setpgid(0, 0);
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
        (void)(::write(report, &failed, 1) < 0);
        ::_exit(CommandNotFoundStatus);
    }

    // Sleeps until the command has exited or `timeoutMs` has passed; true, with its status, when
    // it has exited (and is reaped). With `held`, a signal sent to end the program ends the wait
    // too, and the display keeps itself going meanwhile.
    bool waitForExit(int timeoutMs, int& status, const HeldEndSignals* held = nullptr) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                forgetChildGroup(pid_);
                pid_ = -1;
                exited_.reset();
                return true;
            }
            if (held != nullptr && held->signal() != 0) return false;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            if (held == nullptr) {
                sleepOn(std::array{exited_.get()}, left.count());
            } else if (wait_ != nullptr) {
                wait_->waitForReadable(std::array{exited_.get(), held->wakeFd()}, left.count());
            } else {
                sleepOn(std::array{exited_.get(), held->wakeFd()}, left.count());
            }
        }
    }

    static void sleepOn(std::span<const int> fds, std::int64_t timeoutMs) {
        std::array<pollfd, 2> p{};
        for (std::size_t i = 0; i < fds.size(); ++i) p[i] = {fds[i], POLLIN, 0};
        ::poll(p.data(), fds.size(), static_cast<int>(timeoutMs));
    }

    struct Ending {
        int status = 0;
        bool stopped = false;  // it did not end by itself in time
    };

    // Closes the pipe and waits for the command to end. One that does not end in time is stopped,
    // with everything it started, so the program never hangs on it.
    // A signal sent to end the program, or a window closed, stops it as an abandoned printout is
    // stopped, and then ends the program.
    Ending stop() {
        Ending ending;
        if (pid_ <= 0) {
            input_.reset();
            return ending;
        }
        // Held before the input ends, so no signal that comes once the printout is out is missed.
        HeldEndSignals held;
        input_.reset();
        bool exited = false;
        try {
            exited = waitForExit(waits_.exitMs, ending.status, &held);
        } catch (...) {
            abandon();
            throw;
        }
        if (exited) return ending;
        if (held.signal() != 0) {
            abandon();
            throw ProgramExit{128 + held.signal(), held.signal()};
        }
        return terminate();
    }

    // Stops the command before its input ends, so a spooler never takes a printout cut short.
    void abandon() {
        if (pid_ > 0) terminate();
        input_.reset();
    }

    // SIGTERM to the command and everything it started, SIGKILL for what is left.
    Ending terminate() {
        Ending ending;
        ending.stopped = true;
        const pid_t group = pid_;
        ::kill(-group, SIGTERM);
        const bool ended = waitForExit(waits_.killMs, ending.status);
        // Whatever it started that is still there goes too, deaf to SIGTERM or not.
        ::kill(-group, SIGKILL);
        // Even SIGKILL can wait on a stuck device: then the command is left behind, not waited on.
        if (!ended && !waitForExit(waits_.killMs, ending.status)) {
            forgetChildGroup(group);
            pid_ = -1;
            exited_.reset();
        }
        return ending;
    }

    std::string command_;
    CommandWaits waits_;
    DeviceWait* wait_ = nullptr;
    FileDescriptor input_;
    // Readable once the command has exited.
    FileDescriptor exited_;
    pid_t pid_ = -1;
};

}  // namespace

std::unique_ptr<PrinterPort> openCommandPrinter(std::string_view command, CommandWaits waits) {
    return std::make_unique<CommandPrinter>(std::string(command), waits);
}

}  // namespace console
