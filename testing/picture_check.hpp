#pragma once
// Compares a picture with what the screen model says it must show, pixel by pixel, from the font's
// bitmaps and the colour table written out here rather than taken from the renderer.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "console/screen_model.hpp"
#include "console/window/font.hpp"
#include "console/window/raster.hpp"

namespace console::testing {

inline constexpr std::array<std::uint32_t, 16> ExpectedPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// The colour of pixel (x, y) of the cell at row, column (counted from 1), pixels from 0.
inline std::uint32_t expectedCellPixel(const ScreenModel& screen, const Font& font, BlinkPhase phase, int row,
                                       int column, int x, int y) {
    const Cell& cell = screen.at(row, column);
    const int cursorColumn = screen.cursorColumn > 80 ? 80 : screen.cursorColumn;
    const bool cursor = screen.cursorVisible && phase.cursorShown && screen.cursorRow == row &&
                        cursorColumn == column && (y == 13 || y == 14);
    const bool blinkingOff = (cell.attribute & 0x80) != 0 && !phase.textShown;
    const bool set = cursor || (!blinkingOff && (font.glyphs[cell.character][y] & (0x80 >> x)) != 0);
    return set ? ExpectedPalette[cell.attribute & 15] : ExpectedPalette[(cell.attribute >> 4) & 7];
}

// The screen at (left, top) in the picture, each of its pixels a scale x scale square. Names the
// first cell that differs.
inline ::testing::AssertionResult showsScreen(const RgbImage& picture, int left, int top, int scale,
                                              const ScreenModel& screen, const Font& font, BlinkPhase phase) {
    if (left < 0 || top < 0 || left + 640 * scale > picture.width || top + 400 * scale > picture.height) {
        return ::testing::AssertionFailure() << "the picture is " << picture.width << " x " << picture.height;
    }
    int wrongCells = 0;
    std::string first;
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            bool wrong = false;
            for (int py = 0; py < 16 * scale && !wrong; ++py) {
                for (int px = 0; px < 8 * scale && !wrong; ++px) {
                    const std::uint32_t want =
                        expectedCellPixel(screen, font, phase, row, column, px / scale, py / scale);
                    const std::uint32_t got =
                        picture.at(left + (column - 1) * 8 * scale + px, top + (row - 1) * 16 * scale + py);
                    if (want != got && first.empty()) {
                        char text[160];
                        std::snprintf(
                            text, sizeof text,
                            "row %d column %d (character %d, attribute 0x%02X), pixel %d,%d: 0x%06X, want 0x%06X", row,
                            column, screen.at(row, column).character, screen.at(row, column).attribute, px, py, got,
                            want);
                        first = text;
                    }
                    wrong = want != got;
                }
            }
            if (wrong) ++wrongCells;
        }
    }
    if (wrongCells == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrongCells << " cells differ; first " << first;
}

// A screen that uses every character, every foreground and every background.
inline ScreenModel everyCharacterScreen() {
    ScreenModel screen;
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            const int n = (row - 1) * 80 + (column - 1);
            screen.at(row, column) =
                Cell{static_cast<std::uint8_t>(n % 256), makeAttribute(n % 16, (n / 16 + n / 256) % 8)};
        }
    }
    ++screen.version;
    return screen;
}

}  // namespace console::testing
