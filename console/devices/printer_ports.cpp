#include "console/devices/printer_ports.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "console/devices/pdf/pdf_plugin.hpp"
#include "console/devices/plugins.hpp"
#include "console/errors.hpp"
#include "console/file_descriptor.hpp"
#include "console/file_writing.hpp"

namespace console {
namespace printer_io {

void writeAll(int fd, std::string_view bytes, PrinterTarget target, int busyWaitMs) {
    const int err = console::writeAll(fd, bytes, busyWaitMs);
    // A device opened without blocking that stayed busy is not ready: the user can see to it.
    if (err == EAGAIN) throw RuntimeError(ErrorNumber::DeviceFault, "printer not ready");
    if (err != 0) throw RuntimeError(printerErrorForErrno(err, target), std::strerror(err));
}

}  // namespace printer_io

namespace {

// A link to the printout file is kept: the printout replaces the file it points to.
std::filesystem::path printoutTarget(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::path target = std::filesystem::canonical(path, ec);
    return ec ? path : target;
}

// A printout goes to a file beside the target and takes its place only once it is complete, so a
// full disk or a printout cut short leaves the earlier printout whole.
class FilePrinter : public PrinterPort {
public:
    explicit FilePrinter(std::filesystem::path path) : path_(std::move(path)) {
        clearLeftoverTemporaries(printoutTarget(path_));
    }
    void write(std::string_view bytes) override {
        try {
            if (!file_) file_ = std::make_unique<ReplacementFile>(printoutTarget(path_));
            file_->write(bytes);
        } catch (const std::system_error& failure) {
            throw printerFileError(failure);
        }
    }
    void finish() override {
        if (!file_) return;
        const std::unique_ptr<ReplacementFile> file = std::move(file_);
        try {
            file->finish();
        } catch (const std::system_error& failure) {
            throw printerFileError(failure);
        }
    }

private:
    std::filesystem::path path_;
    std::unique_ptr<ReplacementFile> file_;
};

class DevicePrinter : public PrinterPort {
public:
    explicit DevicePrinter(std::filesystem::path path) : path_(std::move(path)) {}
    void write(std::string_view bytes) override {
        if (!fd_.isOpen()) {
            // Without blocking: a missing reader or a dead printer must never hang the program.
            fd_.reset(::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
            // A FIFO with no reader answers ENXIO: nothing is there to print.
            if (!fd_.isOpen()) {
                throw RuntimeError(printerErrorForErrno(errno, PrinterTarget::Device), path_.string());
            }
        }
        try {
            printer_io::writeAll(fd_.get(), bytes, PrinterTarget::Device, 2000);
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
    explicit PdfPrinterWhenNeeded(std::string target) : target_(std::move(target)) {
        clearLeftoverTemporaries(target_);
    }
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
