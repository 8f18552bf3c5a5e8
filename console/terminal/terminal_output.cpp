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

using Move = std::optional<std::string>;

Move shorter(Move a, const std::string& b) {
    if (b.empty()) return a;
    if (!a || b.size() < a->size()) return b;
    return a;
}

Move horizontal(const MoveStrings& m, int from, int to) {
    if (from == to) return std::string();
    Move best = shorter(std::nullopt, m.toColumn[static_cast<std::size_t>(to - 1)]);
    return shorter(
        best, to > from ? m.right[static_cast<std::size_t>(to - from)] : m.left[static_cast<std::size_t>(from - to)]);
}

Move vertical(const MoveStrings& m, int from, int to) {
    if (from == to) return std::string();
    Move best = shorter(std::nullopt, m.toRow[static_cast<std::size_t>(to - 1)]);
    return shorter(best,
                   to > from ? m.down[static_cast<std::size_t>(to - from)] : m.up[static_cast<std::size_t>(from - to)]);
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
    }
    for (int count = 1; count <= ScreenRows; ++count) {
        const bool one = count == 1;
        m.up[count] =
            one && !escapeOnly(strings.cursorUpOne).empty() ? strings.cursorUpOne : counted(strings.cursorUp, count);
        m.down[count] = counted(strings.cursorDown, count);
        m.toRow[count - 1] = counted(strings.rowAddress, count - 1);
    }
    if (strings.carriageReturn == "\r") m.carriageReturn = "\r";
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

void changePen(std::string& out, Pencil& pencil, const RenderTerminal& terminal, std::uint8_t attribute) {
    if (pencil.penAttribute == attribute) return;
    const TerminalStrings& strings = terminal.strings;
    const Pen& wanted = penFor(terminal, attribute);
    const Pen& now = pencil.pen;
    // Modes can only be switched off all together.
    if (!now.known || (now.bold && !wanted.bold) || (now.blink && !wanted.blink) || (now.reverse && !wanted.reverse) ||
        (now.underline && !wanted.underline)) {
        resetPen(out, pencil, terminal);
    }
    if (wanted.bold && !pencil.pen.bold) out += strings.bold;
    if (wanted.blink && !pencil.pen.blink) out += strings.blink;
    if (wanted.reverse && !pencil.pen.reverse) out += strings.reverse;
    if (wanted.underline && !pencil.pen.underline) out += strings.underline;
    if (wanted.foreground >= 0 && wanted.foreground != pencil.pen.foreground) {
        out += terminal.foregroundStrings[static_cast<std::size_t>(wanted.foreground)];
    }
    if (wanted.background >= 0 && wanted.background != pencil.pen.background) {
        out += terminal.backgroundStrings[static_cast<std::size_t>(wanted.background)];
    }
    pencil.pen = wanted;
    pencil.penAttribute = attribute;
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

std::string cheapestMove(const Pencil& pencil, const RenderTerminal& terminal, int row, int column) {
    const MoveStrings& m = terminal.moves;
    std::string& address = m.addresses[static_cast<std::size_t>((row - 1) * ScreenColumns + column - 1)];
    if (address.empty()) address = expandCapability(terminal.strings.cursorAddress, row - 1, column - 1);
    std::string best = address;
    if (pencil.row < 1 || pencil.row > ScreenRows) return best;
    auto consider = [&](const Move& first, const Move& second, const std::string& prefix) {
        if (first && second && prefix.size() + first->size() + second->size() < best.size()) {
            best = prefix + *first + *second;
        }
    };
    // Relative moves from a cursor held at the margin differ between terminals; a carriage
    // return leaves that state everywhere.
    if (pencil.column >= 1 && pencil.column <= terminal.columns && pencil.column <= ScreenColumns + 1) {
        consider(vertical(m, pencil.row, row), horizontal(m, pencil.column, column), "");
    }
    if (!m.carriageReturn.empty()) {
        consider(vertical(m, pencil.row, row), horizontal(m, 1, column), m.carriageReturn);
    }
    return best;
}

}  // namespace console
