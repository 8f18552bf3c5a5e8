/*
 * Lays lines of text out in columns as printer bytes, which the PDF printer then draws like any
 * other printout. The page count is worked out first, because each heading names it; then each
 * page is built row by row, taking one line from every column that still has one.
 */
#include "console/devices/pdf/text_pages.hpp"

#include <algorithm>

#include "console/devices/pdf/pdf_printer.hpp"

namespace console {
namespace {

constexpr const char* CondensedElite = "\x1BM\x0F";
constexpr const char* BoldOn =
    "\x1B"
    "E";
constexpr const char* BoldOff =
    "\x1B"
    "F";

std::string printable(std::string_view text, std::size_t width) {
    std::string shown(text.substr(0, width));
    // Blanks replace bytes one for one, so columns stay aligned. The unsigned cast keeps bytes
    // from 0x80 up from counting as control codes.
    for (char& c : shown) {
        if (static_cast<unsigned char>(c) < 0x20 || c == '\x7F') c = ' ';
    }
    return shown;
}

}  // namespace

std::string columnsPrintout(std::string_view title, const std::vector<std::string>& lines, int columns) {
    columns = std::max(columns, 1);
    const std::size_t width = static_cast<std::size_t>((TextPageColumns - TextColumnGap * (columns - 1)) / columns);
    const std::size_t perPage = static_cast<std::size_t>(TextPageBodyLines * columns);
    // At least one page, so an empty list still prints its title.
    const std::size_t pages = std::max<std::size_t>(1, (lines.size() + perPage - 1) / perPage);
    std::string bytes = CondensedElite;
    for (std::size_t page = 0; page < pages; ++page) {
        // A page uses 63 of its 66 lines, so the form feed is what ends it.
        if (page > 0) bytes += '\f';
        bytes += std::string(TextPageMargin, '\n');
        std::string heading = printable(title, width * 2);
        if (pages > 1) heading += "  (page " + std::to_string(page + 1) + " of " + std::to_string(pages) + ")";
        bytes += BoldOn + heading + BoldOff + "\r\n\r\n";
        for (int row = 0; row < TextPageBodyLines; ++row) {
            std::string line;
            for (int column = 0; column < columns; ++column) {
                const std::size_t index = page * perPage + static_cast<std::size_t>(column * TextPageBodyLines + row);
                if (index >= lines.size()) break;
                line.resize(static_cast<std::size_t>(column) * (width + TextColumnGap), ' ');
                line += printable(lines[index], width);
            }
            while (!line.empty() && line.back() == ' ') line.pop_back();
            bytes += line + "\r\n";
        }
    }
    return bytes;
}

void saveTextPdf(std::string_view title, const std::vector<std::string>& lines, int columns,
                 const std::string& target) {
    savePrintoutPdf(columnsPrintout(title, lines, columns), target);
}

}  // namespace console
