/*
 * Holds the help and version texts and recognises the arguments that ask for them. The two tests
 * look at the arguments alone and print nothing, so acting on the answer is left to the caller.
 */
#include "quiz/shell/usage.hpp"

#include <cstring>

#include "dist/version.hpp"

namespace quiz {

// A raw string: line breaks, quotes and indentation come out exactly as typed, and a closing
// parenthesis directly followed by a double quote would end it early. The port, file names and
// exit statuses are plain text here, so a change to any of them in the program has to be made here
// by hand too.
const std::string_view UsageText = R"(Usage: corvane [--window] [--class[=[ADDRESS:]PORT]] [C] [S]
       corvane -h | --help | -V | --version

A multiple-choice Bible quiz for one to three players, in a terminal of at least 80 x 25.

Command tail: the letter C anywhere selects the monochrome colours, S anywhere turns sound on
(tunes and falling notes; beeps sound without it), for example "corvane s" or "corvane cs".
--window opens the screen in a window of its own instead of the terminal; started without a
terminal (from a desktop menu), corvane opens the window by itself.
--class plays as a class: the players answer from their phones or laptops too, on a page served
on the local network while corvane runs (port 8437 on every address unless --class=PORT or
--class=ADDRESS:PORT says otherwise). The join screen shows the address, its QR code and a join
code; anyone on the network who sees the code can join.

Keys:
  menu          1 manual game (board), 2 automatic game, 3 printed quizzes
  question      a-d answer; Up/Down (or H/P) move the bar and Enter answers
  board         arrows move the box, Enter picks the cell, F2 starts a new round
  anywhere      Esc opens the quit box: y quits, any other key goes on
  waits         any key goes on

Files: the question bank cat1.dat to cat5.dat, and corvane.set, which keeps the printer code.
Started in a directory that holds any of them, corvane works there. Otherwise it works in
$XDG_DATA_HOME/corvane (by default ~/.local/share/corvane), made on first use and filled with the
installed question bank; a bank of your own put there is never overwritten. A printout goes to
corvane.prn in the directory where corvane was started.

Environment:
  CORVANE_PRINTER  where printouts go: a file, a printer device such as /dev/usb/lp0,
                   "|command" to pipe them to a command, for example "|lp -o raw", or a
                   path ending in .pdf for a PDF file on the system's paper (PAPERSIZE)
  CORVANE_AUDIO    auto (the default: the sound device; without one the beeps ring the
                   terminal's bell), none (silence, the beeps too), or wav:PATH to write
                   the sound to a WAV file
  NO_COLOR         when set and not empty, the screen is shown without colours

Exit status: 0 after a normal end, 1 after an error report or a screen that reports missing
files, 2 for a setting that cannot be used, 129 when its window was closed. After a kill -9 the
terminal may be left raw: type reset and Enter to get it back.

See corvane(6) and corvane-data(1).
)";

// The compiler joins the neighbouring literals, so CORVANE_PACKAGE_VERSION must be a quoted string
// and not a bare number. The 4.0 is typed by hand, as in the title's version box, and the two
// should change together.
const std::string_view VersionText = "corvane 4.0 (Corvane and Tolvara " CORVANE_PACKAGE_VERSION ")\n";

// The count is tested first, so argv[1] is read only when it exists. "corvane -h S" has an argc of
// 3 and gives false.
bool asksForHelp(int argc, char** argv) {
    return argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0);
}

// The comparison is exact and minds case: -V matches, -v does not.
bool asksForVersion(int argc, char** argv) {
    return argc == 2 && (std::strcmp(argv[1], "-V") == 0 || std::strcmp(argv[1], "--version") == 0);
}

}  // namespace quiz
