/*
 * Opens the five question files, judges by their length whether they can be used, and reads single
 * questions from them. openCategoryFiles must come first, since it sets the record layout that
 * readQuestionRecord relies on; when it returns false, showMissingFilesScreen explains the problem
 * and ends the program. The category number doubles as the console's file number throughout.
 */
#include "quiz/bank/category_files.hpp"

#include <string>

#include "console/console.hpp"

namespace quiz {

// Both name tables have an empty entry at index 0, so a category number from 1 to 5 is used as the
// index directly.
const std::array<std::string_view, CategoryCount + 1> CategoryScreenNames = {
    "", "Old Testament", "Old Testament 2", "Geography, etc.", "Life of Jesus", "New Testament"};
const std::array<std::string_view, CategoryCount + 1> CategoryPrintNames = {"",
                                                                            "Old Testament part 1",
                                                                            "Old Testament part 2",
                                                                            "Geography and general questions",
                                                                            "Life of Jesus",
                                                                            "New Testament"};

// All the files are opened before any length is checked, so even a false result leaves every one
// of them open, with absent ones created empty.
bool openCategoryFiles(Quiz& quiz) {
    console::Console& con = quiz.con;
    for (int category = 1; category <= CategoryCount; ++category) {
        con.open("cat" + std::to_string(category) + ".dat", category, QuestionRecordLength);
        con.field(category, {QuestionRecordFields.begin(), QuestionRecordFields.end()});
    }
    // The length stands in for a check of the files' presence: an absent file was just created
    // empty, a damaged one has the wrong size. The content is not examined.
    for (int category = 1; category <= CategoryCount; ++category) {
        // The length must match exactly: an empty, cut-off or overlong file fails alike, and the
        // first mismatch settles the result.
        if (con.length(category) != CategoryFileLength) return false;
    }
    return true;
}

void showMissingFilesScreen(Quiz& quiz) {
    console::Console& con = quiz.con;
    // Set before the clear, so that the whole screen takes these colours and not only the text
    // printed after it.
    con.color(PlainColour, PlainBackground);
    con.clear();
    con.printLine("I cannot find one or more files that should be named");
    con.printLine("cat1.dat through cat5.dat.");
    con.printLine("Make sure that these files are in the same directory");
    con.printLine("as the Corvane program itself, and make sure that");
    con.printLine("you are in that directory when you run the program.");
    con.printLine("If you are running the program from a floppy, make sure");
    con.printLine("that the prompt displays the letter of that drive before");
    con.printLine("you run the program.");
    con.printLine("Example:  you have the program on the A: drive.");
    con.printLine("Before you run the program, enter 'a:' no quotes");
    con.printLine("to get the A> prompt.");
    con.printLine();
    con.printLine("Press any key to end program and check on things.");
    con.waitKey();
    con.clear();
    con.endProgram(console::ExitStatus::Failure);
}

// `get` has to come before the fieldText calls, which take the fields of the record it fetched.
// The field numbers follow QuestionRecordFields: 0 is the question, 1 to 4 the choices, 5 the
// answer and 6 the reference, so a change in that order must be made here too.
QuestionRecord readQuestionRecord(console::Console& con, int category, int record) {
    con.get(category, record);
    QuestionRecord q;
    q.question = con.fieldText(category, 0);
    for (int i = 0; i < 4; ++i) q.choices[i] = con.fieldText(category, 1 + i);
    q.answer = con.fieldText(category, 5);
    q.reference = con.fieldText(category, 6);
    return q;
}

}  // namespace quiz
