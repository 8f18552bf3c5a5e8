/*
 * Holds the texts printed for help and version, and decides whether the command line asks for one
 * of them. The two tests accept an option only when it is the sole argument, so they cannot both
 * be true for one command line.
 */
#include "planner/usage.hpp"

#include <cstring>

#include "dist/version.hpp"

namespace planner {

// A raw string, so line breaks, indentation and quotes are printed just as they stand here. The
// text starts right after the opening parenthesis, which avoids an empty first line, and ends with
// a line break.
const std::string_view UsageText = R"(Usage: tolvara [--window]
       tolvara --plan [YEAR] [--pdf FILE]
       tolvara -h | --help | -V | --version

A daily Bible-reading planner, in a terminal of at least 80 x 25. It shows today's heading,
text and reading, and remembers the last reading you marked as done: the next start shows the
reading after it. --window opens the screen in a window of its own instead of the terminal;
started without a terminal (from a desktop menu), tolvara opens the window by itself.
--plan writes the plan of YEAR (this year when it is left out) on standard output, a line a
day, as paging the planner from 1 January shows it; with --pdf FILE, as a PDF in two columns.

Keys:
  Left, Right   the day before or after, within this year
  PgUp          back to today
  Ins           mark the reading on screen as done
  Enter         read the reading on screen; there Up, Down, PgUp, PgDn, Space, Home and End
                move through it, Ins marks it, and Esc or Enter goes back to the day
  Esc           leave

Files: splift.pas (the day texts), readings (the reading plan), kjv.txt.gz (the Bible text)
and marker (the last reading marked). Started in a directory that holds any of them, tolvara works there. Otherwise it works
in $XDG_DATA_HOME/tolvara (by default ~/.local/share/tolvara), made on first use and filled with
the installed texts and plan; your marker there is never overwritten.

Environment:
  TOLVARA_AUDIO    auto (the default): the beeps ring the terminal's bell; none: silence,
                   no bell either; wav:PATH writes them to a WAV file. Unset or empty,
                   CORVANE_AUDIO counts
  NO_COLOR         when set and not empty, the screen is shown without colours
  The date comes from the system clock; try another day with faketime, for example
  faketime '2027-03-01 09:00' tolvara

Exit status: 0 after Esc, 1 after a screen that reports missing files, a write-protected disk
or an error, 2 for a setting that cannot be used, 129 when its window was closed. After a kill -9
the terminal may be left raw: type reset and Enter to get it back.

See tolvara(1) and corvane-data(1).
)";

// CORVANE_PACKAGE_VERSION must be a macro for a string literal, since neighbouring literals are
// joined at compile time.
const std::string_view VersionText = "tolvara 1.2 R (Corvane and Tolvara " CORVANE_PACKAGE_VERSION ")\n";

// The argc test comes first because argv[1] is null when no argument is given, and strcmp must not
// receive that. The match is exact and the option must stand alone: `--help --window` gives argc 3
// and so false.
bool asksForHelp(int argc, char** argv) {
    return argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0);
}

// The same rule as asksForHelp: one argument, matched in full, with case counting, so `-v` is not
// accepted.
bool asksForVersion(int argc, char** argv) {
    return argc == 2 && (std::strcmp(argv[1], "-V") == 0 || std::strcmp(argv[1], "--version") == 0);
}

}  // namespace planner
