#include "planner/stop_screens.hpp"

namespace planner {

void endPlanner(console::Console& con, int status) {
    con.closeAll();
    con.clear();
    con.endProgram(status);
}

// The stop screens keep the colours in force, so they show in red on black during start-up and
// in the legend colours once a day screen has been drawn.

void showMissingFiles(console::Console& con) {
    con.clear();
    con.printLine("Sorry, I can't seem to find one of the files which ");
    con.printLine("I need to run this program. I must be able to find these");
    con.printLine("files:  'splift.pas', and 'readings'.");
    con.printLine("These files must be in the same directory as tolvara.exe,");
    con.printLine("and you must be in that directory when you start the program.");
    con.printLine();
    con.printLine("Press any key to end.");
    con.waitUntilKeyWaiting();
    con.readKey();
    endPlanner(con, console::ExitStatus::Failure);
}

void plannerErrorTrap(console::Console& con, int errorNumber) {
    con.clear();
    if (errorNumber == console::ErrorNumber::PermissionDenied) {
        con.locate(10, 1);
        con.printLine("DO NOT WRITE-PROTECT YOUR TOLVARA DISK.  Please remove");
        con.printLine("the tab and run the program again.");
    } else {
        con.printLine("Please notify the author of the following error:");
        // No error location is kept: the line number is always 0.
        con.printNumber(errorNumber);
        con.print(" at line ");
        con.printNumber(0);
        con.printLine();
        con.printLine("List the equipment that you are using.");
    }
    con.printLine();
    con.printLine("Press any key to end program.");
    // The key is left unread: it is still pending when the program has ended, for the shell.
    con.waitForUnreadKey();
    endPlanner(con, console::ExitStatus::Failure);
}

}  // namespace planner
