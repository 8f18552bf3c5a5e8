#pragma once
// From the screen model to the bytes that put it on the terminal. The renderer is a pure function
// of what the terminal shows now, the new model and the terminal's capabilities; it touches no
// descriptor, so a table of screen changes and their bytes tests it.
#include <array>
#include <bitset>
#include <cstdint>
#include <string>

#include "console/screen_model.hpp"
#include "console/terminal/terminfo.hpp"

namespace console {

inline constexpr int CellCount = ScreenRows * ScreenColumns;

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

// The terminal as the renderer writes to it: its strings, how it shows the model's colours, and
// its size.
struct RenderTerminal {
    TerminalStrings strings;
    bool monochrome = false;
    // Eight colours only: the bright foregrounds are shown as bold.
    bool brightAsBold = false;
    std::array<std::string, 16> foregroundStrings;
    std::array<std::string, 8> backgroundStrings;
    int rows = ScreenRows;
    int columns = ScreenColumns;
};

// Monochrome when the terminal has fewer than eight colours or noColour is set.
RenderTerminal makeRenderTerminal(const TerminalStrings& strings, bool noColour);

// What the terminal shows, as far as we know it.
struct ShownScreen {
    std::array<Cell, CellCount> cells{};
    std::bitset<CellCount> known;
    int cursorRow = -1;  // -1: not known
    int cursorColumn = -1;
    int cursorShown = -1;  // -1 not known, 0 hidden, 1 shown
    Pen pen;
    int penAttribute = -1;
    // Rows at the top that still hold what the terminal showed before we started.
    int userRows = 0;
    // From the program's first clear on, the top-left 80 x 25 is ours.
    bool owned = false;
    // The model's scroll count already shown.
    std::uint64_t scrollCount = 0;
};

struct Rendered {
    std::string bytes;
    // What the terminal shows once it has taken the bytes.
    ShownScreen shown;
};

Rendered renderScreen(const ShownScreen& shown, const ScreenModel& screen, const RenderTerminal& terminal);

// The backend's own output around the screens (start-up, the request to enlarge the terminal),
// appended to `out` and recorded in `shown`.
void resetPen(std::string& out, ShownScreen& shown, const RenderTerminal& terminal);
void showCursor(std::string& out, ShownScreen& shown, const RenderTerminal& terminal, bool visible);
// Clears everything the terminal shows, the user's lines too; the model's area is ours from then.
void clearWholeTerminal(std::string& out, ShownScreen& shown, const RenderTerminal& terminal);

}  // namespace console
