#pragma once
// The renderer's verbs on the terminal: the pen that shows a model attribute, what a cell looks
// like, writing a glyph, and the cheapest way to move the cursor, all from the terminfo strings.
// Nothing here touches a descriptor.
#include <array>
#include <cstdint>
#include <string>

#include "console/screen_model.hpp"
#include "console/terminal/terminfo.hpp"

namespace console {

// The terminal's drawing modes.
struct Pen {
    bool known = false;
    int foreground = -1;  // terminal colour number, -1 the terminal's default
    int background = -1;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    bool underline = false;
    bool operator==(const Pen&) const = default;
};

// Relative cursor moves, expanded once: by count (index 1 on) and by place (index 0 on). Empty
// where the terminal has none.
struct MoveStrings {
    std::array<std::string, ScreenColumns + 1> right;
    std::array<std::string, ScreenColumns + 1> left;
    std::array<std::string, ScreenRows + 1> up;
    std::array<std::string, ScreenRows + 1> down;
    std::array<std::string, ScreenColumns> toColumn;
    std::array<std::string, ScreenRows> toRow;
    std::string carriageReturn;
    // What follows a glyph to repeat it so many more times (index 1 on), from rep; empty where the
    // terminal has none or its rep is not the glyph followed by an escape sequence.
    std::array<std::string, ScreenColumns> repeats;
    std::array<std::string, ScreenColumns + 1> erases;  // ech by count, index 1 on
    // Absolute addresses by cell, each expanded the first time it is needed: expanding all 2,000
    // up front would cost more than most programs ever move.
    mutable std::array<std::string, ScreenRows * ScreenColumns> addresses;
};

// The terminal as the renderer writes to it: its strings, how it shows the model's colours, and
// its size.
struct RenderTerminal {
    TerminalStrings strings;
    bool monochrome = false;
    // Eight colours only: the bright foregrounds are shown as bold.
    bool brightAsBold = false;
    std::array<std::string, 16> foregroundStrings;
    std::array<std::string, 8> backgroundStrings;
    std::array<Pen, 256> pens;  // by model attribute
    MoveStrings moves;
    int rows = ScreenRows;
    int columns = ScreenColumns;
};

// Monochrome when the terminal has fewer than eight colours or noColour is set.
RenderTerminal makeRenderTerminal(const TerminalStrings& strings, bool noColour);

// The modes and colours that show a model attribute on this terminal.
inline const Pen& penFor(const RenderTerminal& terminal, std::uint8_t attribute) { return terminal.pens[attribute]; }

// Code page 437 shows NUL as a blank too; every other code has a glyph of its own.
inline bool isBlankGlyph(std::uint8_t character) { return character == ' ' || character == 0; }
inline bool sameGlyph(std::uint8_t a, std::uint8_t b) { return a == b || (isBlankGlyph(a) && isBlankGlyph(b)); }
// A blank shows no glyph, so of its pen only the background and the modes that show on an empty
// cell count: reverse, underline, and blink, which the Linux console shows as a bright background.
inline bool sameBlankLook(const Pen& a, const Pen& b) {
    return a.background == b.background && a.reverse == b.reverse && a.underline == b.underline && a.blink == b.blink;
}
inline bool looksSame(const RenderTerminal& terminal, const Cell& a, const Cell& b) {
    if (a == b) return true;
    if (!sameGlyph(a.character, b.character)) return false;
    const Pen& pa = penFor(terminal, a.attribute);
    const Pen& pb = penFor(terminal, b.attribute);
    return isBlankGlyph(a.character) ? sameBlankLook(pa, pb) : pa == pb;
}
// Erasing (a clear, an erase to the end of a line) leaves blanks in the pen's background without
// its modes: a blank of this pen can be made by erasing.
bool erasable(const RenderTerminal& terminal, const Pen& pen);

// Where the next glyph goes and in which modes: the terminal's cursor and pen as far as known.
struct Pencil {
    int row = -1;  // -1: not known
    // Past the terminal's last column: held at the margin until the next glyph wraps.
    int column = -1;
    Pen pen;
    int penAttribute = -1;  // the model attribute the pen was set for, -1 none
};

void resetPen(std::string& out, Pencil& pencil, const RenderTerminal& terminal);
void changePen(std::string& out, Pencil& pencil, const RenderTerminal& terminal, std::uint8_t attribute);
// The bytes changePen would send.
std::size_t penChangeBytes(Pencil pencil, const RenderTerminal& terminal, std::uint8_t attribute);
// The attribute that shows a blank as `wanted` does for the fewest pen bytes from here.
std::uint8_t blankAttribute(const Pencil& pencil, const RenderTerminal& terminal, std::uint8_t wanted);
// Writes a glyph in the attribute's pen and moves the pencil on as the terminal's margins do.
void writeGlyph(std::string& out, Pencil& pencil, const RenderTerminal& terminal, std::uint8_t character,
                std::uint8_t attribute);
// The cell (in reading order) the next glyph lands on, or -1.
int nextCellIndex(const Pencil& pencil, const RenderTerminal& terminal);
// The shortest of: the absolute address, moves relative to the cursor, and a carriage return
// followed by relative moves.
std::string cheapestMove(const Pencil& pencil, const RenderTerminal& terminal, int row, int column);
// Its length, for weighing moves without making them.
std::size_t cheapestMoveBytes(const Pencil& pencil, const RenderTerminal& terminal, int row, int column);

}  // namespace console
