#include "console/devices/pdf/pdf_plugin.hpp"

#include "console/devices/pdf/pdf_printer.hpp"

console::PrinterPort* consoleOpenPdfPrinter(const char* target) { return console::openPdfPrinter(target).release(); }
