#pragma once
// What the PDF plug-in offers: the programs load it when a printout goes to a PDF file, so a run
// that prints no PDF never maps cairo and the font libraries.
#include "console/printer.hpp"

namespace console {

inline constexpr const char* PdfPluginFile = "libconsole-pdf.so";
// A new PDF printer port for the target path (a file name in the system's encoding).
using OpenPdfPrinterFunction = PrinterPort*(const char* target);
inline constexpr const char* OpenPdfPrinterSymbol = "consoleOpenPdfPrinter";
// Plain text (code page 437, one line per '\n') in `columns` columns a page under `title`,
// written as a PDF to the target as the printer writes a printout; throws its RuntimeErrors.
using SaveTextPdfFunction = void(const char* title, const char* text, int columns, const char* target);
inline constexpr const char* SaveTextPdfSymbol = "consoleSaveTextPdf";

}  // namespace console

extern "C" console::PrinterPort* consoleOpenPdfPrinter(const char* target);
extern "C" void consoleSaveTextPdf(const char* title, const char* text, int columns, const char* target);
