/*
 * Prints the quizzes and then their answers from a ready-made list, line by line. Both passes walk
 * the list with a running 1-based index, quiz after quiz, so question 1 of player 2 is the entry
 * right after the last one of player 1. Text and blank lines alike go through printLine, and the
 * line counts are chosen so that a quiz page fills exactly 66 lines.
 */
#include <algorithm>
#include <string>

#include "console/console.hpp"
#include "console/screen_model.hpp"
#include "quiz/bank/category_files.hpp"
#include "quiz/core/locations.hpp"
#include "quiz/print/print_list.hpp"

namespace quiz {
namespace {

constexpr int PageLines = 66;
constexpr int SlotsPerPage = 13;

// Where each kind of printed line is, for the error report.
namespace Line {
constexpr int Empty = Location::Printing + 1;
constexpr int QuizHeading = Location::Printing + 7;
constexpr int Question = Location::Printing + 10;
constexpr int ChoicesAC = Location::Printing + 11;
constexpr int ChoicesBD = Location::Printing + 12;
constexpr int PageFooter = Location::Printing + 62;
constexpr int AnswerHeading = Location::Printing + 70;
constexpr int AnswerRow = Location::Printing + 71;
}  // namespace Line

// Width two for 1 to 99: 7 becomes " 7" and lines up with 12.
std::string numberText2(int k) { return k < 10 ? " " + std::to_string(k) : std::to_string(k); }

// One printed line is one step: after a printer fault it is built and sent again whole. Between
// lines Esc can bring up the quit box, as between the steps of any other screen.
template <class Body>
void printLine(console::Console& con, int location, Body body) {
    // The body may run more than once, so it must not advance counters; callers move index and
    // number on only after their lines are out.
    con.step(location, [&] {
        body();
        con.printerNewLine();
    });
    con.checkPoint();
}

void emptyLines(console::Console& con, int count) {
    for (int i = 0; i < count; ++i) printLine(con, Line::Empty, [] {});
}

void printQuizPages(Quiz& quiz, const PrintRequest& request, const PrintList& list) {
    console::Console& con = quiz.con;
    const int n = request.questionsPerQuiz;
    // Rounds up: 13 questions give 25 / 13 = 1 page, 14 give 26 / 13 = 2.
    const int pages = (n + SlotsPerPage - 1) / SlotsPerPage;
    int index = 1;
    for (int q = 1; q <= request.quizCount; ++q) {
        int number = 1;
        for (int page = 1; page <= pages; ++page) {
            // Lines of a page: 6 + 1 + 1 above the slots, 13 slots of 4, then 1 + 1 + 4 below, 66
            // in all.
            emptyLines(con, 6);
            printLine(con, Line::QuizHeading, [&] {
                con.printerPrint("   Quiz for player ");
                con.printerNumber(q);
            });
            emptyLines(con, 1);
            for (int slot = 1; slot <= SlotsPerPage; ++slot) {
                // q * n is the last entry of this quiz. With n = 14, page 2 of the first quiz
                // prints entry 14 and then twelve blank slots of the same height, which keeps the
                // footer in place.
                if (index > q * n) {
                    emptyLines(con, 4);
                    continue;
                }
                const PrintEntry entry = list.entries[index];
                // Declared outside the steps because the question line fills it and the two choice
                // lines use it.
                QuestionRecord record;
                printLine(con, Line::Question, [&] {
                    record = readQuestionRecord(con, entry.category, entry.record);
                    con.printerPrint("   " + numberText2(number) + ". " + record.question);
                });
                printLine(con, Line::ChoicesAC, [&] {
                    con.printerPrint("       a) " + record.choices[0]);
                    con.printerTab(45);
                    con.printerPrint("c) " + record.choices[2]);
                });
                printLine(con, Line::ChoicesBD, [&] {
                    con.printerPrint("       b) " + record.choices[1]);
                    con.printerTab(45);
                    con.printerPrint("d) " + record.choices[3]);
                });
                emptyLines(con, 1);
                ++index;
                ++number;
            }
            emptyLines(con, 1);
            printLine(con, Line::PageFooter, [&] {
                con.printerTab(38);
                con.printerPrint("Page ");
                con.printerNumber(page);
            });
            emptyLines(con, 4);
        }
    }
}

void printAnswerPage(Quiz& quiz, const PrintRequest& request, const PrintList& list) {
    console::Console& con = quiz.con;
    const int n = request.questionsPerQuiz;
    emptyLines(con, 5);
    int lineCount = 5;
    int index = 1;
    for (int q = 1; q <= request.quizCount; ++q) {
        emptyLines(con, 1);
        printLine(con, Line::AnswerHeading, [&] {
            con.printerPrint("Answers for player ");
            con.printerNumber(q);
        });
        emptyLines(con, 1);
        lineCount += 3;
        for (int first = 1; first <= n; first += 4) {
            // With n = 14 the last row holds only 13 and 14.
            const int last = std::min(n, first + 3);
            printLine(con, Line::AnswerRow, [&] {
                for (int number = first; number <= last; ++number) {
                    // index is the entry of the row's first answer: for player 2 with n = 14, the
                    // row from 5 has index 19, so answer 6 is entry 20.
                    const PrintEntry entry = list.entries[index + number - first];
                    const QuestionRecord record = readQuestionRecord(con, entry.category, entry.record);
                    // Gives columns 1, 22, 43 and 64.
                    con.printerTab(21 * (number - first + 1) - 20);
                    con.printerPrint(numberText2(number) + ") " + record.answer + " " + record.reference);
                }
            });
            index += last - first + 1;
            ++lineCount;
        }
    }
    // Two quizzes of 14 use 5 + 2 * (3 + 4) = 19 lines, which leaves 47. A count of zero or less
    // prints nothing.
    emptyLines(con, PageLines - lineCount);
}

}  // namespace

void printSheets(Quiz& quiz, const PrintRequest& request, const PrintList& list) {
    printQuizPages(quiz, request, list);
    printAnswerPage(quiz, request, list);
}

}  // namespace quiz
