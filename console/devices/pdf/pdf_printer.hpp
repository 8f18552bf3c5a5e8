#pragma once
// The PDF printer: a printer port that keeps the bytes of a printout and, once it is complete,
// draws them into a PDF file. The file is written beside its target and renamed into place, so a
// printout that fails leaves any earlier PDF at that path as it was.
#include <filesystem>
#include <memory>
#include <string_view>

#include "console/printer.hpp"

namespace console {

// The first byte already makes sure that the target can be written; finish() writes the PDF of
// everything printed so far. Failures are the printer file errors of printerFileError, the same
// as for a text printout.
std::unique_ptr<PrinterPort> openPdfPrinter(const std::filesystem::path& target);

// The printout's PDF on the system's paper, written to the target in the same way.
void savePrintoutPdf(std::string_view printout, const std::filesystem::path& target);

}  // namespace console
