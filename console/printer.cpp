#include "console/printer.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console/devices/pdf/pdf_printer.hpp"
#include "console/errors.hpp"
#include "console/screen_model.hpp"

namespace console {

void PrinterLine::print(std::string_view bytes) {
    for (char c : bytes) {
        // A line that reaches the width is broken before the character that would pass it.
        if (column_ > width_) {
            buffer_ += "\r\n";
            column_ = 1;
        }
        buffer_ += c;
        ++column_;
    }
}

void PrinterLine::printNumber(long long value) { print(printedNumber(value)); }

void PrinterLine::tab(int column) {
    if (column_ > column) newLine();
    while (column_ < column) print(" ");
}

void PrinterLine::newLine() {
    buffer_ += "\r\n";
    column_ = 1;
    flush();
}

void PrinterLine::flush() {
    if (buffer_.empty()) return;
    std::string line;
    line.swap(buffer_);
    send(line);
}

void PrinterLine::finish() {
    flush();
    port_->finish();
}

void PrinterLine::send(std::string_view bytes) { port_->write(bytes); }

namespace {

// Printer errors by errno: a device that is not there, one that is not ready or faults (which the
// user can fix and the step is tried again), out of paper, a timeout, other I/O.
int printerErrorForErrno(int err, bool isFile) {
    switch (err) {
        case ENOENT:
        case ENXIO:
        case ENODEV:
        case ENOTDIR:
            return ErrorNumber::DeviceUnavailable;
        case EAGAIN:
        case EBUSY:
            return ErrorNumber::DeviceFault;
        case ENOSPC:
        case EDQUOT:
            return isFile ? ErrorNumber::DiskFull : ErrorNumber::OutOfPaper;
        case ETIMEDOUT:
            return ErrorNumber::DeviceTimeout;
        case EIO:
            return isFile ? ErrorNumber::DeviceIoError : ErrorNumber::DeviceFault;
        case EACCES:
        case EPERM:
        case EROFS:
        case EPIPE:
            // A file that cannot be written, or a reader that went away: no printer is there.
            return ErrorNumber::DeviceUnavailable;
        default:
            return ErrorNumber::DeviceIoError;
    }
}

void writeAll(int fd, std::string_view bytes, bool isFile, int timeoutMs) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            // A device opened without blocking that is busy: give it a moment, then call it
            // not ready so the user can see to it.
            pollfd p{fd, POLLOUT, 0};
            // Ready or in error: the next write says which.
            if (::poll(&p, 1, timeoutMs) > 0) continue;
            throw RuntimeError(ErrorNumber::DeviceFault, "printer not ready");
        }
        throw RuntimeError(printerErrorForErrno(n < 0 ? errno : EIO, isFile), std::strerror(errno));
    }
}

class FilePrinter : public PrinterPort {
public:
    explicit FilePrinter(std::filesystem::path path) : path_(std::move(path)) {}
    ~FilePrinter() override {
        if (fd_ >= 0) ::close(fd_);
    }
    void write(std::string_view bytes) override {
        if (fd_ < 0) {
            // Created anew by the first byte of a run, so one run's printout is the whole file.
            fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd_ < 0) throw RuntimeError(printerErrorForErrno(errno, true), path_.string());
        }
        writeAll(fd_, bytes, true, 0);
    }

private:
    std::filesystem::path path_;
    int fd_ = -1;
};

class DevicePrinter : public PrinterPort {
public:
    explicit DevicePrinter(std::filesystem::path path) : path_(std::move(path)) {}
    ~DevicePrinter() override {
        if (fd_ >= 0) ::close(fd_);
    }
    void write(std::string_view bytes) override {
        if (fd_ < 0) {
            // Without blocking: a missing reader or a dead printer must never hang the program.
            fd_ = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            if (fd_ < 0) {
                // A FIFO with no reader answers ENXIO: nothing is there to print.
                throw RuntimeError(printerErrorForErrno(errno, false), path_.string());
            }
        }
        try {
            writeAll(fd_, bytes, false, 2000);
        } catch (const RuntimeError&) {
            ::close(fd_);
            fd_ = -1;  // reopened on the retry, once the user has seen to the printer
            throw;
        }
    }

private:
    std::filesystem::path path_;
    int fd_ = -1;
};

