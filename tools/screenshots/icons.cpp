/*
 * Turns icons written as rows of colour letters into pixels by way of a text screen. iconScreen
 * takes the rows two at a time, has colourOf change each letter to a number, and packs the upper
 * and lower block into one character cell. drawIcon rasterises that screen and crops it to the
 * icon. A bad letter or an impossible pair of colours throws before anything is drawn.
 */
#include "tools/screenshots/icons.hpp"

#include <stdexcept>

namespace {

// A letter's position is its colour number, so the order matters: r is 4, Y is 14.
constexpr std::string_view ColourLetters = "kbgcrmnwKBGCRMYW";

int colourOf(const Icon& icon, char letter) {
    const std::size_t colour = ColourLetters.find(letter);
    if (colour == std::string_view::npos) throw std::runtime_error(icon.name + ": no colour is called " + letter);
    return static_cast<int>(colour);
}

// Upper half block, lower half block, full block.
constexpr std::uint8_t UpperHalf = 223;
constexpr std::uint8_t LowerHalf = 220;
constexpr std::uint8_t FullBlock = 219;

}  // namespace

// Rows share cells in pairs from the top, 0 with 1, 2 with 3; two different bright colours may
// touch vertically only across pairs.
const std::array<Icon, 2> Icons = {{
    // The quiz: a question mark in the title's red frame.
    {"corvane",
     {"rrrrrrrrrrrrrrrr", "rbbbbbbbbbbbbbbr", "rbbbbbYYYYbbbbbr", "rbbbbYYYYYYbbbbr", "rbbbYYbbbbYYbbbr",
      "rbbbYYbbbbYYbbbr", "rbbbbbbbbYYbbbbr", "rbbbbbbbYYbbbbbr", "rbbbbbbYYbbbbbbr", "rbbbbbbYYbbbbbbr",
      "rbbbbbbbbbbbbbbr", "rbbbbbbYYbbbbbbr", "rbbbbbbYYbbbbbbr", "rbbbbbbbbbbbbbbr", "rbbbbbbbbbbbbbbr",
      "rrrrrrrrrrrrrrrr"}},
    // The planner: an open book with a ribbon, in the day screen's light red box.
    {"tolvara",
     {"RRRRRRRRRRRRRRRR", "RbbbbbbbbbbbbbbR", "RbWWWWWbbWWWWWbR", "RbWWWWWWWWWWWWbR", "RbWbbbWWWWbbbWbR",
      "RbWWWWWWWWWWWWbR", "RbWbbbbWWbbbbWbR", "RbWWWWWWWWWWWWbR", "RbWbbbWWWWbrbWbR", "RbWWWWWWWWWrWWbR",
      "RbWbbbbWWbbrbWbR", "RbWWWWWWWWWrWWbR", "RbWWWWWbbWWrWWbR", "RbbbbbbbbbbrbbbR", "RbbbbbbbbbbbbbbR",
      "RRRRRRRRRRRRRRRR"}},
}};

console::ScreenModel iconScreen(const Icon& icon) {
    console::ScreenModel screen;
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 16; ++column) {
            // at() throws std::out_of_range on a row shorter than 16 letters.
            const int top =
                colourOf(icon, icon.rows[static_cast<std::size_t>(2 * row)].at(static_cast<std::size_t>(column)));
            const int bottom =
                colourOf(icon, icon.rows[static_cast<std::size_t>(2 * row + 1)].at(static_cast<std::size_t>(column)));
            console::Cell& cell = screen.at(row + 1, column + 1);
            // A cell's background can only be one of the first eight colours.
            if (top == bottom) {
                cell = top < 8 ? console::Cell{' ', console::makeAttribute(0, top)}
                               : console::Cell{FullBlock, console::makeAttribute(top, 0)};
            } else if (bottom < 8) {
                cell = console::Cell{UpperHalf, console::makeAttribute(top, bottom)};
            } else if (top < 8) {
                // The dark block must be the background, so the bright lower one becomes the
                // foreground: rows 2 and 3 of corvane at column 5 hold b over Y, giving LowerHalf
                // in 14 on 1.
                cell = console::Cell{LowerHalf, console::makeAttribute(bottom, top)};
            } else {
                throw std::runtime_error(icon.name + ": two bright colours in the cell at row " +
                                         std::to_string(row + 1) + ", column " + std::to_string(column + 1));
            }
        }
    }
    ++screen.version;
    return screen;
}

// Sixteen columns of 8 pixels and eight rows of 16 both make 128.
console::RgbImage drawIcon(const Icon& icon, const console::Font& font) {
    return console::cropped(console::rasterise(iconScreen(icon), font), 0, 0, 128, 128);
}
