#pragma once
// From the screen model to the bytes that put it on the terminal. The renderer is a pure function
// of what the terminal shows now, the new model and the terminal's capabilities; it touches no
// descriptor, so a table of screen changes and their bytes tests it.
#include <array>
#include <bitset>
#include <cstdint>
#include <string>

#include "console/screen_model.hpp"
#include "console/terminal/terminal_output.hpp"

namespace console {

inline constexpr int CellCount = ScreenRows * ScreenColumns;

// What the terminal shows, as far as we know it.
struct ShownScreen {
    // A known blank may differ from the model in what does not show on a blank (its text colour,
    // bold, blink); everything else is as the model had it.
    std::array<Cell, CellCount> cells{};
    std::bitset<CellCount> known;
    Pencil pencil;
    int cursorShown = -1;  // -1 not known, 0 hidden, 1 shown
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

// The bytes that make the terminal show `screen`: only the cells whose look changed, each run
// reached by the cheapest cursor move or by writing the few cells between again, lines ending in
// blanks erased, and the whole screen cleared in its main colour and drawn again where that is
// cheaper. Until the program's first clear the user's lines above the start row stay.
Rendered renderScreen(const ShownScreen& shown, const ScreenModel& screen, const RenderTerminal& terminal);

// The backend's own output around the screens (start-up, the request to enlarge the terminal),
// appended to `out` and recorded in `shown`.
void showCursor(std::string& out, ShownScreen& shown, const RenderTerminal& terminal, bool visible);
// Clears everything the terminal shows, the user's lines too; the model's area is ours from then.
void clearWholeTerminal(std::string& out, ShownScreen& shown, const RenderTerminal& terminal);

}  // namespace console
