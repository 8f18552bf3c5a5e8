#include "console/devices/printer_ports.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "console/devices/file_descriptor.hpp"
#include "console/devices/pdf/pdf_plugin.hpp"
#include "console/devices/plugins.hpp"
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
        case ENOTDIR: return ErrorNumber::DeviceUnavailable;
        case EAGAIN:
        case EBUSY: return ErrorNumber::DeviceFault;
        case ENOSPC:
        case EDQUOT: return isFile ? ErrorNumber::DiskFull : ErrorNumber::OutOfPaper;
        case ETIMEDOUT: return ErrorNumber::DeviceTimeout;
        case EIO: return isFile ? ErrorNumber::DeviceIoError : ErrorNumber::DeviceFault;
        case EACCES:
        case EPERM:
        case EROFS:
        case EPIPE:
            // A file that cannot be written, or a reader that went away: no printer is there.
            return ErrorNumber::DeviceUnavailable;
        default: return ErrorNumber::DeviceIoError;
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

// A printout goes to a file beside the target and takes its place only once it is complete, so a
// full disk or a printout cut short leaves the earlier printout whole.
class FilePrinter : public PrinterPort {
public:
    explicit FilePrinter(std::filesystem::path path) : path_(std::move(path)) {}
    FilePrinter(const FilePrinter&) = delete;
    FilePrinter& operator=(const FilePrinter&) = delete;
    ~FilePrinter() override { abandon(); }
    void write(std::string_view bytes) override {
        if (!fd_.isOpen()) begin();
        writeAll(fd_.get(), bytes, true, 0);
    }
    void finish() override {
        if (!fd_.isOpen()) return;
        // Space the file system only finds short of when the data goes out counts too.
        if (::fsync(fd_.get()) != 0 || ::close(fd_.release()) != 0 ||
            ::rename(partial_.c_str(), target_.c_str()) != 0) {
            const int err = errno;
            abandon();
            throw RuntimeError(errorForErrno(err, true), target_.string());
        }
        partial_.clear();
    }

private:
    void begin() {
        // A link to the printout file is kept: the printout replaces the file it points to.
        std::error_code ec;
        target_ = std::filesystem::canonical(path_, ec);
        if (ec) target_ = path_;
        partial_ = target_;
        partial_ += ".partial-" + std::to_string(::getpid());
        fd_.reset(::open(partial_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        if (!fd_.isOpen()) {
            const int err = errno;
            partial_.clear();
            throw RuntimeError(errorForErrno(err, true), target_.string());
        }
    }
    void abandon() {
        fd_.reset();
        if (!partial_.empty()) ::unlink(partial_.c_str());
        partial_.clear();
    }

    std::filesystem::path path_;
    std::filesystem::path target_;
    std::filesystem::path partial_;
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

// The PDF printer from its plug-in, loaded by the first byte printed: a run that prints nothing
// never maps cairo. Without the plug-in the printer is not there (68), as for any device.
class PdfPrinterWhenNeeded : public PrinterPort {
public:
    explicit PdfPrinterWhenNeeded(std::string target) : target_(std::move(target)) {}
    void write(std::string_view bytes) override {
        if (!port_) {
            auto* open = pluginFunction<OpenPdfPrinterFunction>(PdfPluginFile, OpenPdfPrinterSymbol);
            if (open == nullptr) throw RuntimeError(ErrorNumber::DeviceUnavailable, pluginFailure(PdfPluginFile));
            port_.reset(open(target_.c_str()));
        }
        port_->write(bytes);
    }
    void finish() override {
        if (port_) port_->finish();
    }

private:
    std::string target_;
    std::unique_ptr<PrinterPort> port_;
};

}  // namespace

bool namesPdfFile(std::string_view setting) {
    constexpr std::string_view Suffix = ".pdf";
    if (setting.size() < Suffix.size()) return false;
    const std::string_view end = setting.substr(setting.size() - Suffix.size());
    for (std::size_t i = 0; i < Suffix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(end[i])) != Suffix[i]) return false;
    }
    return true;
}

std::unique_ptr<PrinterPort> openPrinterPort(const char* setting, const std::filesystem::path& defaultFile) {
    if (setting == nullptr || *setting == '\0') return std::make_unique<FilePrinter>(defaultFile);
    const std::string text = setting;
    if (text[0] == '|') return openCommandPrinter(std::string_view(text).substr(1));
    if (namesPdfFile(text)) return std::make_unique<PdfPrinterWhenNeeded>(text);
    struct stat st {};
    const std::filesystem::path path = text;
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return std::make_unique<DevicePrinter>(path);
    if (text.rfind("/dev/", 0) == 0) return std::make_unique<DevicePrinter>(path);
    return std::make_unique<FilePrinter>(path);
}

}  // namespace console
