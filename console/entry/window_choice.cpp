#include "console/entry/window_choice.hpp"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace console {

bool windowByDefault(bool inputIsTerminal, bool outputIsTerminal, const char* display, const char* waylandDisplay) {
    const bool named =
        (display != nullptr && *display != '\0') || (waylandDisplay != nullptr && *waylandDisplay != '\0');
    return !inputIsTerminal && !outputIsTerminal && named;
}

bool wantsWindow(int& argc, char** argv) {
    bool asked = false;
    int kept = argc > 0 ? 1 : 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--window") == 0) {
            asked = true;
            continue;
        }
        argv[kept++] = argv[i];
    }
    if (kept < argc) argv[kept] = nullptr;
    argc = kept;
    if (asked) return true;
    return windowByDefault(isatty(STDIN_FILENO) == 1, isatty(STDOUT_FILENO) == 1, std::getenv("DISPLAY"),
                           std::getenv("WAYLAND_DISPLAY"));
}

}  // namespace console
