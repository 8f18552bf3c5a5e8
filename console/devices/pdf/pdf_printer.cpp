#include "console/devices/pdf/pdf_printer.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/devices/pdf/pdf_render.hpp"
#include "console/errors.hpp"

namespace console {
namespace {

namespace fs = std::filesystem;

// As for any printer file: a full disk is 61, a failing disk 57, and a file that cannot be
// written at all means that no printer is there (68).
RuntimeError fileError(int err, const fs::path& path) {
    int number = ErrorNumber::DeviceUnavailable;
    if (err == ENOSPC || err == EDQUOT) number = ErrorNumber::DiskFull;
    if (err == EIO) number = ErrorNumber::DeviceIoError;
    return RuntimeError(number, path.string() + ": " + std::strerror(err));
}

// A file written beside its target, which takes the target's place only once it is whole; until
// then, and when it fails, the target stays as it was.
class PendingFile {
public:
    explicit PendingFile(const fs::path& target) : target_(target) {
        std::string name = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
        fd_ = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd_ < 0) throw fileError(errno, target_);
        path_ = name;
    }
    ~PendingFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    void commit(std::string_view bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) throw fileError(n < 0 ? errno : EIO, target_);
            done += static_cast<std::size_t>(n);
        }
        // mkostemp makes the file for its owner alone; a printout is as readable as any new file.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd_, 0666 & ~mask);
        // On the disk before the rename, so that the name never points at a file cut short.
        if (::fsync(fd_) != 0) throw fileError(errno, target_);
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) throw fileError(errno, target_);
        if (::rename(path_.c_str(), target_.c_str()) != 0) throw fileError(errno, target_);
        path_.clear();
    }

private:
    fs::path target_;
    std::string path_;
    int fd_ = -1;
};

class PdfPrinter : public PrinterPort {
public:
    explicit PdfPrinter(fs::path target) : target_(std::move(target)) {}

    void write(std::string_view bytes) override {
        // Made with the first byte, so a target that cannot be written is reported before the
        // whole printout has gone by.
        if (pending_ == nullptr) pending_ = std::make_unique<PendingFile>(target_);
        bytes_ += bytes;
        unsaved_ = true;
    }

    // The PDF holds everything printed in this run, as a printout file would.
    void finish() override {
        if (!unsaved_) return;
        try {
            if (pending_ == nullptr) pending_ = std::make_unique<PendingFile>(target_);
            pending_->commit(printoutPdf(bytes_, systemPaperSize()));
        } catch (...) {
            pending_.reset();
            throw;
        }
        pending_.reset();
        unsaved_ = false;
    }

private:
    fs::path target_;
    std::string bytes_;
    std::unique_ptr<PendingFile> pending_;
    bool unsaved_ = false;
};

}  // namespace

std::unique_ptr<PrinterPort> openPdfPrinter(const fs::path& target) { return std::make_unique<PdfPrinter>(target); }

void savePrintoutPdf(std::string_view printout, const fs::path& target) {
    PendingFile pending(target);
    pending.commit(printoutPdf(printout, systemPaperSize()));
}

}  // namespace console
