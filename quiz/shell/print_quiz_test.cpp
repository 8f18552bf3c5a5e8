/*
 * Runs the quiz on a headless console with its answers queued as keys beforehand, and compares the
 * captured printer bytes with the expected page layout. runPrint makes one run and splits the
 * bytes into lines; checkPrintout walks them in pages of 66, reads back which questions were
 * drawn, and works out the answer page they call for. The tests then judge the draw, printer
 * faults, and the printer code that corvane.set carries from one run to the next. Two tests skip
 * the printout and call choosePrinterCode and askPrintOptions directly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "console/headless/headless.hpp"
#include "quiz/print/print_list.hpp"
#include "quiz/shell/startup.hpp"
#include "testing/error_of.hpp"
#include "testing/quiz_fixture.hpp"

namespace quiz {
namespace {

using testing::padded;
using testing::printedLines;
using testing::QuizDirectory;

struct PrintRun {
    std::string bytes;
    std::vector<std::string> lines;  // the printout without the printer code
    std::string screen;
    // A flag rather than a count: 1 when any queued key was left unread, 0 when the script was
    // used up.
    int keysLeft = 0;
    int status = 0;  // the program's exit status
};

// Members stand in the order the prompts read them, so tests list them by position: {"1", "14",
// "1", "", ""} is one quiz of 14 questions of kind 1, with Enter alone at the code prompt.
struct Options {
    std::string quizzes = "1";
    std::string count = "1";
    std::string kind = "1";
    std::string category;
    std::string code;  // typed at the code prompt
};

// Runs the quiz from its start to the end of printing with the given answers.
PrintRun runPrint(const QuizDirectory& dir, const Options& o,
                  const std::function<void(console::HeadlessMachine&)>& setUp = {}) {
    console::HeadlessMachine m{dir.path()};
    m.backend.type("x");  // ends the title's wait and "Press any key to continue."
    m.backend.type("3");
    m.backend.type(o.quizzes);
    m.backend.typeLine(o.count);
    m.backend.type(o.kind);
    if (!o.category.empty()) m.backend.type(o.category);
    m.backend.typeLine(o.code);
    // Comes after the normal answers are queued, so keys added here are read after the printer
    // code, for instance by an error message.
    if (setUp) setUp(m);
    PrintRun run;
    run.status = console::exitStatusOf([&] { runQuiz(m.console); });
    EXPECT_NE(run.status, -1) << "the program ended";
    run.bytes = m.printer.bytes;
    std::string body = run.bytes;
    // A code of 0 sends nothing to the printer, so two bytes are dropped only when ESC leads;
    // otherwise they already belong to the page.
    if (body.size() >= 2 && body[0] == '\x1B') body.erase(0, 2);
    run.lines = printedLines(body);
    EXPECT_EQ(run.lines.back(), "") << "the printout ends with a line end";
    run.lines.pop_back();
    run.screen = m.screenText();
    run.keysLeft = m.backend.scriptEmpty() ? 0 : 1;
    return run;
}

struct Printed {
    int category;
    int record;
};

// The fixture's question text says which record it is: "Question c-r".
Printed questionOn(const std::string& line) {
    static const std::regex pattern(R"(Question (\d)-(\d+))");
    std::smatch match;
    // {0, 0} makes the caller expect "Question 0-0", so the comparison there fails and shows the
    // line that was really printed.
    if (!std::regex_search(line, match, pattern)) return {0, 0};
    return {std::stoi(match[1]), std::stoi(match[2])};
}

std::string where(const Printed& p) { return std::to_string(p.category) + "-" + std::to_string(p.record); }

// The right answers run a to d by record: 1 gives a, 4 gives d, 5 gives a again, and 31 gives c
// because 30 % 4 is 2.
char answerOf(const Printed& p) { return static_cast<char>('a' + (p.record - 1) % 4); }

// Checks one quiz page against the layout and returns the questions on it.
std::vector<Printed> checkQuizPage(const std::vector<std::string>& lines, int first, int player, int page,
                                   int firstNumber, int filledSlots) {
    std::vector<Printed> printed;
    // first is a zero-based index while n counts page lines from 1, so line(1) is lines[first].
    // at() throws on a short printout instead of reading past its end.
    auto line = [&](int n) { return lines.at(first + n - 1); };
    for (int n : {1, 2, 3, 4, 5, 6, 8, 61, 63, 64, 65, 66}) EXPECT_EQ(line(n), "") << "page line " << n;
    EXPECT_EQ(line(7), "   Quiz for player  " + std::to_string(player) + " ");
    EXPECT_EQ(line(62), std::string(37, ' ') + "Page  " + std::to_string(page) + " ");
    for (int slot = 1; slot <= 13; ++slot) {
        const int top = 9 + 4 * (slot - 1);
        if (slot > filledSlots) {
            for (int k = 0; k < 4; ++k) EXPECT_EQ(line(top + k), "") << "empty slot " << slot;
            continue;
        }
        const Printed p = questionOn(line(top));
        const std::string w = where(p);
        const int number = firstNumber + slot - 1;
        const std::string number2 = number < 10 ? " " + std::to_string(number) : std::to_string(number);
        EXPECT_EQ(line(top), "   " + number2 + ". " + padded("Question " + w, 80));
        EXPECT_EQ(line(top + 1),
                  "       a) " + padded("Choice a of " + w, 30) + "    c) " + padded("Choice c of " + w, 30));
        EXPECT_EQ(line(top + 2),
                  "       b) " + padded("Choice b of " + w, 30) + "    d) " + padded("Choice d of " + w, 30));
        EXPECT_EQ(line(top + 3), "");
        printed.push_back(p);
    }
    return printed;
}

// The expected answer page for the questions printed, quiz by quiz.
std::vector<std::string> answerPage(const std::vector<std::vector<Printed>>& quizzes) {
    // Each quiz adds a blank, a heading, a blank and its rows after these five lines. Three
    // quizzes of 50 need 5 + 3 * (3 + 13) = 53 lines, which fits one page.
    std::vector<std::string> lines(5, "");
    for (std::size_t q = 0; q < quizzes.size(); ++q) {
        lines.push_back("");
        lines.push_back("Answers for player  " + std::to_string(q + 1) + " ");
        lines.push_back("");
        std::string row;
        for (std::size_t k = 0; k < quizzes[q].size(); ++k) {
            const Printed& p = quizzes[q][k];
            const int number = static_cast<int>(k) + 1;
            // Entries start 21 columns apart. Each is 19 wide: two for the number, two for the
            // bracket and space, two for the answer and space, 13 for the reference. The row is
            // therefore padded to 21, 42 or 63 before the next entry, and by nothing before the
            // first.
            row = padded(row, 21 * (k % 4));
            row += (number < 10 ? " " + std::to_string(number) : std::to_string(number)) + ") " + answerOf(p) + " " +
                   padded("Ref " + std::to_string(p.category) + ":" + std::to_string(p.record), 13);
            // The fourth entry or the quiz's last question ends a row, so 7 questions give rows of
            // 4 and 3.
            if (k % 4 == 3 || k + 1 == quizzes[q].size()) {
                lines.push_back(row);
                row.clear();
            }
        }
    }
    lines.resize(66, "");
    return lines;
}

// Checks a whole printout of `quizzes` quizzes of `n` questions; returns the questions per quiz.
std::vector<std::vector<Printed>> checkPrintout(const PrintRun& run, int quizzes, int n) {
    // Rounds up: 13 questions give 25 / 13 = 1 page, 14 give 2, and 50 give 62 / 13 = 4. One
    // answer page serves all quizzes, so three quizzes of 50 make 13 pages, or 858 lines.
    const int pages = (n + 12) / 13;
    EXPECT_EQ(static_cast<int>(run.lines.size()), (quizzes * pages + 1) * 66);
    EXPECT_EQ(run.bytes.find('\f'), std::string::npos) << "no form feed";
    std::vector<std::vector<Printed>> all;
    int first = 0;
    for (int q = 1; q <= quizzes; ++q) {
        std::vector<Printed> quiz;
        for (int page = 1; page <= pages; ++page) {
            // The last page takes the remainder: with 50 questions, page 4 holds 50 - 39 = 11,
            // numbered from 40. Numbering starts again at 1 for each quiz.
            const int filled = std::min(13, n - 13 * (page - 1));
            const auto onPage = checkQuizPage(run.lines, first, q, page, 13 * (page - 1) + 1, filled);
            quiz.insert(quiz.end(), onPage.begin(), onPage.end());
            first += 66;
        }
        all.push_back(quiz);
    }
    // The expected answers are built from the questions read off the quiz pages, so a mismatch
    // between the two shows up without knowing the draw beforehand.
    const std::vector<std::string> expected = answerPage(all);
    // The line count check above does not stop the test, so this bound is needed when the printout
    // came out short.
    for (int k = 0; k < 66 && first + k < static_cast<int>(run.lines.size()); ++k) {
        EXPECT_EQ(run.lines[first + k], expected[k]) << "answer page line " << k + 1;
    }
    return all;
}

TEST(PrintedQuiz, OneQuizOfOneQuestion) {
    QuizDirectory dir("print-one");
    const PrintRun run = runPrint(dir, {});
    EXPECT_EQ(run.status, console::ExitStatus::Success) << "a finished printout";
    // The literal is split because "\x1BE" would take E as another hex digit. E is character 69.
    EXPECT_EQ(run.bytes.substr(0, 2),
              "\x1B"
              "E")
        << "ESC and the default code 69 come first";
    const auto quizzes = checkPrintout(run, 1, 1);
    ASSERT_EQ(quizzes[0].size(), 1u);
    EXPECT_EQ(quizzes[0][0].category, 2) << "the rotation starts at category 2";
}

TEST(PrintedQuiz, ThirteenFillOnePageFourteenTakeTwo) {
    for (int n : {13, 14}) {
        QuizDirectory dir("print-" + std::to_string(n));
        const PrintRun run = runPrint(dir, {"1", std::to_string(n), "1", "", ""});
        checkPrintout(run, 1, n);
    }
}

TEST(PrintedQuiz, ThreeQuizzesOfFiftyDifficultQuestions) {
    QuizDirectory dir("print-150");
    const PrintRun run = runPrint(dir, {"3", "50", "3", "", ""});
    const auto quizzes = checkPrintout(run, 3, 50);
    std::set<std::pair<int, int>> distinct;
    std::map<int, int> perCategory;
    int index = 1;
    for (const auto& quiz : quizzes) {
        for (const Printed& p : quiz) {
            distinct.insert({p.category, p.record});
            ++perCategory[p.category];
            // Entry 1 gives category 1 % 5 + 1 = 2 and entry 5 gives 1. The index is not reset
            // between quizzes.
            EXPECT_EQ(p.category, index % 5 + 1) << "entry " << index;
            EXPECT_GE(p.record, 61);
            EXPECT_LE(p.record, 120);
            ++index;
        }
    }
    EXPECT_EQ(distinct.size(), 150u);
    for (int c = 1; c <= 5; ++c) EXPECT_EQ(perCategory[c], 30) << "category " << c;
}

TEST(PrintedQuiz, SevenPerQuizGiveAnswerRowsOfFourAndThreeAndTheRotationCrossesQuizzes) {
    QuizDirectory dir("print-7");
    const PrintRun run = runPrint(dir, {"2", "7", "2", "", ""});
    const auto quizzes = checkPrintout(run, 2, 7);
    // The second quiz starts with the eighth entry, category 4, because the rotation carries on
    // from the first.
    const int expected[] = {2, 3, 4, 5, 1, 2, 3, 4, 5, 1, 2, 3, 4, 5};
    int i = 0;
    for (const auto& quiz : quizzes) {
        for (const Printed& p : quiz) {
            EXPECT_EQ(p.category, expected[i++]);
            EXPECT_LE(p.record, 60) << "easy questions only";
        }
    }
}

TEST(PrintedQuiz, OneCategoryOnlyIsCutToWhatTheCategoryHolds) {
    QuizDirectory dir("print-one-category");
    // Asks for 3 * 45 = 135 questions from a category of 120, so each quiz is cut to 40. The 120
    // different records below show that the category is used up without repeats.
    const PrintRun run = runPrint(dir, {"3", "45", "4", "3", ""});
    const auto quizzes = checkPrintout(run, 3, 40);
    std::set<int> records;
    for (const auto& quiz : quizzes) {
        for (const Printed& p : quiz) {
            EXPECT_EQ(p.category, 3);
            records.insert(p.record);
        }
    }
    EXPECT_EQ(records.size(), 120u);
}

TEST(PrintedQuiz, AFaultOnTheThirdLineIsSentAgainOnceTheUserPressesAKey) {
    QuizDirectory plain("print-plain");
    const PrintRun expected = runPrint(plain, {"1", "14", "1", "", ""});
    QuizDirectory faulty("print-fault");
    const PrintRun run = runPrint(faulty, {"1", "14", "1", "", ""}, [](console::HeadlessMachine& m) {
        m.printer.failAtWrite = 4;  // the printer code, two lines, then the third line
        m.printer.failNumber = 25;
        m.printer.failCount = 2;                     // still faulty after the first key
        m.backend.press(console::characterKey(27));  // held while the message waits: it does not end it
        m.backend.type("k");
        m.backend.type("k");
        m.backend.type("n");  // the held Esc opens the quit box once the line is out; declined
    });
    EXPECT_EQ(run.bytes, expected.bytes) << "no line lost or doubled";
    EXPECT_EQ(run.keysLeft, 0) << "every key was used where it was meant";
    EXPECT_NE(run.screen.find("There seems to be a problem with your printer.  Is the"), std::string::npos);
}

TEST(PrintedQuiz, OutOfPaperIsReportedAndTheNewCodeIsNotStored) {
    QuizDirectory dir("print-paper");
    const PrintRun run = runPrint(dir, {"1", "5", "1", "", "77"}, [](console::HeadlessMachine& m) {
        // Writes are counted from the printer code, so the third is the second line of the page.
        // Error 27 gets no retry, unlike 25: one key ends the program.
        m.printer.failAtWrite = 3;
        m.printer.failNumber = 27;
        m.printer.failCount = 1;
        m.backend.type("k");
    });
    // 77 was typed but not saved, because a new code is stored only once the printout has come
    // through.
    EXPECT_EQ(dir.read("corvane.set"), "") << "the settings file stays empty";
    EXPECT_EQ(run.status, console::ExitStatus::Failure);
    EXPECT_NE(run.screen.find("Error number  27  at line  401 "), std::string::npos) << run.screen;
    EXPECT_NE(run.screen.find("Press any key to end."), std::string::npos);
}

TEST(PrinterCode, TheTypedTextDecidesTheCodeAndWhetherItIsStored) {
    struct Case {
        std::string typed;
        std::string defaultText;
        int code;
        bool store;
    };
    const Case cases[] = {
        {"", "69", 69, false},    {"77", "69", 77, true}, {"0", "69", 0, false},   {"abc", "69", 0, false},
        {"150", "69", 69, true},  {"99", "69", 99, true}, {"100", "69", 69, true}, {"12345", "69", 69, true},
        {"77.6", "69", 78, true}, {"-5", "69", 69, true}, {"0.4", "69", 0, true},  {"", "77  ", 77, false},
        {"", "150 ", 69, false},  {"0.5", "69", 0, true}, {"1.5", "69", 2, true},
    };
    for (const Case& c : cases) {
        const PrinterCodeChoice choice = choosePrinterCode(c.typed, c.defaultText);
        EXPECT_EQ(choice.printerCode, c.code) << '"' << c.typed << '"';
        EXPECT_EQ(choice.storeNewCode, c.store) << '"' << c.typed << '"';
    }
}

// The runs share one directory, and each starts from the settings file the previous one left, so
// their order matters.
TEST(PrinterCode, AStoredCodeIsOfferedOnTheNextRunAndTheFileHoldsItsRecord) {
    QuizDirectory dir("print-code");
    PrintRun run = runPrint(dir, {});
    EXPECT_EQ(run.bytes.substr(0, 2),
              "\x1B"
              "E");
    EXPECT_EQ(dir.read("corvane.set"), "") << "created empty at start-up, left empty by Enter";
    EXPECT_NE(run.screen.find("Or press <enter> to use default code of 69."), std::string::npos);

    run = runPrint(dir, {"1", "1", "1", "", "77"});
    EXPECT_EQ(run.bytes.substr(0, 2),
              "\x1B"
              "M");
    // The record is 128 bytes: the code as text in a four-character field padded with spaces, then
    // 124 zero bytes.
    EXPECT_EQ(dir.read("corvane.set"), "77  " + std::string(124, '\0'));

    run = runPrint(dir, {});
    EXPECT_EQ(run.bytes.substr(0, 2),
              "\x1B"
              "M")
        << "Enter takes the stored code";
    const std::string offer = "Or press <enter> to use default code of 77  ";
    EXPECT_NE(run.screen.find(offer), std::string::npos) << run.screen;
    EXPECT_EQ(run.screen.find(offer + "."), std::string::npos) << "no full stop after a stored code";

    for (const std::string typed : {"0", "letters"}) {
        run = runPrint(dir, {"1", "1", "1", "", typed});
        EXPECT_EQ(run.bytes.substr(0, 8), "\r\n\r\n\r\n\r\n") << "nothing sent for " << typed;
        EXPECT_EQ(dir.read("corvane.set").substr(0, 4), "77  ") << typed;
    }
    run = runPrint(dir, {"1", "1", "1", "", "12345"});
    EXPECT_EQ(run.bytes.substr(0, 2),
              "\x1B"
              "E");
    // The field keeps the first four characters typed, although 12345 is out of range and 69 was
    // sent.
    EXPECT_EQ(dir.read("corvane.set"), "1234" + std::string(124, '\0'));
    run = runPrint(dir, {"1", "1", "1", "", "-5"});
    EXPECT_EQ(dir.read("corvane.set").substr(0, 4), "-5  ");

    run = runPrint(dir, {"1", "1", "1", "", "150"});
    EXPECT_EQ(run.bytes.substr(0, 2),
              "\x1B"
              "E");
    EXPECT_EQ(dir.read("corvane.set").substr(0, 4), "150 ");
    run = runPrint(dir, {});
    EXPECT_EQ(run.bytes.substr(0, 2),
              "\x1B"
              "E")
        << "a stored 150 still sends 69";
    EXPECT_NE(run.screen.find("Or press <enter> to use default code of 150 "), std::string::npos);

    run = runPrint(dir, {"1", "1", "1", "", "0.4"});
    EXPECT_EQ(run.bytes.substr(0, 2), "\r\n") << "0.4 sends nothing";
    EXPECT_EQ(dir.read("corvane.set"), "0.4 " + std::string(124, '\0')) << "but is stored";
}

// A settings file kept elsewhere is read, but the new code is never written through the link.
TEST(PrinterCode, ASettingsFileLinkedFromElsewhereIsReadButNotWritten) {
    QuizDirectory dir("print-linked-code");
    const std::filesystem::path elsewhere = dir.path() / "elsewhere";
    std::filesystem::create_directory(elsewhere);
    // The unnamed stream closes at the end of this statement, so the text is in the file before
    // the quiz reads it. The first four characters are the code, and a file shorter than a full
    // record is still read.
    std::ofstream(elsewhere / "codes", std::ios::binary) << "55  kept";
    std::filesystem::create_symlink(elsewhere / "codes", dir.path() / "corvane.set");
    PrintRun run = runPrint(dir, {});
    EXPECT_EQ(run.bytes.substr(0, 2), (std::string{'\x1B', '7'})) << "Enter takes the code stored there";
    run = runPrint(dir, {"1", "1", "1", "", "77"}, [](console::HeadlessMachine& m) { m.backend.type("k"); });
    EXPECT_EQ(run.status, console::ExitStatus::Failure);
    EXPECT_NE(run.screen.find("Error number  75 "), std::string::npos) << run.screen;
    EXPECT_EQ(dir.read("elsewhere/codes"), "55  kept");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "corvane.set"));
}

TEST(PrintOptions, TheQuestionCountIsRefusedOutOfRangeAndRoundedToEven) {
    struct Case {
        std::vector<std::string> lines;
        int count;
        int beeps;
    };
    // Halves go to the even number, so 2.5 and 1.5 both give 2. 50.4 passes as 50 and 50.6 is
    // refused, yet 0.6 is refused although it would round to 1. The last case has six refusals
    // before 7 is taken.
    const Case cases[] = {
        {{"2.5"}, 2, 0},
        {{"1.5"}, 2, 0},
        {{"50.4"}, 50, 0},
        {{"0", "0.6", "50.6", "letters", "", "1e30", "7"}, 7, 6},
    };
    for (const Case& c : cases) {
        console::HeadlessMachine m{std::filesystem::temp_directory_path()};
        Quiz quiz{m.console, GameState{}};
        m.backend.type("4");  // refused: a beep, and the wait goes on
        m.backend.type("2");
        for (const auto& line : c.lines) m.backend.typeLine(line);
        for (const char* refused : {"0", "6", "z"}) m.backend.type(refused);
        m.backend.type("3");
        const PrintRequest request = askPrintOptions(quiz);
        EXPECT_EQ(request.quizCount, 2);
        EXPECT_EQ(request.questionsPerQuiz, c.count) << c.lines.front();
        EXPECT_EQ(request.kind, QuestionKind::MixedDifficult);
        // The four extra beeps come from the single keys: 4 at the quiz count, then 0, 6 and z at
        // the kind.
        EXPECT_EQ(m.beeps(), c.beeps + 4) << c.lines.front();
        if (c.beeps != 0) {
            EXPECT_EQ(m.text(4, 3, 47), "Please enter the number of questions (1-50)? ");
        }
    }
}

}  // namespace
}  // namespace quiz
