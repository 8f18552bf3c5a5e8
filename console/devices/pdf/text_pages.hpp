#pragma once
// Plain text laid out as pages of a printout, so the PDF printer draws it as it draws a quiz:
// lines in columns side by side, down the first column of a page and then the next, under a
// title on every page.
#include <string>
#include <string_view>
#include <vector>

namespace console {

// Condensed elite, 20 characters to the inch: 160 across the carriage, three blank lines above
// and below, and the title and a blank line at the top of each page.
inline constexpr int TextPageColumns = 160;
inline constexpr int TextColumnGap = 4;
inline constexpr int TextPageMargin = 3;
inline constexpr int TextPageBodyLines = 66 - 2 * TextPageMargin - 2;

// The printout bytes of `lines` (code page 437) in `columns` columns a page, each as wide as
// the carriage allows after the gaps between them; a longer line is cut, and a character that a
// printer would take as a command is printed as a blank.
std::string columnsPrintout(std::string_view title, const std::vector<std::string>& lines, int columns);

// The same, written as a PDF to the target in the way the PDF printer writes a printout.
void saveTextPdf(std::string_view title, const std::vector<std::string>& lines, int columns, const std::string& target);

}  // namespace console
