#pragma once
// What a dot-matrix printer on continuous paper makes of the bytes it is sent: pages of lines,
// each line a few runs of styled characters at their places across the carriage. Pure data, so
// the interpretation is tested with tables of bytes and no drawing.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace console {

// Places across the carriage are counted in 1/120 inch, where every pitch is a whole number.
inline constexpr int PrinterUnitsPerInch = 120;
// 96 columns at 12 characters per inch: the width that a printout is laid out for.
inline constexpr int CarriageUnits = 8 * PrinterUnitsPerInch;
inline constexpr int LinesPerInch = 6;
inline constexpr int LinesPerPage = 66;

struct TextStyle {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const TextStyle&) const = default;
};

// Characters side by side in one style and pitch.
struct TextRun {
    int startUnits = 0;  // from the left end of the carriage
    int pitchUnits = 0;  // the width of each character
    TextStyle style;
    std::u32string text;
};

using PrintedLine = std::vector<TextRun>;

struct PrintedPage {
    std::array<PrintedLine, LinesPerPage> lines;
};

// The pages that the bytes fill. A page is a page of paper once anything reaches it: a
// character, a line feed or a form feed; a printout that ends at the foot of a page has no
// empty page after it.
std::vector<PrintedPage> printoutPages(std::string_view bytes);

}  // namespace console
