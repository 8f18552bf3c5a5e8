#include "console/terminal/terminal_output.hpp"

#include <optional>

#include "console/cp437.hpp"

namespace console {
namespace {

// The programs number colours as the PC does (1 blue, 4 red); curses has them the other way round.
constexpr std::array<int, 8> CursesColour = {0, 4, 2, 6, 1, 5, 3, 7};

Pen attributePen(const RenderTerminal& terminal, std::uint8_t attribute) {
    const int foreground = attribute & 15;
    const int background = (attribute >> 4) & 7;
    Pen pen;
    pen.known = true;
    pen.blink = (attribute & 128) != 0;
    if (terminal.monochrome) {
        // The monochrome adapter's meanings: bright is bold, a light background is reverse video,
        // foreground 1 on black is underlined.
        pen.bold = (foreground & 8) != 0;
        pen.reverse = background != 0;
        pen.underline = (foreground & 7) == 1 && background == 0;
        return pen;
    }
    if (terminal.brightAsBold) {
        pen.foreground = CursesColour[foreground & 7];
        pen.bold = (foreground & 8) != 0;
    } else {
        pen.foreground = (foreground & 8) + CursesColour[foreground & 7];
    }
    pen.background = CursesColour[background];
    return pen;
}

// Single control bytes that move the cursor (backspace, line feed) scroll or get translated on
// some terminals: only escape sequences are used for relative moves.
std::string escapeOnly(std::string sequence) { return !sequence.empty() && sequence[0] == '\x1b' ? sequence : ""; }

std::string counted(const std::string& format, int count) {
    return format.empty() ? std::string() : escapeOnly(expandCapability(format, count));
}

// A move by one of the strings above: nullptr where there is none, the empty string for none
// needed. Pointers, since the renderer weighs a move for nearly every cell it plans.
using Move = const std::string*;

const std::string NoMove;

Move shorter(Move a, const std::string& b) {
    if (b.empty()) return a;
    if (a == nullptr || b.size() < a->size()) return &b;
    return a;
}

Move horizontal(const MoveStrings& m, int from, int to) {
    if (from == to) return &NoMove;
    Move best = shorter(nullptr, m.toColumn[static_cast<std::size_t>(to - 1)]);
    return shorter(
        best, to > from ? m.right[static_cast<std::size_t>(to - from)] : m.left[static_cast<std::size_t>(from - to)]);
}

Move vertical(const MoveStrings& m, int from, int to) {
    if (from == to) return &NoMove;
    Move best = shorter(nullptr, m.toRow[static_cast<std::size_t>(to - 1)]);
    return shorter(best,
                   to > from ? m.down[static_cast<std::size_t>(to - from)] : m.up[static_cast<std::size_t>(from - to)]);
}

// rep takes the character as one byte, which a glyph sent as UTF-8 is not: the glyph is written
// by us and only the sequence after it comes from rep. That is usable only where rep is the
// character itself followed by an escape sequence that does not depend on it.
std::array<std::string, ScreenColumns> repeatSuffixes(const std::string& rep) {
    std::array<std::string, ScreenColumns> suffixes;
    if (rep.empty()) return suffixes;
    for (int count = 1; count < ScreenColumns; ++count) {
        const std::string a = expandCapability(rep, 'a', count + 1);
        const std::string b = expandCapability(rep, 'b', count + 1);
        if (a.size() < 2 || a[0] != 'a' || b[0] != 'b' || a.substr(1) != b.substr(1) || a[1] != '\x1b') return {};
        suffixes[static_cast<std::size_t>(count)] = a.substr(1);
    }
    return suffixes;
}

}  // namespace

RenderTerminal makeRenderTerminal(const TerminalStrings& strings, bool noColour) {
    RenderTerminal t;
    t.strings = strings;
    t.monochrome = strings.colours < 8 || noColour;
    t.brightAsBold = strings.colours < 16;
    if (!t.monochrome) {
        for (int colour = 0; colour < 16; ++colour) {
            if (colour < 8 || !t.brightAsBold) {
                t.foregroundStrings[colour] = expandCapability(strings.setForeground, colour);
            }
        }
        for (int colour = 0; colour < 8; ++colour) {
            t.backgroundStrings[colour] = expandCapability(strings.setBackground, colour);
        }
    }
    for (int attribute = 0; attribute < 256; ++attribute) {
        t.pens[attribute] = attributePen(t, static_cast<std::uint8_t>(attribute));
    }
    MoveStrings& m = t.moves;
    for (int count = 1; count <= ScreenColumns; ++count) {
        const bool one = count == 1;
        m.right[count] = one && !escapeOnly(strings.cursorRightOne).empty() ? strings.cursorRightOne
                                                                            : counted(strings.cursorRight, count);
        m.left[count] = counted(strings.cursorLeft, count);
        m.toColumn[count - 1] = counted(strings.columnAddress, count - 1);
        if (!strings.eraseCharacters.empty()) m.erases[count] = expandCapability(strings.eraseCharacters, count);
    }
    for (int count = 1; count <= ScreenRows; ++count) {
        const bool one = count == 1;
        m.up[count] =
            one && !escapeOnly(strings.cursorUpOne).empty() ? strings.cursorUpOne : counted(strings.cursorUp, count);
        m.down[count] = counted(strings.cursorDown, count);
        m.toRow[count - 1] = counted(strings.rowAddress, count - 1);
    }
    if (strings.carriageReturn == "\r") m.carriageReturn = "\r";
    m.repeats = repeatSuffixes(strings.repeatCharacter);
    return t;
}

bool erasable(const RenderTerminal& terminal, const Pen& pen) {
    if (pen.reverse || pen.underline || pen.blink) return false;
    // Without back-colour erase the cells take the terminal's own default colours.
    return terminal.monochrome || (terminal.strings.backColourErase && pen.background >= 0);
}

void resetPen(std::string& out, Pencil& pencil, const RenderTerminal& terminal) {
    out += terminal.strings.resetAttributes;
    pencil.pen = Pen{};
    pencil.pen.known = true;
    pencil.penAttribute = -1;
}

namespace {

// Appends the strings that change the pen, or only counts their bytes when `out` is null.
std::size_t penStrings(std::string* out, Pencil& pencil, const RenderTerminal& terminal, std::uint8_t attribute) {
    if (pencil.penAttribute == attribute) return 0;
    const TerminalStrings& strings = terminal.strings;
    const Pen& wanted = penFor(terminal, attribute);
    std::size_t bytes = 0;
    const auto add = [&](const std::string& s) {
        bytes += s.size();
        if (out != nullptr) *out += s;
    };
    const Pen& now = pencil.pen;
    // Modes can only be switched off all together.
    if (!now.known || (now.bold && !wanted.bold) || (now.blink && !wanted.blink) || (now.reverse && !wanted.reverse) ||
        (now.underline && !wanted.underline)) {
        add(strings.resetAttributes);
        pencil.pen = Pen{};
        pencil.pen.known = true;
    }
    if (wanted.bold && !pencil.pen.bold) add(strings.bold);
    if (wanted.blink && !pencil.pen.blink) add(strings.blink);
    if (wanted.reverse && !pencil.pen.reverse) add(strings.reverse);
    if (wanted.underline && !pencil.pen.underline) add(strings.underline);
    if (wanted.foreground >= 0 && wanted.foreground != pencil.pen.foreground) {
        add(terminal.foregroundStrings[static_cast<std::size_t>(wanted.foreground)]);
    }
    if (wanted.background >= 0 && wanted.background != pencil.pen.background) {
        add(terminal.backgroundStrings[static_cast<std::size_t>(wanted.background)]);
    }
    pencil.pen = wanted;
    pencil.penAttribute = attribute;
    return bytes;
}

}  // namespace

void changePen(std::string& out, Pencil& pencil, const RenderTerminal& terminal, std::uint8_t attribute) {
    penStrings(&out, pencil, terminal, attribute);
}

std::size_t penChangeBytes(Pencil pencil, const RenderTerminal& terminal, std::uint8_t attribute) {
    return penStrings(nullptr, pencil, terminal, attribute);
}

std::uint8_t blankAttribute(const Pencil& pencil, const RenderTerminal& terminal, std::uint8_t wanted) {
    if (pencil.penAttribute < 0) return wanted;
    const auto now = static_cast<std::uint8_t>(pencil.penAttribute);
    if (sameBlankLook(penFor(terminal, now), penFor(terminal, wanted))) return now;
    // In colour only the background and blink show: keep the text colour, change the rest.
    if (!terminal.monochrome) return static_cast<std::uint8_t>((now & 0x0F) | (wanted & 0xF0));
    return wanted;
}

void writeGlyph(std::string& out, Pencil& pencil, const RenderTerminal& terminal, std::uint8_t character,
                std::uint8_t attribute) {
    changePen(out, pencil, terminal, attribute);
    appendUtf8(out, cp437ToUnicode(character));
    if (pencil.row < 0) return;
    if (pencil.column > terminal.columns) {
        // Held at the margin: this glyph went to the start of the next line.
        ++pencil.row;
        pencil.column = 1;
    }
    if (pencil.column < terminal.columns) {
        ++pencil.column;
    } else if (terminal.strings.autoMargins && terminal.strings.eatsNewlineGlitch) {
        pencil.column = terminal.columns + 1;
    } else if (terminal.strings.autoMargins && pencil.row < ScreenRows && pencil.row < terminal.rows) {
        ++pencil.row;
        pencil.column = 1;
    } else {
        // No automatic margins, or a wrap that would scroll: where the cursor went is not known.
        pencil.row = -1;
    }
}

int nextCellIndex(const Pencil& pencil, const RenderTerminal& terminal) {
    if (pencil.row < 1 || pencil.row > ScreenRows) return -1;
    if (pencil.column >= 1 && pencil.column <= ScreenColumns) {
        return (pencil.row - 1) * ScreenColumns + pencil.column - 1;
    }
    const bool wraps = pencil.column > terminal.columns && terminal.columns == ScreenColumns &&
                       terminal.strings.autoMargins && pencil.row < ScreenRows && pencil.row < terminal.rows;
    return wraps ? pencil.row * ScreenColumns : -1;
}

namespace {

// The parts of the cheapest move; `first` nullptr when the address is cheapest.
struct MoveParts {
    const std::string* address = nullptr;
    const std::string* prefix = &NoMove;
    Move first = nullptr;
    Move second = nullptr;
    std::size_t bytes = 0;
};

MoveParts cheapestMoveParts(const Pencil& pencil, const RenderTerminal& terminal, int row, int column) {
    const MoveStrings& m = terminal.moves;
    std::string& address = m.addresses[static_cast<std::size_t>((row - 1) * ScreenColumns + column - 1)];
    if (address.empty()) address = expandCapability(terminal.strings.cursorAddress, row - 1, column - 1);
    MoveParts parts;
    parts.address = &address;
    parts.bytes = address.size();
    if (pencil.row < 1 || pencil.row > ScreenRows) return parts;
    auto consider = [&](Move up, Move across, const std::string& before) {
        if (up != nullptr && across != nullptr && before.size() + up->size() + across->size() < parts.bytes) {
            parts.bytes = before.size() + up->size() + across->size();
            parts.prefix = &before;
            parts.first = up;
            parts.second = across;
        }
    };
    // Relative moves from a cursor held at the margin differ between terminals; a carriage
    // return leaves that state everywhere.
    if (pencil.column >= 1 && pencil.column <= terminal.columns && pencil.column <= ScreenColumns + 1) {
        consider(vertical(m, pencil.row, row), horizontal(m, pencil.column, column), NoMove);
    }
    if (!m.carriageReturn.empty()) {
        consider(vertical(m, pencil.row, row), horizontal(m, 1, column), m.carriageReturn);
    }
    return parts;
}

}  // namespace

std::string cheapestMove(const Pencil& pencil, const RenderTerminal& terminal, int row, int column) {
    const MoveParts parts = cheapestMoveParts(pencil, terminal, row, column);
    if (parts.first == nullptr) return *parts.address;
    return *parts.prefix + *parts.first + *parts.second;
}

std::size_t cheapestMoveBytes(const Pencil& pencil, const RenderTerminal& terminal, int row, int column) {
    return cheapestMoveParts(pencil, terminal, row, column).bytes;
}

}  // namespace console
