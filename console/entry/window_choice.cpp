/*
 * Decides between window and terminal from the arguments, the standard streams and the
 * environment. An explicit argument settles it before the streams or the display variables are
 * looked at.
 */
#include "console/entry/window_choice.hpp"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace console {
namespace {

// A variable set to an empty string counts as not set.
bool named(const char* value) { return value != nullptr && *value != '\0'; }

}  // namespace

bool windowByDefault(bool inputIsTerminal, bool outputIsTerminal, const char* display, const char* waylandDisplay) {
    return !inputIsTerminal && !outputIsTerminal && (named(display) || named(waylandDisplay));
}

std::string whyNoWindow(const char* display, const char* waylandDisplay, const char* videoDriver) {
    if (named(display) || named(waylandDisplay) || named(videoDriver)) return {};
    return "cannot open a window: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
}

WindowChoice wantsWindow(int& argc, char** argv) {
    bool asked = false;
    int kept = argc > 0 ? 1 : 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--window") == 0) {
            asked = true;
            continue;
        }
        // Closes the gaps in place: "p", "--window", "s" becomes "p", "s" with argc 2.
        argv[kept++] = argv[i];
    }
    // Keeps argv[argc] null after shrinking, as callers expect of an argument vector.
    if (kept < argc) argv[kept] = nullptr;
    argc = kept;
    if (asked) return WindowChoice::Asked;
    const bool byDefault = windowByDefault(isatty(STDIN_FILENO) == 1, isatty(STDOUT_FILENO) == 1,
                                           std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
    return byDefault ? WindowChoice::ByDefault : WindowChoice::Terminal;
}

}  // namespace console
