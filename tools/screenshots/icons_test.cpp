/*
 * Checks the drawn icons pixel by pixel against their letters, using a letter and RGB table kept
 * here so that a slip in the drawing code's own letter order shows as a mismatch, and checks that
 * undrawable icons throw.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string_view>

#include "console/window/font.hpp"
#include "tools/screenshots/icons.hpp"

namespace {

constexpr std::string_view Letters = "kbgcrmnwKBGCRMYW";
constexpr std::uint32_t Colours[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                       0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

TEST(Icons, EachBlockIsEightByEightPixelsOfItsColour) {
    const console::Font font = console::loadUnifont();
    for (const Icon& icon : Icons) {
        const console::RgbImage picture = drawIcon(icon, font);
        ASSERT_EQ(picture.width, 128);
        ASSERT_EQ(picture.height, 128);
        for (int y = 0; y < 128; ++y) {
            for (int x = 0; x < 128; ++x) {
                const char letter = icon.rows[static_cast<std::size_t>(y / 8)][static_cast<std::size_t>(x / 8)];
                // drawIcon has already thrown for an unknown letter, so find gives an index from 0
                // to 15 here.
                ASSERT_EQ(picture.at(x, y), Colours[Letters.find(letter)]) << icon.name << " at " << x << "," << y;
            }
        }
    }
}

TEST(Icons, TwoBrightColoursInOneCellAreRefused) {
    Icon icon = Icons[0];
    icon.rows[2] = "rbbbbbWbbbbbbbbr";  // white over the yellow below it
    EXPECT_THROW(iconScreen(icon), std::runtime_error);
    // No colour is called x, so colourOf throws before the two halves are compared.
    icon.rows[2] = "rbbbbbxbbbbbbbbr";
    EXPECT_THROW(iconScreen(icon), std::runtime_error);
}

}  // namespace
