/*
 * C entry points for the PDF code, which turn plain pointers into the types its functions take.
 */
#include "console/devices/pdf/pdf_plugin.hpp"

#include <string>
#include <string_view>
#include <vector>

#include "console/devices/pdf/pdf_printer.hpp"
#include "console/devices/pdf/text_pages.hpp"

// release() hands the port to the caller, who must delete it.
console::PrinterPort* consoleOpenPdfPrinter(const char* target) { return console::openPdfPrinter(target).release(); }

void consoleSaveTextPdf(const char* title, const char* text, int columns, const char* target) {
    std::vector<std::string> lines;
    std::string_view rest = text;
    // A final '\n' adds no empty line: "a\n" gives one line, "a\n\n" two.
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        lines.emplace_back(rest.substr(0, end));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    console::saveTextPdf(title, lines, columns, target);
}
