#include "console/devices/pdf/pdf_printer.hpp"

#include <string>
#include <system_error>

#include "console/devices/pdf/pdf_render.hpp"
#include "console/file_writing.hpp"

namespace console {
namespace {

namespace fs = std::filesystem;

class PdfPrinter : public PrinterPort {
public:
    explicit PdfPrinter(fs::path target) : target_(std::move(target)) {}

    void write(std::string_view bytes) override {
        // Made with the first byte, so a target that cannot be written is reported before the
        // whole printout has gone by.
        try {
            if (pending_ == nullptr) pending_ = std::make_unique<ReplacementFile>(target_);
        } catch (const std::system_error& failure) {
            throw printerFileError(failure);
        }
        bytes_ += bytes;
        unsaved_ = true;
    }

    // The PDF holds everything printed in this run, as a printout file would.
    void finish() override {
        if (!unsaved_) return;
        std::unique_ptr<ReplacementFile> pending = std::move(pending_);
        try {
            if (pending == nullptr) pending = std::make_unique<ReplacementFile>(target_);
            pending->write(printoutPdf(bytes_, systemPaperSize()));
            pending->finish();
        } catch (const std::system_error& failure) {
            throw printerFileError(failure);
        }
        unsaved_ = false;
    }

private:
    fs::path target_;
    std::string bytes_;
    std::unique_ptr<ReplacementFile> pending_;
    bool unsaved_ = false;
};

}  // namespace

std::unique_ptr<PrinterPort> openPdfPrinter(const fs::path& target) { return std::make_unique<PdfPrinter>(target); }

void savePrintoutPdf(std::string_view printout, const fs::path& target) {
    try {
        replaceFile(target, printoutPdf(printout, systemPaperSize()));
    } catch (const std::system_error& failure) {
        throw printerFileError(failure);
    }
}

}  // namespace console
