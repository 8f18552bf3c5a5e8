#pragma once
// The cheapest stream for a change inside a few cells of one row, found by trying every one: where
// a change is that small, the exact floor to hold the byte floor and the renderer against.
#include <cstddef>
#include <optional>
#include <random>

#include "console/screen_model.hpp"
#include "console/terminal/screen_renderer.hpp"

namespace bench {

// Blanks on black but for four cells of one row, which the model changes: blanks, a letter or a
// line, in white on black, white on blue and bright white on blue. The cursor starts in the row or
// elsewhere, in one of those colours, and is hidden.
struct SmallChange {
    console::ShownScreen shown;
    console::ScreenModel next;
};

SmallChange randomSmallChange(const console::RenderTerminal& terminal, std::mt19937& random);

// The fewest bytes of a stream of glyphs, repeats, erases and changes of pen on those cells and of
// moves among them and just past them, each priced by the terminal's own strings.
std::optional<std::size_t> cheapestStreamBytes(const console::RenderTerminal& terminal, const SmallChange& change);

}  // namespace bench
