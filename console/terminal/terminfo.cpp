/*
 * Turns one terminfo entry into a plain TerminalStrings value, so the rest of the program needs no
 * curses calls. loadTerminalStrings settles the type name, has setupterm load the entry, queries
 * it through small helpers that turn a missing capability into an empty string, 0 or false, and
 * then frees the entry. Parameterised strings are stored unexpanded, and expandCapability fills in
 * their numbers later.
 */
#include "console/terminal/terminfo.hpp"

#include <cstdlib>
#include <stdexcept>

#include <curses.h>
#include <term.h>

namespace console {
namespace {

// "$<5>" delays were for real serial terminals; today they only cost bytes.
std::string withoutPadding(const char* text) {
    std::string out;
    for (const char* p = text; *p != '\0'; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            // For "a$<5>b" p lands on the '>' and the loop steps past it, giving "ab". An unclosed
            // "$<" runs into the terminator instead, so p stays put and the '$' is copied as
            // ordinary text.
            const char* end = p + 2;
            while (*end != '\0' && *end != '>') ++end;
            if (*end == '>') {
                p = end;
                continue;
            }
        }
        out += *p;
    }
    return out;
}

std::string stringCapability(const char* name) {
    char* value = tigetstr(name);
    // (char*)-1 is terminfo's own answer for a name that is not a string capability.
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};  // NOLINT(performance-no-int-to-ptr)
    return withoutPadding(value);
}

// tigetnum answers with a negative number for an absent or non-numeric capability, and both become
// 0.
int numberCapability(const char* name) {
    const int value = tigetnum(name);
    return value < 0 ? 0 : value;
}

// tigetflag returns -1 for a name that is not a flag, so a plain test for non-zero would take that
// as set.
bool flagCapability(const char* name) { return tigetflag(name) > 0; }

}  // namespace

TerminalStrings loadTerminalStrings(const std::string& type, int outputFd) {
    std::string name = type;
    if (name.empty()) {
        const char* env = std::getenv("TERM");
        if (env == nullptr || *env == '\0') {
            throw std::runtime_error("TERM is not set, so the kind of terminal is unknown (try TERM=xterm-256color)");
        }
        name = env;
    }
    // Passing a status pointer makes setupterm return on failure; with a null one it would print a
    // message and exit the program.
    int status = 0;
    if (setupterm(name.c_str(), outputFd, &status) != OK) {
        if (status == 0) {
            throw std::runtime_error("unknown terminal type \"" + name +
                                     "\": no terminfo entry describes it (try TERM=xterm-256color)");
        }
        throw std::runtime_error("no terminfo database found to describe terminal type \"" + name + "\"");
    }
    TerminalStrings t;
    t.type = name;
    t.resetAttributes = stringCapability("sgr0");
    t.defaultColours = stringCapability("op");
    t.bold = stringCapability("bold");
    t.blink = stringCapability("blink");
    t.reverse = stringCapability("rev");
    t.underline = stringCapability("smul");
    t.clearScreen = stringCapability("clear");
    t.clearToEnd = stringCapability("ed");
    t.clearToLineEnd = stringCapability("el");
    t.carriageReturn = stringCapability("cr");
    t.cursorRightOne = stringCapability("cuf1");
    t.cursorUpOne = stringCapability("cuu1");
    t.cursorInvisible = stringCapability("civis");
    t.cursorNormal = stringCapability("cnorm");
    t.ringBell = stringCapability("bel");
    t.scrollForward = stringCapability("ind");
    t.askCursorPosition = stringCapability("u7");
    t.cursorAddress = stringCapability("cup");
    t.cursorRight = stringCapability("cuf");
    t.cursorLeft = stringCapability("cub");
    t.cursorUp = stringCapability("cuu");
    t.cursorDown = stringCapability("cud");
    t.columnAddress = stringCapability("hpa");
    t.rowAddress = stringCapability("vpa");
    t.eraseCharacters = stringCapability("ech");
    t.repeatCharacter = stringCapability("rep");
    t.scrollRegion = stringCapability("csr");
    t.setForeground = stringCapability("setaf");
    t.setBackground = stringCapability("setab");
    // A non-zero count guarantees that both colour strings exist.
    t.colours = t.setForeground.empty() || t.setBackground.empty() ? 0 : numberCapability("colors");
    t.entryRows = numberCapability("lines");
    t.entryColumns = numberCapability("cols");
    t.autoMargins = flagCapability("am");
    t.eatsNewlineGlitch = flagCapability("xenl");
    t.backColourErase = flagCapability("bce");
    // The strings are copied; the entry itself is not needed any more.
    TERMINAL* entry = cur_term;
    // The lookups above read cur_term, so they must come first. It is detached before the entry is
    // freed, so the library is not left pointing at freed memory.
    set_curterm(nullptr);
    del_curterm(entry);
    // Checked after the entry is released, so this throw leaks nothing.
    if (t.cursorAddress.empty()) {
        throw std::runtime_error("terminal type \"" + name +
                                 "\" cannot move its cursor, which an 80 x 25 screen needs");
    }
    return t;
}

// The returned string is a copy, because tiparm's result lives in a buffer that its next call
// reuses.
std::string expandCapability(const std::string& format, int first, int second) {
    const char* text = tiparm(format.c_str(), first, second);
    return text == nullptr ? std::string() : withoutPadding(text);
}

}  // namespace console
