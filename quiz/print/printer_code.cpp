/*
 * Finds out which code puts the printer into elite type, sends it and sees the printout through to
 * the end of the program. The typed text, or the default when nothing was typed, becomes a
 * PrinterCodeChoice that says what to send and whether to keep it. printQuizzes fixes the order:
 * dialogue, line width, code, sheets, finish and only then the settings file.
 */
#include <string>

#include "console/console.hpp"
#include "console/numbers.hpp"
#include "quiz/core/locations.hpp"
#include "quiz/print/print_list.hpp"
#include "quiz/print/settings_file.hpp"

namespace quiz {
namespace {

// At 12 characters per inch this is a line of 8 inches.
constexpr int PrinterLineWidth = 96;

// Returns the text just as it was entered; choosePrinterCode does the checking.
std::string askPrinterCode(Quiz& quiz, const std::string& defaultCodeText) {
    console::Console& con = quiz.con;
    const ColourScheme& colours = quiz.game.colours;
    for (int row = 2; row <= 15; ++row) con.printAt(row, 3, std::string(74, ' '));
    con.color(colours.textColour, colours.backgroundColour);
    con.printAt(3, 8, "Make sure printer is online and loaded with continuous paper.");
    con.color(colours.highlightColour, colours.backgroundColour);
    // The same condition selects the default in printQuizzes, so the prompt names the code that
    // Enter will really use. The 69 in the other branch must match the one there.
    if (quiz.game.settingsPresent) {
        // The stored text as it stands, blanks and all, and no full stop after it.
        con.printAt(7, 8, "Or press <enter> to use default code of " + defaultCodeText);
    } else {
        con.printAt(7, 8, "Or press <enter> to use default code of 69.");
    }
    con.printAt(6, 8, "Enter printer code (1 to 99) for printing elite (12 cpi).");
    con.color(colours.textColour, colours.backgroundColour);
    con.printAt(10, 8, "Consult your printer manual for the proper code.  Some printers");
    con.printAt(11, 8, "can be set with the switches on the front panel.  If you enter a");
    con.printAt(12, 8, "number for a new code, it will be stored automatically for future ");
    con.printAt(13, 8, "use.  If you enter 0, no code will be sent to the printer.");
    con.printAt(15, 8, "Example:  Printer manual has this code for printing elite - ");
    con.printAt(16, 35, "ESC + 'M'");
    con.printAt(17, 8, "In that case you would enter 77, the ascii code for M");
    con.color(colours.highlightColour, colours.backgroundColour);
    // Row 8 is filled last because reading the input waits for the user, and all the instructions
    // have to be on the screen by then.
    con.locate(8, 8);
    std::string typed = con.inputText("Enter 0 if you want no code sent to the printer.", false);
    con.color(colours.textColour, colours.backgroundColour);
    return typed;
}

}  // namespace

PrinterCodeChoice choosePrinterCode(const std::string& typed, const std::string& defaultCodeText) {
    PrinterCodeChoice choice;
    if (!typed.empty()) {
        choice.codeText = typed;
        choice.storeNewCode = true;
    } else {
        choice.codeText = defaultCodeText;
    }
    const double value = console::numericValue(choice.codeText);
    // Zero means that no code is wanted for this printout, so it does not replace the stored one.
    if (value == 0) choice.storeNewCode = false;
    // The result lies between 0 and 99 and so fits the single byte sent later. For example, 77
    // stays 77, while -1 and 100 both become 69.
    choice.printerCode = value < 0 || value > 99 ? 69 : static_cast<int>(console::roundToInteger(value));
    return choice;
}

void printQuizzes(Quiz& quiz, const PrintRequest& request, const PrintList& list) {
    console::Console& con = quiz.con;
    const std::string defaultCodeText = quiz.game.settingsPresent ? quiz.game.storedCodeText : "69";
    PrinterCodeChoice choice;
    con.step(Location::PrinterCodeDialogue,
             [&] { choice = choosePrinterCode(askPrinterCode(quiz, defaultCodeText), defaultCodeText); });

    con.printerWidth(PrinterLineWidth);
    if (choice.printerCode != 0) {
        con.step(Location::Printing, [&] {
            // An escape sequence of two bytes: choice 77 sends ESC and M.
            const char code[2] = {'\x1B', static_cast<char>(choice.printerCode)};
            // The length is given explicitly because the array has no terminating zero.
            con.printerPrint(std::string_view(code, 2));
            // Sent on its own, so a fault on the first line does not lose the code.
            con.printerFlush();
        });
    }
    printSheets(quiz, request, list);
    // Gives "1 quiz" or, for example, "3 quizzes".
    const std::string printout = std::to_string(request.quizCount) + (request.quizCount == 1 ? " quiz" : " quizzes");
    con.step(Location::PrinterFinish, [&] { con.printerFinish(printout); });
    // Stored only once the sheets are out: a printer error that ends the program keeps the old code.
    if (choice.storeNewCode) con.step(Location::SettingsWrite, [&] { writeSettingsFile(con, choice.codeText); });
    // Has to be the last call: the function is declared as never returning.
    con.endProgram();
}

}  // namespace quiz
