#include "console/devices/pdf/pdf_render.hpp"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <paper.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>

#include "console/cp437.hpp"
#include "console/devices/pdf/printout_pages.hpp"
#include "console/errors.hpp"

// fontconfig loses a few bytes, once per process, while it parses the system's font
// configuration; the leak checker of a sanitizer build is told, so that it reports only ours. Its
// quick stack walk stops in fontconfig, so only the library's name can pick the leak out.
#if defined(__SANITIZE_ADDRESS__)
#define CONSOLE_PDF_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CONSOLE_PDF_LEAK_CHECKED 1
#endif
#endif
#ifdef CONSOLE_PDF_LEAK_CHECKED
// The name is the leak checker's own hook.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" const char* __lsan_default_suppressions();
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

namespace console {

namespace {

// The paper the configuration file names (PAPERCONF, else /etc/papersize): its first word that
// is not a comment.
const struct paper* configuredPaper() {
    const char* file = systempapersizefile();
    std::ifstream in(file != nullptr ? file : "/etc/papersize");
    std::string word;
    while (in >> word) {
        if (word[0] == '#') {
            std::getline(in, word);
            continue;
        }
        return paperinfo(word.c_str());
    }
    return nullptr;
}

}  // namespace

PaperSize systemPaperSize() {
    paperinit();
    char* name = systempapername();
    const struct paper* info = name != nullptr && *name != '\0' ? paperinfo(name) : nullptr;
    // PAPERSIZE naming no paper leaves the system's setting, and only then the default.
    if (info == nullptr) info = configuredPaper();
    if (info == nullptr) info = paperinfo(defaultpapername());
    std::free(name);
    PaperSize size;
    if (info != nullptr) size = {paperpswidth(info), paperpsheight(info)};
    paperdone();
    return size;
}

namespace {

constexpr double PointsPerInch = 72;
constexpr double LineHeightPt = PointsPerInch / LinesPerInch;
constexpr double PointsPerUnit = PointsPerInch / PrinterUnitsPerInch;
constexpr double PageWidthPt = CarriageUnits * PointsPerUnit;
constexpr double PageHeightPt = LinesPerPage * LineHeightPt;
constexpr double MinimumLeftMarginPt = 18;
constexpr double UnderlineDropPt = 1.6;
constexpr double UnderlineThicknessPt = 0.6;
constexpr const char* FontFamily = "DejaVu Sans Mono";

struct CairoDeleter {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
    void operator()(cairo_font_face_t* face) const { cairo_font_face_destroy(face); }
    void operator()(cairo_scaled_font_t* font) const { cairo_scaled_font_destroy(font); }
    void operator()(cairo_font_options_t* options) const { cairo_font_options_destroy(options); }
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
template <typename T>
using Owned = std::unique_ptr<T, CairoDeleter>;

bool holdsEveryGlyph(FcPattern* font) {
    FcCharSet* glyphs = nullptr;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &glyphs) != FcResultMatch) return false;
    for (int code = 0; code < 256; ++code) {
        if (FcCharSetHasChar(glyphs, cp437ToUnicode(static_cast<std::uint8_t>(code))) == 0) return false;
    }
    return true;
}

// Where Debian's fonts-dejavu-core puts the four faces, in the order of PrinterFont::faces. Opened
// directly they spare a printout the fontconfig start-up, which costs more than the drawing.
constexpr std::array<const char*, 4> DebianFontFiles{
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Oblique.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-BoldOblique.ttf",
};

// One FreeType library for the whole process: the faces cairo keeps in its cache live as long.
FT_Library freeType() {
    static FT_Library library = [] {
        FT_Library made = nullptr;
        return FT_Init_FreeType(&made) == 0 ? made : nullptr;
    }();
    return library;
}

void closeFace(void* face) { FT_Done_Face(static_cast<FT_Face>(face)); }

// The font file as it is, when it is monospaced and holds every glyph; none when not.
Owned<cairo_font_face_t> openFontFile(const char* path) {
    FT_Face face = nullptr;
    if (freeType() == nullptr || FT_New_Face(freeType(), path, 0, &face) != 0) return nullptr;
    bool usable = FT_IS_FIXED_WIDTH(face) != 0;
    for (int code = 0; code < 256 && usable; ++code) {
        usable = FT_Get_Char_Index(face, cp437ToUnicode(static_cast<std::uint8_t>(code))) != 0;
    }
    if (!usable) {
        FT_Done_Face(face);
        return nullptr;
    }
    Owned<cairo_font_face_t> made(cairo_ft_font_face_create_for_ft_face(face, 0));
    static cairo_user_data_key_t ownsFace;
    if (cairo_font_face_set_user_data(made.get(), &ownsFace, face, closeFace) != CAIRO_STATUS_SUCCESS) {
        FT_Done_Face(face);
        return nullptr;
    }
    return made;
}

Owned<cairo_font_face_t> matchFace(const TextStyle& style) {
    Owned<FcPattern> pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(FontFamily));
    FcPatternAddInteger(pattern.get(), FC_SPACING, FC_MONO);
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, style.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, style.italic ? FC_SLANT_OBLIQUE : FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    Owned<FcPattern> match(FcFontMatch(nullptr, pattern.get(), &result));
    int spacing = 0;
    // Whatever fontconfig offers in its place must still be monospaced and hold every glyph, or
    // the columns and the box drawing would come out wrong.
    if (match == nullptr || FcPatternGetInteger(match.get(), FC_SPACING, 0, &spacing) != FcResultMatch ||
        spacing != FC_MONO || !holdsEveryGlyph(match.get())) {
        throw RuntimeError(ErrorNumber::DeviceUnavailable,
                           std::string("no monospaced font with every code page 437 glyph; install ") + FontFamily);
    }
    return Owned<cairo_font_face_t>(cairo_ft_font_face_create_for_pattern(match.get()));
}

