#pragma once
// A printout drawn as a PDF: one PDF page for each page of paper, 6 lines and 12 characters to
// the inch in a monospaced font, the text kept as text so that a reader can search and copy it.
#include <string>
#include <string_view>

namespace console {

struct PaperSize {
    double widthPt = 612;  // US Letter
    double heightPt = 792;
};

// The system's paper as Debian programs read it (libpaper): PAPERSIZE, then /etc/papersize, and
// Letter when neither names a paper it knows.
PaperSize systemPaperSize();

// The whole PDF for the printout's bytes. The 8 by 11 inches of a page of continuous paper sit in
// the middle of the sheet (scaled down only on a sheet too small to hold them). Throws
// RuntimeError 68 when no monospaced font with every code page 437 glyph is installed, 57 when
// drawing fails.
std::string printoutPdf(std::string_view printout, PaperSize paper);

}  // namespace console