class CommandPrinter : public PrinterPort {
public:
    explicit CommandPrinter(std::string command) : command_(std::move(command)) {}
    ~CommandPrinter() override { stop(); }
    void write(std::string_view bytes) override {
        if (fd_ < 0) start();
        try {
            writeAll(fd_, bytes, false, 5000);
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
        if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
            throw RuntimeError(ErrorNumber::DeviceUnavailable, command_);
        }
        throw RuntimeError(ErrorNumber::DeviceIoError, command_ + " failed");
    }

private:
    void start() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) throw RuntimeError(ErrorNumber::DeviceUnavailable, "pipe");
        // A command that cannot be started is a device that is not there: exec failure is
        // reported back through a second pipe.
        int report[2];
        if (::pipe2(report, O_CLOEXEC) != 0) {
            ::close(fds[0]);
            ::close(fds[1]);
            throw RuntimeError(ErrorNumber::DeviceUnavailable, "pipe");
        }
        const pid_t pid = ::fork();
        if (pid < 0) {
            ::close(fds[0]);
            ::close(fds[1]);
            ::close(report[0]);
            ::close(report[1]);
            throw RuntimeError(ErrorNumber::DeviceUnavailable, "fork");
        }
        if (pid == 0) {
            ::dup2(fds[0], 0);
            const int devnull = ::open("/dev/null", O_WRONLY);
            if (devnull >= 0) {
                ::dup2(devnull, 1);
                ::dup2(devnull, 2);
            }
            ::signal(SIGPIPE, SIG_DFL);
            ::execl("/bin/sh", "sh", "-c", command_.c_str(), static_cast<char*>(nullptr));
            const char failed = 1;
            (void)!::write(report[1], &failed, 1);
            ::_exit(127);
        }
        ::close(fds[0]);
        ::close(report[1]);
        char failed = 0;
        const bool execFailed = ::read(report[0], &failed, 1) == 1;
        ::close(report[0]);
        if (execFailed) {
            ::close(fds[1]);
            ::waitpid(pid, nullptr, 0);
            throw RuntimeError(ErrorNumber::DeviceUnavailable, command_);
        }
        // The shell started; give it a moment to fail on a command it cannot find (status 127).
        pid_ = pid;
        fd_ = fds[1];
        // Without blocking, so a command that stops reading is a printer that is not ready.
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
        ::signal(SIGPIPE, SIG_IGN);
        for (int i = 0; i < 10; ++i) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                ::close(fd_);
                fd_ = -1;
                if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
                    throw RuntimeError(ErrorNumber::DeviceUnavailable, command_);
                }
                throw RuntimeError(ErrorNumber::DeviceIoError, command_);
            }
            ::usleep(5000);
        }
    }
    // Closes the pipe and waits for the command to end; its exit status. A command that does not
    // end within a few seconds of its end of input is stopped, so the program never hangs on it.
    int stop() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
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
    int fd_ = -1;
    pid_t pid_ = -1;
};

}  // namespace

std::unique_ptr<PrinterPort> openPrinterPort(const char* setting, const std::filesystem::path& directory) {
    if (setting == nullptr || *setting == '\0') return std::make_unique<FilePrinter>(directory / "corvane.prn");
    const std::string text = setting;
    if (text[0] == '|') return std::make_unique<CommandPrinter>(text.substr(1));
    if (namesPdfFile(text)) return openPdfPrinter(text);
    struct stat st{};
    const std::filesystem::path path = text;
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return std::make_unique<DevicePrinter>(path);
    if (text.rfind("/dev/", 0) == 0) return std::make_unique<DevicePrinter>(path);
    return std::make_unique<FilePrinter>(path);
}

}  // namespace console
