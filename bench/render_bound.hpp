#pragma once
// The fewest bytes a screen change can cost when it is drawn cell by cell: the glyph bytes of each
// cell whose look changes, the cheapest cursor move to each run of such cells, and the shortest
// colour sequence wherever the colours must change. Worked out here from the two screens and the
// terminal's strings, apart from the renderer, so the benchmark can hold the renderer up to it.
#include <cstddef>

#include "console/screen_model.hpp"
#include "console/terminal/screen_renderer.hpp"

namespace bench {

// From what the terminal shows to the model. Before the program's first clear the terminal must
// clear; the bound then takes the clear in the best colour.
std::size_t lowerBoundBytes(const console::ShownScreen& shown, const console::ScreenModel& next,
                            const console::RenderTerminal& terminal);

}  // namespace bench
