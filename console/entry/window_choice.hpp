#pragma once
// Whether a program runs in a window or on the terminal.
#include <string>

namespace console {

enum class WindowChoice {
    Terminal,
    // "--window" on the command line: without a window the program does not run.
    Asked,
    // No terminal and a display named: a window if one opens, else the terminal if there is one.
    ByDefault,
};

// Asked for the exact argument "--window", which is taken out of argv (argc and argv shrink), so
// the command tail never sees it; without it, ByDefault when there is no terminal to run on and a
// display is there: a program started from a desktop menu.
WindowChoice wantsWindow(int& argc, char** argv);

// The choice without the argument: neither standard input nor output is a terminal, and an X or
// Wayland display is named.
bool windowByDefault(bool inputIsTerminal, bool outputIsTerminal, const char* display, const char* waylandDisplay);

// Why no window can be opened, known before SDL is tried: no display is named, and no video
// driver of SDL's is asked for by name (SDL_VIDEODRIVER). Empty when a window may open.
std::string whyNoWindow(const char* display, const char* waylandDisplay, const char* videoDriver);

}  // namespace console
