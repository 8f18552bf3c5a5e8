/*
 * Settles what a printed quiz will contain before anything goes to the printer. The dialogue fills
 * a PrintRequest, the draw turns it into a list of distinct questions, and both are then handed to
 * printQuizzes, which does not return. The request has to be within its limits before the draw,
 * because the draw relies on them for the size of its list and for coming to an end.
 */
#include <string>

#include "console/console.hpp"
#include "console/numbers.hpp"
#include "quiz/bank/category_files.hpp"
#include "quiz/core/locations.hpp"
#include "quiz/core/screen_frame.hpp"
#include "quiz/print/print_list.hpp"
#include "quiz/print/print_quiz.hpp"

namespace quiz {
namespace {

// Keys compared as text with "1" and the highest digit; nothing is echoed.
int waitForDigit(console::Console& con, char highest) {
    // Stays here until a digit in range is pressed, so callers can convert the result without
    // checking it again.
    for (;;) {
        const std::string key = con.waitKey();
        if (key >= "1" && key <= std::string(1, highest)) return key[0] - '0';
        con.beep();
    }
}

}  // namespace

PrintRequest askPrintOptions(Quiz& quiz) {
    console::Console& con = quiz.con;
    PrintRequest request;
    drawScreenFrame(quiz);
    con.color(quiz.game.colours.textColour, quiz.game.colours.backgroundColour);
    con.printAt(2, 3, "You can select different quizzes for 1-3 people or groups.");
    con.printAt(3, 3, "How many quizzes would you like (1-3)?");
    request.quizCount = static_cast<std::int16_t>(waitForDigit(con, '3'));

    con.locate(4, 3);
    double value = console::numericValue(con.inputText("How many questions per quiz (enter 1-50)", true));
    // The upper bound applies to the rounded count, so 50.4 is taken as 50 while 0.6 and 50.6 are
    // refused.
    while (value < 1 || console::roundToInteger(value) > 50) {
        con.beep();
        con.locate(4, 3);
        value = console::numericValue(con.inputText("Please enter the number of questions (1-50)", true));
    }
    // The loop has left a value that rounds to 1 through 50, so the narrowing loses nothing.
    request.questionsPerQuiz = static_cast<std::int16_t>(console::roundToInteger(value));

    con.printAt(6, 3, "What kind of questions would you like?");
    con.printAt(7, 3, "1) Mixed - all categories and difficulties");
    con.printAt(8, 3, "2) Mixed - all categories, easy");
    con.printAt(9, 3, "3) Mixed - all categories, difficult");
    con.printAt(10, 3, "4) Drawn from one category only, all difficulties");
    // The cast depends on the enum values being the same as the menu numbers above.
    request.kind = static_cast<QuestionKind>(waitForDigit(con, '4'));

    if (request.kind == QuestionKind::OneCategory) {
        // Clears columns 3 to 76 only, so that the category list does not mix with the earlier
        // questions and the edges of the screen stay as they are.
        for (int row = 2; row <= 13; ++row) con.printAt(row, 3, std::string(74, ' '));
        con.printAt(2, 3, "From which category would you like me to pick questions?");
        for (int category = 1; category <= CategoryCount; ++category) {
            con.printAt(2 + category, 3, std::to_string(category) + ") " + std::string(CategoryPrintNames[category]));
        }
        // Works only while CategoryCount is a single digit, since one key is read and compared as
        // one character.
        request.category = static_cast<std::int16_t>(waitForDigit(con, static_cast<char>('0' + CategoryCount)));
        capOneCategoryRequest(request);
    }
    return request;
}

void capOneCategoryRequest(PrintRequest& request) {
    // With 120 records, three quizzes get at most 40 questions each, so 3 x 50 becomes 3 x 40. One
    // or two quizzes have limits of 120 and 60, above the 50 that can be asked for. The quiz count
    // must not be zero.
    const int most = RecordsPerFile / request.quizCount;
    if (request.questionsPerQuiz > most) request.questionsPerQuiz = static_cast<std::int16_t>(most);
}

PrintList drawPrintList(Quiz& quiz, const PrintRequest& request) {
    PrintList list;
    // The marks last for the whole draw, so no question comes twice, even in different quizzes of
    // the same printout.
    PrintMarks marks{};
    int range = RecordsPerFile;
    int base = 1;
    // Easy is the first two levels of a file, difficult the last two.
    if (request.kind == QuestionKind::MixedEasy) range = RecordsPerFile / 2;
    if (request.kind == QuestionKind::MixedDifficult) {
        // With 120 records, easy draws from 1 to 60 and difficult from 61 to 120.
        range = RecordsPerFile / 2;
        base = RecordsPerFile / 2 + 1;
    }
    // At most 3 x 50 = 150, which is exactly what the list holds beyond its unused entry 0.
    const int total = request.quizCount * request.questionsPerQuiz;
    for (int i = 1; i <= total; ++i) {
        // The rotation runs through the whole list, not quiz by quiz: entry 1 is category 2.
        const int category = request.kind == QuestionKind::OneCategory ? request.category : i % CategoryCount + 1;
        int record = 0;
        // Draws again until an unused record turns up, so it ends only if the category still has
        // one in the range. This is why a one-category request is capped first.
        do {
            // A random() value of 0.5 with range 60 and base 61 gives 30 + 61 = record 91.
            record = static_cast<int>(console::floorOf(quiz.con.random() * static_cast<float>(range))) + base;
        } while (marks[category][record]);
        marks[category][record] = true;
        list.entries[i] = PrintEntry{static_cast<std::int16_t>(category), static_cast<std::int16_t>(record)};
    }
    return list;
}

void runPrintQuiz(Quiz& quiz) {
    PrintRequest request;
    PrintList list;
    // Both results are declared outside the step because printing needs them after the lambda has
    // ended.
    quiz.con.step(Location::PrintOptions, [&] {
        request = askPrintOptions(quiz);
        list = drawPrintList(quiz, request);
    });
    printQuizzes(quiz, request, list);
}

}  // namespace quiz
