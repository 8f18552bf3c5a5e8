/*
 * Sorts run-time errors into a device fault, which waits for a key and goes back to the failed
 * step, and the rest, which show a number and location and end the program with a failure status.
 */
#include "quiz/shell/error_handler.hpp"

#include "console/console.hpp"
#include "console/errors.hpp"

namespace quiz {

void quizErrorHandler(Quiz& quiz) {
    console::Console& con = quiz.con;
    con.clear();
    if (con.errorNumber() == console::ErrorNumber::DeviceFault) {
        con.printLine("There seems to be a problem with your printer.  Is the");
        con.printLine("power on?  Is it online?  Please check and then press");
        con.printLine("any key when ready.");
        con.waitKey();
        con.resumeAtFailure();
        return;
    }
    con.print("Error number ");
    con.printNumber(con.errorNumber());
    con.print(" at line ");
    // For an error in a printed line this is the location given to con.step, such as
    // Location::Printing + 62 for the page footer.
    con.printNumber(con.errorLocation());
    con.printLine();
    con.printLine("Please notify the author of this error.");
    con.printLine("Copy down the above information and send it to him.");
    con.printLine("Thanks.");
    con.printLine("Press any key to end.");
    con.waitKey();
    con.endProgram(console::ExitStatus::Failure);
}

}  // namespace quiz
