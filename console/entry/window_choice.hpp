#pragma once
// Whether a program runs in a window or on the terminal.

namespace console {

// True for the exact argument "--window", which is taken out of argv (argc and argv shrink), so
// the command tail never sees it; without it, true when there is no terminal to run on and a
// display is there: a program started from a desktop menu.
bool wantsWindow(int& argc, char** argv);

// The choice without the argument: neither standard input nor output is a terminal, and an X or
// Wayland display is named.
bool windowByDefault(bool inputIsTerminal, bool outputIsTerminal, const char* display, const char* waylandDisplay);

}  // namespace console
