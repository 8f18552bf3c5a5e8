#pragma once
// What the terminal's terminfo entry says, read once at start. This file and its .cpp are the only
// ones that include the curses headers, whose macros (lines, columns, bell...) clash with C++ names.
#include <string>

namespace console {

struct TerminalStrings {
    std::string type;
    // Escape sequences, padding removed; empty when the terminal lacks one.
    std::string resetAttributes;  // sgr0
    std::string defaultColours;   // op
    std::string bold;
    std::string blink;
    std::string reverse;
    std::string underline;
    std::string clearScreen;
    std::string clearToEnd;      // ed
    std::string clearToLineEnd;  // el
    std::string carriageReturn;  // cr
    std::string cursorRightOne;  // cuf1
    std::string cursorUpOne;     // cuu1
    std::string cursorInvisible;
    std::string cursorNormal;
    std::string ringBell;
    std::string scrollForward;      // ind
    std::string askCursorPosition;  // u7
    // Parameterised ones, expanded by expandCapability.
    std::string cursorAddress;  // cup (row, column), zero-based
    std::string cursorRight;    // cuf, cub, cuu, cud (count)
    std::string cursorLeft;
    std::string cursorUp;
    std::string cursorDown;
    std::string columnAddress;    // hpa (column), zero-based
    std::string rowAddress;       // vpa (row), zero-based
    std::string eraseCharacters;  // ech (count)
    std::string repeatCharacter;  // rep (character, count)
    std::string scrollRegion;     // csr (top, bottom), zero-based
    std::string setForeground;    // setaf
    std::string setBackground;    // setab
    int colours = 0;
    int entryRows = 0;  // the size the entry gives, for when the tty cannot tell
    int entryColumns = 0;
    bool autoMargins = false;
    bool eatsNewlineGlitch = false;
    bool backColourErase = false;  // bce: erased cells take the current background
};

// Reads the entry of `type` (empty: $TERM). Throws std::runtime_error saying why the terminal
// cannot be used: TERM unset, no entry for it, or no cursor addressing.
TerminalStrings loadTerminalStrings(const std::string& type, int outputFd);

std::string expandCapability(const std::string& format, int first, int second = 0);

}  // namespace console