// The four faces and the font's shape, measured at a size of one point.
struct PrinterFont {
    std::array<Owned<cairo_font_face_t>, 4> faces;
    double advanceEm = 0.6;
    double ascentEm = 0.9;
    double heightEm = 1.2;

    [[nodiscard]] cairo_font_face_t* face(const TextStyle& style) const {
        return faces[(style.bold ? 1 : 0) + (style.italic ? 2 : 0)].get();
    }
};

PrinterFont loadPrinterFont(const cairo_font_options_t* options) {
    PrinterFont font;
    for (std::size_t i = 0; i < font.faces.size(); ++i) {
        font.faces[i] = openFontFile(DebianFontFiles[i]);
        if (font.faces[i] == nullptr) font.faces[i] = matchFace(TextStyle{(i & 1) != 0, (i & 2) != 0, false});
    }
    cairo_matrix_t unit;
    cairo_matrix_init_identity(&unit);
    Owned<cairo_scaled_font_t> scaled(cairo_scaled_font_create(font.faces[0].get(), &unit, &unit, options));
    if (cairo_scaled_font_status(scaled.get()) != CAIRO_STATUS_SUCCESS) {
        throw RuntimeError(ErrorNumber::DeviceIoError, cairo_status_to_string(cairo_scaled_font_status(scaled.get())));
    }
    cairo_font_extents_t extents;
    cairo_scaled_font_extents(scaled.get(), &extents);
    cairo_text_extents_t zero;
    cairo_scaled_font_text_extents(scaled.get(), "0", &zero);
    font.advanceEm = zero.x_advance;
    font.ascentEm = extents.ascent;
    font.heightEm = extents.ascent + extents.descent;
    return font;
}

