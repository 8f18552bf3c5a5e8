#pragma once
// The fewest bytes any stream of the terminal's own strings could take for a screen change: a
// floor for the renderer, worked out here apart from it. The model is in render_bound.cpp.
#include <array>
#include <cstddef>
#include <vector>

#include "console/screen_model.hpp"
#include "console/terminal/screen_renderer.hpp"

namespace bench {

// What the floor needs of a terminal, worked out once: the lengths of its moves and strings.
struct FloorTerminal {
    const console::RenderTerminal* terminal = nullptr;
    std::array<std::size_t, console::CellCount> address{};  // cup, by cell
    // Along a row (from column 81: held at the margin) and up or down, 1-based; 0 where from == to.
    std::array<std::array<std::size_t, console::ScreenColumns + 2>, console::ScreenColumns + 2> across{};
    std::array<std::array<std::size_t, console::ScreenRows + 1>, console::ScreenRows + 1> upDown{};
    std::size_t carriageReturn = 0;
    std::array<std::size_t, console::ScreenColumns + 1> repeat{};  // 0: no rep
    std::array<std::size_t, console::ScreenColumns + 1> erase{};   // 0: no ech
    std::size_t eraseToLineEnd = 0;                                // 0: no el
};

FloorTerminal makeFloorTerminal(const console::RenderTerminal& terminal);

// From what the terminal shows to the model. Before the program's first clear the terminal must
// clear; the floor then takes the clear in the best colour.
std::size_t floorBytes(const FloorTerminal& terminal, const console::ShownScreen& shown,
                       const console::ScreenModel& next);

}  // namespace bench
