#pragma once
// The programs' desktop icons: 16 x 16 blocks of the 16 colours, laid into 16 x 8 cells of half
// blocks and drawn by the screen renderer, so each block is 8 x 8 pixels of a 128 x 128 picture.
#include <array>
#include <string>
#include <string_view>

#include "console/screen_model.hpp"
#include "console/window/font.hpp"
#include "console/window/raster.hpp"

struct Icon {
    std::string name;
    // One letter per block: k b g c r m n w for colours 0-7, K B G C R M Y W for 8-15 (n brown,
    // Y yellow).
    std::array<std::string_view, 16> rows;
};

extern const std::array<Icon, 2> Icons;

// The icon's cells at the top left of a screen. Throws std::runtime_error when two blocks of one
// cell are both of the bright colours 8-15, which a cell cannot show together.
console::ScreenModel iconScreen(const Icon& icon);
console::RgbImage drawIcon(const Icon& icon, const console::Font& font);
