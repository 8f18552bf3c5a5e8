/*
 * Prints quizzes to a PDF and checks, by reading the PDF back, that its pages hold the same text
 * in the same places as the bytes a text printer would have got. printThrough plays the program
 * from title to exit with a copying printer between the console and the real port, and
 * expectSamePages compares that copy with the file. The same comparison is used for a failed
 * print, where the earlier PDF must survive, and for the separate tool that converts a saved
 * printout.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "console/cp437.hpp"
#include "console/devices/printer_ports.hpp"
#include "console/headless/headless.hpp"
#include "console/screen_model.hpp"
#include "quiz/shell/startup.hpp"
#include "testing/full_disk.hpp"
#include "testing/pdf_readback.hpp"
#include "testing/quiz_fixture.hpp"

namespace quiz {
namespace {

namespace fs = std::filesystem;
using namespace console::pdf_readback;
using testing::QuizDirectory;

// Passes every byte on to the real port and keeps a copy: what a text printer would have got.
class CopyingPrinter : public console::PrinterPort {
public:
    // Keeps a plain pointer, so the port must outlive this object.
    explicit CopyingPrinter(console::PrinterPort& port) : port_(&port) {}
    void write(std::string_view bytes) override {
        // The real port comes first: if it throws, the bytes do not enter the copy.
        port_->write(bytes);
        copy.append(bytes);
    }
    void finish() override { port_->finish(); }
    std::string copy;

private:
    console::PrinterPort* port_;
};

struct PdfRun {
    // What was sent to the printer, as copied on the way.
    std::string bytes;
    // The 25 rows showing at exit, in UTF-8, where error messages can be searched for.
    std::string screen;
};

// The quiz from its start to the end of printing, on the printer that CORVANE_PRINTER=setting
// gives, with `quizzes` quizzes of `count` mixed easy questions and `code` typed at the prompt.
PdfRun printThrough(const QuizDirectory& dir, const std::string& setting, const std::string& quizzes,
                    const std::string& count, const std::string& code) {
    console::HeadlessBackend backend;
    console::RecordedSound sound{backend};
    // Declared before printer and con, so it is destroyed after them.
    const std::unique_ptr<console::PrinterPort> port = console::openPrinterPort(setting.c_str(), dir.path());
    CopyingPrinter printer(*port);
    console::Console con({backend, sound, printer}, dir.path(), "");
    // Queued in the order in which the program asks: title, printing option, number of quizzes,
    // questions per quiz, kind of question, printer code.
    backend.type("x");
    backend.type("3");
    backend.type(quizzes);
    backend.typeLine(count);
    backend.type("1");
    backend.typeLine(code);
    backend.type("k");  // for "Press any key to end." after an error
    // ProgramExit is expected on success as well as after an error, so callers tell the two apart
    // by the screen or the file.
    EXPECT_THROW(runQuiz(con), console::ProgramExit);
    PdfRun run{printer.copy, {}};
    for (int r = 1; r <= 25; ++r) run.screen += console::cp437ToUtf8(console::rowText(con.screen(), r)) + "\n";
    return run;
}

void expectSamePages(const fs::path& pdf, console::PaperSize paper, const std::string& printout,
                     const std::string& what) {
    // Both sides become pages of lines: one from the printer bytes, the other from the text found
    // in the PDF.
    const auto expected = printoutTextPages(printout);
    const auto pages = pdfPageLines(pdf, paper);
    EXPECT_EQ(pdfInfo(pdf).pages, static_cast<int>(expected.size())) << what;
    // Ends the comparison on a mismatch, since the loops below index both lists by the same page
    // number.
    ASSERT_EQ(pages.size(), expected.size()) << what;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        // A page whose text starts left of the quiz pages' margin (the answer page) is moved in
        // as a whole; within it every line keeps its place.
        std::size_t shift = 0;
        // The first line with text sets the shift for the page: 20 characters expected and 23
        // found give 3. The sizes are unsigned, so they are subtracted only when the PDF's line is
        // the longer one.
        for (std::size_t line = 0; line < 66; ++line) {
            if (expected[p][line].empty()) continue;
            if (pages[p][line].size() > expected[p][line].size())
                shift = pages[p][line].size() - expected[p][line].size();
            break;
        }
        // One shift holds for all 66 lines, so a single line out of place still fails. Empty lines
        // must stay empty and get no blanks.
        for (std::size_t line = 0; line < 66; ++line) {
            const std::string want = expected[p][line].empty() ? "" : std::string(shift, ' ') + expected[p][line];
            EXPECT_EQ(pages[p][line], want) << what << ", page " << p + 1 << " line " << line + 1;
        }
    }
}

class PrintedQuizPdf : public ::testing::Test {
protected:
    void SetUp() override {
        // The PDFs are read back with poppler's tools, so without them the tests are skipped, not
        // failed.
        if (!popplerInstalled()) GTEST_SKIP() << "poppler-utils is not installed";
        const char* papersize = std::getenv("PAPERSIZE");
        // Copied into a string, because the tests call setenv, after which the pointer from getenv
        // may no longer be valid.
        if (papersize != nullptr) saved_ = papersize;
    }
    void TearDown() override {
        if (saved_.empty()) {
            ::unsetenv("PAPERSIZE");
        } else {
            ::setenv("PAPERSIZE", saved_.c_str(), 1);
        }
    }

private:
    std::string saved_;
};

TEST_F(PrintedQuizPdf, EachPrintedPageIsAPdfPageWithTheSameTextAndCode69PrintsBold) {
    struct Case {
        std::string file;
        const char* papersize;
        console::PaperSize paper;
        std::string code;
        std::string font;
    };
    // Sizes are in points, 72 to the inch: letter is 8.5 by 11 inches, so 612 by 792. The two file
    // names also show that the ending selects a PDF in small or capital letters.
    const Case cases[] = {
        {"quiz.pdf", "letter", {612, 792}, "", "DejaVuSansMono-Bold"},  // ESC E, emphasised
        {"QUIZ.PDF", "a4", {595.276, 841.89}, "77", "DejaVuSansMono"},  // ESC M, elite
    };
    for (const Case& c : cases) {
        ::setenv("PAPERSIZE", c.papersize, 1);
        QuizDirectory dir("pdf-" + c.code);
        const fs::path pdf = dir.path() / c.file;
        // 14 questions are one more than a page holds, so each quiz takes two pages and the total
        // is 2 * 2 + 1 = 5.
        const PdfRun run = printThrough(dir, pdf.string(), "2", "14", c.code);
        // The bytes must open with an escape code, so the printer is set up before any text
        // arrives.
        ASSERT_EQ(run.bytes.substr(0, 1), "\x1B");
        const PdfInfo info = pdfInfo(pdf);
        // Rounded to whole points, as the size read back may carry fewer decimals than 595.276.
        EXPECT_EQ(std::lround(info.widthPt), std::lround(c.paper.widthPt)) << c.file;
        EXPECT_EQ(std::lround(info.heightPt), std::lround(c.paper.heightPt)) << c.file;
        EXPECT_EQ(info.pages, 5) << "two quizzes of two pages and the answer page";
        expectSamePages(pdf, c.paper, run.bytes, c.file);
        EXPECT_EQ(pdfFonts(pdf), std::vector<std::string>{c.font}) << c.file;
    }
}

TEST_F(PrintedQuizPdf, ATargetThatCannotBeWrittenIsReportedAndAnEarlierPdfStays) {
    QuizDirectory dir("pdf-errors");
    PdfRun run = printThrough(dir, (dir.path() / "no-such-directory" / "quiz.pdf").string(), "1", "1", "");
    EXPECT_NE(run.screen.find("Error number  68  at line "), std::string::npos) << run.screen;
    EXPECT_NE(run.screen.find("Press any key to end."), std::string::npos);

    console::FullDisk disk(dir.path() / "disk");
    // By now the missing directory has been checked; the skip concerns only the part with the full
    // disk.
    if (!disk.mounted()) GTEST_SKIP() << "a full disk of its own needs root";
    const fs::path pdf = disk.path() / "quiz.pdf";
    ::setenv("PAPERSIZE", "a4", 1);
    // Made while there is still room; its bytes are the reference for the last check.
    const PdfRun earlier = printThrough(dir, pdf.string(), "1", "1", "");
    disk.fill();
    // A much larger job than the first, 3 * 4 + 1 = 13 pages, sent to the same file on the full
    // disk.
    run = printThrough(dir, pdf.string(), "3", "50", "");
    EXPECT_NE(run.screen.find("Error number  61  at line "), std::string::npos) << run.screen;
    expectSamePages(pdf, {595.276, 841.89}, earlier.bytes, "the earlier PDF");
}

// Prints 3 quizzes of 20 to the captured printer, as in a run with the default printout file.
std::string threeQuizzesOfTwenty(const QuizDirectory& dir) {
    // Uses the machine's own printer, which collects the bytes in memory, so no PDF is involved
    // yet.
    console::HeadlessMachine m{dir.path()};
    m.backend.type("x");
    m.backend.type("3");
    m.backend.type("3");
    m.backend.typeLine("20");
    m.backend.type("1");
    m.backend.typeLine("");
    EXPECT_THROW(runQuiz(m.console), console::ProgramExit);
    return m.printer.bytes;
}

TEST_F(PrintedQuizPdf, CorvanePdfTurnsAPrintoutFileIntoTheSamePdf) {
    QuizDirectory dir("pdf-tool");
    const std::string printout = threeQuizzesOfTwenty(dir);
    dir.write("corvane.prn", printout);
    const fs::path pdf = dir.path() / "quiz.pdf";
    // The assignment in front of the command sets the paper size for that command alone.
    const std::string tool = std::string("PAPERSIZE=letter ") + CORVANE_PDF_TOOL + " ";
    const CommandResult made = run(tool + (dir.path() / "corvane.prn").string() + " " + pdf.string());
    EXPECT_EQ(made.status, 0);
    EXPECT_EQ(made.out, "") << "quiet when all is well";
    // 20 questions need two pages, so three quizzes and the answers make 3 * 2 + 1 = 7.
    EXPECT_EQ(pdfInfo(pdf).pages, 7);
    expectSamePages(pdf, {612, 792}, printout, "corvane-pdf");

    const std::string before = dir.read("quiz.pdf");
    // 2>&1 puts the error text into out, where it can be searched.
    const CommandResult missing = run(tool + (dir.path() / "missing.prn").string() + " " + pdf.string() + " 2>&1");
    EXPECT_NE(missing.status, 0);
    EXPECT_NE(missing.out.find("cannot read the printout " + (dir.path() / "missing.prn").string() +
                               ": No such file or directory"),
              std::string::npos)
        << missing.out;
    // Compared byte for byte, so the tool must not touch its target when the input cannot be read.
    EXPECT_EQ(dir.read("quiz.pdf"), before) << "the earlier PDF is left as it was";

    // With only one argument the tool must print its usage and return 2.
    const CommandResult usage = run(tool + pdf.string() + " 2>&1");
    EXPECT_EQ(usage.status, 2);
    EXPECT_NE(usage.out.find("usage: corvane-pdf PRINTOUT PDF"), std::string::npos) << usage.out;
}

}  // namespace
}  // namespace quiz
