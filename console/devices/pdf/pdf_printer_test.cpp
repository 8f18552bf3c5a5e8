/*
 * Prints bytes through a PDF port into a scratch folder, reads the file back with the poppler
 * tools, and compares pages, words, fonts and sizes with what the same bytes should give. The
 * paper comes from the environment, so tests that depend on one size hold a PaperSetting while
 * they print and read. Other tests check the file handling: when the target is replaced, what is
 * left beside it, and which error number a fault gives. Tests on the fixture are skipped without
 * poppler; the plain ones need no PDF reader.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "console/devices/pdf/pdf_printer.hpp"
#include "console/devices/pdf/pdf_render.hpp"
#include "console/devices/printer_ports.hpp"
#include "console/errors.hpp"
#include "testing/error_of.hpp"
#include "testing/file_bytes.hpp"
#include "testing/full_disk.hpp"
#include "testing/pdf_readback.hpp"
#include "testing/read_only_dir.hpp"
#include "testing/scratch_dir.hpp"

namespace console {
namespace {

namespace fs = std::filesystem;
using namespace pdf_readback;

// Sets the paper that libpaper reads for the life of the object.
class PaperSetting {
public:
    // Both old values are saved in the initialisers, before the body changes either variable. A
    // null argument removes its variable, so PaperSetting("letter") also hides a PAPERCONF set
    // outside the test.
    PaperSetting(const char* papersize, const char* paperconf = nullptr)
        : papersize_(saved("PAPERSIZE")), paperconf_(saved("PAPERCONF")) {
        set("PAPERSIZE", papersize);
        set("PAPERCONF", paperconf);
    }
    // A copy would restore the old environment when it died, while the first object was still
    // meant to hold its setting.
    PaperSetting(const PaperSetting&) = delete;
    PaperSetting& operator=(const PaperSetting&) = delete;
    ~PaperSetting() {
        set("PAPERSIZE", papersize_ ? papersize_->c_str() : nullptr);
        set("PAPERCONF", paperconf_ ? paperconf_->c_str() : nullptr);
    }

private:
    // Copies the text, since a later setenv or unsetenv may invalidate the pointer getenv returns.
    // An unset variable stays distinct from an empty one, so the destructor can remove it again.
    static std::optional<std::string> saved(const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    }
    static void set(const char* name, const char* value) {
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    std::optional<std::string> papersize_;
    std::optional<std::string> paperconf_;
};

// A set, because directory_iterator gives the entries in no particular order.
std::set<std::string> filesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

// One whole printout: without finish() the target would not be written at all.
void print(const fs::path& target, const std::string& bytes) {
    auto port = openPdfPrinter(target);
    port->write(bytes);
    port->finish();
}

class PdfPrinterTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!popplerInstalled()) GTEST_SKIP() << "poppler-utils is not installed";
    }
    ScratchDir scratch{"pdf-printer"};
    // Refers into scratch, so it must be declared after it.
    const fs::path& dir = scratch.path();
};

TEST(PdfSetting, APathEndingInPdfInAnyCaseIsAPdfFile) {
    struct Case {
        const char* setting;
        bool pdf;
    };
    // The dot is part of the ending: "quizpdf" and a bare "pdf" do not count, nor does ".pdf"
    // further inside the name.
    const Case cases[] = {{"quiz.pdf", true},      {"/tmp/Quiz.PDF", true}, {"a.Pdf", true}, {"pdf", false},
                          {"quiz.pdf.prn", false}, {"quizpdf", false},      {"", false}};
    for (const Case& c : cases) EXPECT_EQ(namesPdfFile(c.setting), c.pdf) << c.setting;
}

TEST(PaperSize, PapersizeThenThePaperFileThenLetter) {
    ScratchDir scratch{"paper"};
    const fs::path a4File = scratch.path() / "papersize";
    std::ofstream(a4File) << "a4\n";
    const std::string conf = a4File.string();
    // This file is never created. Naming it keeps the machine's own paper file from deciding the
    // cases that expect the default.
    const std::string none = (scratch.path() / "none").string();
    struct Case {
        const char* papersize;
        const char* paperconf;
        double widthPt;
        double heightPt;
    };
    // Sizes are in whole points, compared after rounding: A4 is 595.276 by 841.89 and so counts as
    // 595 by 842.
    const Case cases[] = {
        {"letter", nullptr, 612, 792},
        {"A4", none.c_str(), 595, 842},
        {"letter", conf.c_str(), 612, 792},
        {nullptr, conf.c_str(), 595, 842},
        {nullptr, none.c_str(), 612, 792},
        {"no-such-paper", none.c_str(), 612, 792},
        {"no-such-paper", conf.c_str(), 595, 842},  // a paper PAPERSIZE does not name leaves the file's
    };
    for (const Case& c : cases) {
        PaperSetting setting(c.papersize, c.paperconf);
        const PaperSize paper = systemPaperSize();
        EXPECT_EQ(std::lround(paper.widthPt), c.widthPt) << (c.papersize != nullptr ? c.papersize : "unset");
        EXPECT_EQ(std::lround(paper.heightPt), c.heightPt) << (c.papersize != nullptr ? c.papersize : "unset");
    }
}

// Code page 437 as text, sixteen to a line: every code but the printer's controls, and 255, the
// no-break space, which reads back as a blank.
std::string glyphLines() {
    std::string out;
    int inLine = 0;
    for (int code = 1; code < 255; ++code) {
        if (code == '\n' || code == '\f' || code == '\r' || code == 0x0F || code == 0x12 || code == 0x1B) continue;
        out += static_cast<char>(code);
        out += ' ';
        if (++inLine == 16) {
            out += "\r\n";
            inLine = 0;
        }
    }
    // 254 codes less the six skipped make 248: fifteen full lines and a last one of eight, which
    // the loop leaves without its line end.
    return out + "\r\n";
}

TEST_F(PdfPrinterTest, EachPrintedPageIsASheetWithTheSameTextLineByLine) {
    // The literals are split after \x1B because a hex escape takes every hex digit that follows:
    // "\x1BE" would be read as one number.
    std::string printout =
        "\r\n\r\n\x1B"
        "E   Heading in bold\x1B"
        "F\r\n\r\n" +
        glyphLines();
    // With 4 lines for the heading and 16 of glyphs, these 60 and the 60 below make 140 lines. At
    // 66 a page that is two full sheets and 8 lines on a third, hence the 3 pages expected.
    for (int i = 0; i < 60; ++i)
        printout +=
            "\x1B"
            "4" +
            std::to_string(i) +
            "\x1B"
            "5 " +
            std::string(80, 'w') + "\r\n";
    // Each x stands one column further right than the last, so an error in horizontal placement
    // shows up as a wrong number of leading blanks.
    for (int i = 0; i < 60; ++i) printout += std::string(static_cast<std::size_t>(i), ' ') + "x\r\n";
    struct Case {
        const char* papersize;
        PaperSize paper;
        const char* name;
    };
    const Case cases[] = {{"letter", {612, 792}, "Letter"}, {"a4", {595.276, 841.89}, "A4"}};
    for (const Case& c : cases) {
        PaperSetting setting(c.papersize);
        const fs::path pdf = dir / (std::string(c.name) + ".pdf");
        print(pdf, printout);
        const PdfInfo info = pdfInfo(pdf);
        EXPECT_EQ(info.pages, 3) << c.name;
        EXPECT_EQ(std::lround(info.widthPt), std::lround(c.paper.widthPt)) << c.name;
        EXPECT_EQ(std::lround(info.heightPt), std::lround(c.paper.heightPt)) << c.name;
        // The expected pages are taken from the printout's bytes, not from the PDF.
        const auto expected = printoutTextPages(printout);
        const auto pages = pdfPageLines(pdf, c.paper);
        // Stops here on a mismatch, since the loop indexes both lists by the same page number.
        ASSERT_EQ(pages.size(), expected.size()) << c.name;
        for (std::size_t p = 0; p < pages.size(); ++p) {
            for (std::size_t line = 0; line < 66; ++line) {
                EXPECT_EQ(pages[p][line], expected[p][line]) << c.name << " page " << p + 1 << " line " << line + 1;
            }
        }
    }
    // The text stays text: what a reader would copy from the page.
    const std::vector<std::string> layout = layoutPages(dir / "A4.pdf");
    // An empty list would make layout[0] below invalid, so this must stop the test.
    ASSERT_EQ(layout.size(), 3u);
    EXPECT_NE(layout[0].find("Heading in bold"), std::string::npos);
    EXPECT_NE(layout[0].find("╔ ╩ ╦ ╠ ═ ╬"), std::string::npos) << layout[0];
}

// A quiz's pages are indented and its answer page is not: on paper the answer page keeps the quiz
// pages' margin. The document's title names the program and the day.
TEST_F(PdfPrinterTest, TheAnswerPageKeepsTheQuizPagesMarginAndTheDocumentHasATitle) {
    std::string printout;
    // Exactly 66 lines fill the first page, so the answers open the second. The quiz page's
    // leftmost text is 3 columns in and the answer page's is at column 0, so printoutPdf has to
    // shift the second page by 3 columns.
    for (int line = 0; line < 66; ++line) printout += line % 2 == 0 ? "   Quiz line\r\n" : "     1. a question\r\n";
    printout += "Answers for player  1\r\n 1) a Gen 1:1         2) b Ex 2:2\r\n";
    const fs::path pdf = dir / "margins.pdf";
    print(pdf, printout);
    std::size_t pages = 0;
    const std::vector<PdfWord> words = pdfWords(pdf, &pages);
    // Must hold before the loop, where word.page indexes an array of two.
    ASSERT_EQ(pages, 2u);
    std::array<double, 2> leftmostPt{1e9, 1e9};
    for (const PdfWord& word : words) leftmostPt[word.page] = std::min(leftmostPt[word.page], word.xMinPt);
    EXPECT_NEAR(leftmostPt[1], leftmostPt[0], 0.5);

    char today[16];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(today, sizeof today, "%Y-%m-%d", &local);
    const std::string info = run("pdfinfo '" + pdf.string() + "'").out;
    const std::size_t title = info.find("Title:");
    ASSERT_NE(title, std::string::npos) << info;
    // Only the title's own line is searched, so a date elsewhere in pdfinfo's output cannot
    // satisfy the check.
    const std::string titleLine = info.substr(title, info.find('\n', title) - title);
    EXPECT_NE(titleLine.find(std::string(" corvane printout, ") + today), std::string::npos) << titleLine;
}

TEST_F(PdfPrinterTest, EachStyleHasItsFaceAndEachPitchItsWidth) {
    struct Case {
        std::string bytes;
        std::string font;
        double widthPt;  // of the word "abcd"
    };
    // The widths follow from characters per inch: 24 points for four characters is 6 each, or 72 /
    // 6 = 12 to the inch. In the same way 28.8 means 10, 19.2 means 15 and 14.4 means 20. The last
    // case is underlined, which is drawn as a rectangle and so changes neither font nor width.
    const Case cases[] = {
        {"abcd", "DejaVuSansMono", 24},
        {"\x1B"
         "Eabcd",
         "DejaVuSansMono-Bold", 24},
        {"\x1B"
         "4abcd",
         "DejaVuSansMono-Oblique", 24},
        {"\x1B"
         "E\x1B"
         "4abcd",
         "DejaVuSansMono-BoldOblique", 24},
        {"\x1B"
         "Pabcd",
         "DejaVuSansMono", 28.8},
        {"\x1B"
         "gabcd",
         "DejaVuSansMono", 19.2},
        {"\x0F"
         "abcd",
         "DejaVuSansMono", 14.4},
        {"\x1B"
         "-1abcd",
         "DejaVuSansMono", 24},
    };
    // The paper is fixed because printoutPdf scales the page down to fit a smaller sheet, and the
    // word widths would shrink with it.
    PaperSetting setting("letter");
    for (const Case& c : cases) {
        const fs::path pdf = dir / "style.pdf";
        print(pdf, c.bytes + "\r\n");
        const std::vector<std::string> fonts = pdfFonts(pdf);
        // The whole list is compared, so a second face in the file fails the case too.
        EXPECT_EQ(fonts, std::vector<std::string>{c.font}) << testing::PrintToString(c.bytes);
        const std::vector<PdfWord> words = pdfWords(pdf);
        ASSERT_EQ(words.size(), 1u) << testing::PrintToString(c.bytes);
        EXPECT_EQ(words[0].text, U"abcd");
        EXPECT_NEAR(words[0].xMaxPt - words[0].xMinPt, c.widthPt, 0.05) << testing::PrintToString(c.bytes);
    }
}

TEST_F(PdfPrinterTest, TheFileTakesItsPlaceOnlyWhenThePrintoutIsComplete) {
    const fs::path pdf = dir / "quiz.pdf";
    std::ofstream(pdf) << "an earlier PDF";
    {
        // The port is destroyed at the end of this block without finish(), which has to discard
        // the half-made file and leave the target alone.
        auto port = openPdfPrinter(pdf);
        port->write("half a printout\r\n");
        EXPECT_EQ(fileBytes(pdf), "an earlier PDF");
    }
    EXPECT_EQ(fileBytes(pdf), "an earlier PDF") << "a printout that never finished";
    EXPECT_EQ(filesIn(dir), std::set<std::string>{"quiz.pdf"}) << "nothing left beside it";

    auto port = openPdfPrinter(pdf);
    port->write("first\r\n");
    port->finish();
    EXPECT_EQ(fileBytes(pdf).substr(0, 5), "%PDF-");
    EXPECT_EQ(filesIn(dir), std::set<std::string>{"quiz.pdf"});
    struct stat st {};
    ASSERT_EQ(::stat(pdf.c_str(), &st), 0);
    // umask can be read only by setting it, so the old mask is put back at once. With a mask of
    // 022 the expected mode is 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << "as readable as any new file";

    // The port keeps its bytes after finish(), so the second PDF is drawn from both lines, and
    // "second" is at index 1 of the first page.
    port->write("second\r\n");
    port->finish();
    EXPECT_EQ(pdfPageLines(pdf, systemPaperSize()).at(0).at(1), "second") << "the run's whole printout";
}

// A printout to a file and one to a PDF meet the same faults of the file system alike.
TEST(PrinterFiles, TheSameFaultGivesTheSameNumberOnEveryPrinter) {
    ScratchDir scratch("printer-files");
    const fs::path& dir = scratch.path();
    // Each port adds its own ending to the stem, so both names must exist as folders.
    fs::create_directories(dir / "folder.prn");
    fs::create_directories(dir / "folder.pdf");
    ReadOnlyDir readOnly(dir / "read-only", [](const fs::path&) {});
    FullDisk disk(dir / "disk");
    if (disk.mounted()) disk.fill();
    // The 300-character name is over the 255 bytes that Linux file systems commonly allow.
    const struct {
        std::string fault;
        fs::path stem;  // the target without its ending
        bool possible;
        int number;
    } cases[] = {
        {"a folder as the target", dir / "folder", true, ErrorNumber::DeviceIoError},
        {"a 300-character name", dir / std::string(300, 'n'), true, ErrorNumber::DeviceIoError},
        {"a missing folder", dir / "missing" / "quiz", true, ErrorNumber::DeviceUnavailable},
        {"a read-only folder", readOnly.path() / "quiz", readOnly.failure().empty(), ErrorNumber::DeviceUnavailable},
        {"a full disk", disk.path() / "quiz", disk.mounted(), ErrorNumber::DiskFull},
    };
    for (const auto& c : cases) {
        if (!c.possible) continue;  // needs root
        const std::string text = c.stem.string() + ".prn";
        auto textPrinter = openPrinterPort(text.c_str(), dir / "corvane.prn");
        // Write and finish share one check because a fault may surface in either: the PDF port
        // creates its file at the first write but puts the content in only at finish().
        EXPECT_EQ(errorOf([&] {
                      textPrinter->write("a line of a quiz\r\n");
                      textPrinter->finish();
                  }),
                  c.number)
            << "text printer, " << c.fault;
        auto pdfPrinter = openPdfPrinter(c.stem.string() + ".pdf");
        EXPECT_EQ(errorOf([&] {
                      pdfPrinter->write("a line of a quiz\r\n");
                      pdfPrinter->finish();
                  }),
                  c.number)
            << "PDF printer, " << c.fault;
    }
}

TEST_F(PdfPrinterTest, AFullDiskIs61AndTheEarlierPdfStaysWhole) {
    FullDisk disk(dir / "disk");
    if (!disk.mounted()) GTEST_SKIP() << "a tmpfs of its own needs root";
    const fs::path pdf = dir / "disk" / "quiz.pdf";
    // The earlier PDF has to be written while the disk still has room.
    print(pdf, "the earlier printout\r\n");
    const std::string earlier = fileBytes(pdf);
    disk.fill();
    auto port = openPdfPrinter(pdf);
    // Outside errorOf, so this must succeed even on the full disk: it creates the pending file but
    // writes no content yet.
    port->write("the new printout\r\n");
    EXPECT_EQ(errorOf([&] { port->finish(); }), ErrorNumber::DiskFull);
    EXPECT_EQ(fileBytes(pdf), earlier);
    // The failed finish() must also have removed its pending file, leaving the filler and the
    // earlier PDF.
    EXPECT_EQ(filesIn(dir / "disk"), (std::set<std::string>{"filler", "quiz.pdf"}));
}

}  // namespace
}  // namespace console
