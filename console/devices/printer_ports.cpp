#include "console/devices/printer_ports.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "console/devices/file_descriptor.hpp"
#include "console/devices/pdf/pdf_printer.hpp"
#include "console/errors.hpp"

namespace console {
namespace printer_io {

// Printer errors by errno: a device that is not there, one that is not ready or faults (which the
// user can fix and the step is tried again), out of paper, a timeout, other I/O.
int errorForErrno(int err, bool isFile) {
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
        throw RuntimeError(errorForErrno(n < 0 ? errno : EIO, isFile), std::strerror(errno));
    }
}

}  // namespace printer_io

namespace {

using printer_io::errorForErrno;
using printer_io::writeAll;

class FilePrinter : public PrinterPort {
public:
    explicit FilePrinter(std::filesystem::path path) : path_(std::move(path)) {}
    void write(std::string_view bytes) override {
        if (!fd_.isOpen()) {
            // Created anew by the first byte of a run, so one run's printout is the whole file.
            fd_.reset(::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
            if (!fd_.isOpen()) throw RuntimeError(errorForErrno(errno, true), path_.string());
        }
        writeAll(fd_.get(), bytes, true, 0);
    }

private:
    std::filesystem::path path_;
    FileDescriptor fd_;
};

class DevicePrinter : public PrinterPort {
public:
    explicit DevicePrinter(std::filesystem::path path) : path_(std::move(path)) {}
    void write(std::string_view bytes) override {
        if (!fd_.isOpen()) {
            // Without blocking: a missing reader or a dead printer must never hang the program.
            fd_.reset(::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
            // A FIFO with no reader answers ENXIO: nothing is there to print.
            if (!fd_.isOpen()) throw RuntimeError(errorForErrno(errno, false), path_.string());
        }
        try {
            writeAll(fd_.get(), bytes, false, 2000);
        } catch (const RuntimeError&) {
            fd_.reset();  // reopened on the retry, once the user has seen to the printer
            throw;
        }
    }

private:
    std::filesystem::path path_;
    FileDescriptor fd_;
};

}  // namespace

std::unique_ptr<PrinterPort> openPrinterPort(const char* setting, const std::filesystem::path& defaultFile) {
    if (setting == nullptr || *setting == '\0') return std::make_unique<FilePrinter>(defaultFile);
    const std::string text = setting;
    if (text[0] == '|') return openCommandPrinter(std::string_view(text).substr(1));
    if (namesPdfFile(text)) return openPdfPrinter(text);
    struct stat st{};
    const std::filesystem::path path = text;
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return std::make_unique<DevicePrinter>(path);
    if (text.rfind("/dev/", 0) == 0) return std::make_unique<DevicePrinter>(path);
    return std::make_unique<FilePrinter>(path);
}

}  // namespace console