cairo_status_t appendToString(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

void drawRun(cairo_t* cr, const PrinterFont& font, const TextRun& run, double baselinePt, double sizePt) {
    std::string utf8;
    for (char32_t ch : run.text) appendUtf8(utf8, ch);
    const double pitchPt = run.pitchUnits * PointsPerUnit;
    const double xPt = run.startUnits * PointsPerUnit;
    cairo_set_font_face(cr, font.face(run.style));
    // The pitch narrows or widens the characters, as on the printer; their height stays.
    cairo_matrix_t matrix;
    cairo_matrix_init_scale(&matrix, pitchPt / font.advanceEm, sizePt);
    cairo_set_font_matrix(cr, &matrix);
    cairo_move_to(cr, xPt, baselinePt);
    cairo_show_text(cr, utf8.c_str());
    if (run.style.underline) {
        cairo_rectangle(cr, xPt, baselinePt + UnderlineDropPt, pitchPt * static_cast<double>(run.text.size()),
                        UnderlineThicknessPt);
        cairo_fill(cr);
    }
}

// Where the page's leftmost character is inked, in units from the carriage's left; -1 when the
// page has none.
int leftmostInkUnits(const PrintedPage& page) {
    int leftmost = -1;
    for (const PrintedLine& line : page.lines) {
        for (const TextRun& run : line) {
            const std::size_t first = run.text.find_first_not_of(U' ');
            if (first == std::u32string::npos) continue;
            const int units = run.startUnits + static_cast<int>(first) * run.pitchUnits;
            if (leftmost < 0 || units < leftmost) leftmost = units;
        }
    }
    return leftmost;
}

// "corvane printout, 2025-03-01": what a PDF reader shows in its title bar and a list of files.
std::string documentTitle() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[16];
    std::strftime(date, sizeof date, "%Y-%m-%d", &local);
    return std::string("corvane printout, ") + date;
}

}  // namespace

std::string printoutPdf(std::string_view printout, PaperSize paper) {
    const std::vector<PrintedPage> pages = printoutPages(printout);
    Owned<cairo_font_options_t> options(cairo_font_options_create());
    // Unhinted, so every character advances by exactly its pitch.
    cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
    const PrinterFont font = loadPrinterFont(options.get());

    std::string pdf;
    Owned<cairo_surface_t> surface(
        cairo_pdf_surface_create_for_stream(appendToString, &pdf, paper.widthPt, paper.heightPt));
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, documentTitle().c_str());
    Owned<cairo_t> cr(cairo_create(surface.get()));
    cairo_set_font_options(cr.get(), options.get());
    const double scale = std::min({1.0, paper.widthPt / PageWidthPt, paper.heightPt / PageHeightPt});
    // Centred, but never closer to the left edge than most printers can print: the lines start at
    // the carriage's left, and none reaches its right end.
    const double leftPt = std::max(MinimumLeftMarginPt, (paper.widthPt - PageWidthPt * scale) / 2);
    cairo_translate(cr.get(), leftPt, (paper.heightPt - PageHeightPt * scale) / 2);
    cairo_scale(cr.get(), scale, scale);
    // Characters as tall as a line, so that box-drawing lines join from one line to the next.
    const double sizePt = LineHeightPt / font.heightEm;
    // The quiz pages' text is indented and the answer page's starts at the carriage's left: on
    // paper a page that reaches further left is moved in to the first page's margin, so the
    // sheets of one printout line up.
    const int marginUnits = pages.empty() ? -1 : leftmostInkUnits(pages.front());
    for (const PrintedPage& page : pages) {
        const int leftmost = leftmostInkUnits(page);
        const double shiftPt = leftmost >= 0 && leftmost < marginUnits ? (marginUnits - leftmost) * PointsPerUnit : 0;
        cairo_save(cr.get());
        cairo_translate(cr.get(), shiftPt, 0);
        for (std::size_t line = 0; line < page.lines.size(); ++line) {
            const double baselinePt = static_cast<double>(line) * LineHeightPt + font.ascentEm * sizePt;
            for (const TextRun& run : page.lines[line]) drawRun(cr.get(), font, run, baselinePt, sizePt);
        }
        cairo_restore(cr.get());
        cairo_show_page(cr.get());
    }
    cairo_surface_finish(surface.get());
    const cairo_status_t status =
        cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS ? cairo_status(cr.get()) : cairo_surface_status(surface.get());
    if (status != CAIRO_STATUS_SUCCESS) throw RuntimeError(ErrorNumber::DeviceIoError, cairo_status_to_string(status));
    return pdf;
}

}  // namespace console
