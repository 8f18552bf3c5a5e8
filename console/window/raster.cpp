/*
 * Turns a ScreenModel into pixels and works out blinking, scaling and placement. A time gives a
 * BlinkPhase, visiblePhase reduces it to what the screen can show, and rasterise draws every cell
 * through rasteriseCell, which can also redraw single cells of a finished picture. Cells are
 * counted from 1, pixels from 0. The functions keep no state between calls; the remaining ones
 * scale, cut or recolour copies and fit the picture into a window.
 */
#include "console/window/raster.hpp"

#include <algorithm>

namespace console {

// The cursor flips every step and the text every second step, so the cycle lasts four steps. At
// 400 ms the step is 400 / 114 = 3: 3 / 2 is odd, so text is hidden, and 3 is odd, so the cursor
// is too. Negative times count as 0.
BlinkPhase blinkPhaseAt(std::int64_t elapsedMs) {
    const std::int64_t step = std::max<std::int64_t>(0, elapsedMs) / CursorBlinkMs;
    return BlinkPhase{(step / 2) % 2 == 0, step % 2 == 0};
}

// The result lies between 1 and CursorBlinkMs, never 0, so a caller that waits this long always
// moves on: 113 gives 1, 114 gives 114.
std::int64_t msUntilBlinkChange(std::int64_t elapsedMs) {
    const std::int64_t at = std::max<std::int64_t>(0, elapsedMs);
    return CursorBlinkMs - at % CursorBlinkMs;
}

std::int64_t msUntilTextBlinkChange(std::int64_t elapsedMs) {
    const std::int64_t at = std::max<std::int64_t>(0, elapsedMs);
    return 2 * CursorBlinkMs - at % (2 * CursorBlinkMs);
}

bool textBlinks(const ScreenModel& screen) {
    return std::any_of(screen.cells.begin(), screen.cells.end(),
                       [](const Cell& cell) { return (cell.attribute & 0x80) != 0; });
}

bool screenBlinks(const ScreenModel& screen) { return screen.cursorVisible || textBlinks(screen); }

// Parts that cannot show are set to true, so two phases that look the same on this screen compare
// equal.
BlinkPhase visiblePhase(const ScreenModel& screen, BlinkPhase phase) {
    if (!screen.cursorVisible) phase.cursorShown = true;
    if (!textBlinks(screen)) phase.textShown = true;
    return phase;
}

void rasteriseCell(const ScreenModel& screen, const Font& font, BlinkPhase phase, RgbImage& image, int row,
                   int column) {
    // A cursor position outside the screen is pulled to the nearest edge: column 81 is drawn in
    // column 80.
    const bool cursorHere = screen.cursorVisible && phase.cursorShown &&
                            row == std::clamp(screen.cursorRow, 1, ScreenRows) &&
                            column == std::clamp(screen.cursorColumn, 1, ScreenColumns);
    const Cell& cell = screen.at(row, column);
    const std::uint32_t foreground = Palette[cell.attribute & 15];
    // Only three bits select the background, since the top bit of the attribute means blinking;
    // backgrounds are therefore the first eight colours.
    const std::uint32_t background = Palette[(cell.attribute >> 4) & 7];
    const bool hidden = (cell.attribute & 0x80) != 0 && !phase.textShown;
    const Glyph& glyph = font.glyphs[cell.character];
    // Top left pixel of the cell: row 10, column 80 starts at 144 * 640 + 632 = 92792. Row and
    // column are not checked, so they must be on the screen.
    std::uint32_t* out = image.pixels.data() + static_cast<std::size_t>((row - 1) * GlyphHeight) * PictureWidth +
                         static_cast<std::size_t>((column - 1) * GlyphWidth);
    for (int y = 0; y < GlyphHeight; ++y, out += PictureWidth) {
        std::uint8_t bits = hidden ? 0 : glyph[static_cast<std::size_t>(y)];
        // Comes after the hidden test, so the cursor line is drawn even over a blinking character
        // that is hidden just now.
        if (cursorHere && y >= CursorFirstRow && y <= CursorLastRow) bits = 0xFF;
        for (int x = 0; x < GlyphWidth; ++x) out[x] = (bits & (0x80 >> x)) != 0 ? foreground : background;
    }
}

void rasterise(const ScreenModel& screen, const Font& font, BlinkPhase phase, RgbImage& image) {
    image.width = PictureWidth;
    image.height = PictureHeight;
    // An image that already has this size keeps its buffer, so it can be drawn into again without
    // a new allocation.
    image.pixels.resize(static_cast<std::size_t>(PictureWidth) * PictureHeight);
    for (int row = 1; row <= ScreenRows; ++row) {
        for (int column = 1; column <= ScreenColumns; ++column) rasteriseCell(screen, font, phase, image, row, column);
    }
}

ScreenModel inMonochrome(const ScreenModel& screen) {
    ScreenModel grey = screen;
    for (Cell& cell : grey.cells) {
        const int blink = cell.attribute & 0x80;
        const bool reverse = (cell.attribute & 0x70) != 0;
        const bool bright = (cell.attribute & 0x08) != 0;
        // Any background but black counts as reverse and wins over bright: 0x1F becomes 0x70, 0x0C
        // becomes 0x0F, and 0x9C becomes 0xF0 with its blink bit kept.
        const int look = reverse ? 0x70 : bright ? 0x0F : 0x07;
        cell.attribute = static_cast<std::uint8_t>(blink | look);
    }
    return grey;
}

RgbImage rasterise(const ScreenModel& screen, const Font& font, BlinkPhase phase) {
    RgbImage image;
    rasterise(screen, font, phase, image);
    return image;
}

RgbImage enlarged(const RgbImage& image, int factor) {
    RgbImage out{image.width * factor, image.height * factor, {}};
    out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            out.pixels[static_cast<std::size_t>(y) * out.width + x] = image.at(x / factor, y / factor);
        }
    }
    return out;
}

// The sizes are rounded down, so pixels left over at the right and bottom are dropped. The divisor
// must not be 0.
RgbImage reduced(const RgbImage& image, int divisor) {
    RgbImage out{image.width / divisor, image.height / divisor, {}};
    out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            out.pixels[static_cast<std::size_t>(y) * out.width + x] = image.at(x * divisor, y * divisor);
        }
    }
    return out;
}

// The rectangle must lie inside the image, as at() checks no bounds.
RgbImage cropped(const RgbImage& image, int x, int y, int width, int height) {
    RgbImage out{width, height, {}};
    out.pixels.reserve(static_cast<std::size_t>(width) * height);
    for (int row = y; row < y + height; ++row) {
        for (int column = x; column < x + width; ++column) out.pixels.push_back(image.at(column, row));
    }
    return out;
}

// The tighter direction sets the scale: 1400 x 900 gives min(2, 2) = 2 and the place 60, 50. In a
// window smaller than the picture the scale stays 1 and x or y turns negative, which cuts both
// sides evenly.
PicturePlace placePicture(int windowWidth, int windowHeight) {
    const int scale = std::max(1, std::min(windowWidth / PictureWidth, windowHeight / PictureHeight));
    return PicturePlace{(windowWidth - scale * PictureWidth) / 2, (windowHeight - scale * PictureHeight) / 2, scale};
}

int startScale(int usableWidth, int usableHeight) {
    // The usable area still holds the window's own frame and title bar.
    constexpr int TitleBarAllowance = 40;
    // Scale 2 needs at least 1280 x 840, so 1366 x 768 opens at 1 for want of height.
    return usableWidth >= 2 * PictureWidth && usableHeight >= 2 * PictureHeight + TitleBarAllowance ? 2 : 1;
}

}  // namespace console
