#include "console/window/raster.hpp"

#include <algorithm>

namespace console {

BlinkPhase blinkPhaseAt(std::int64_t elapsedMs) {
    const std::int64_t step = std::max<std::int64_t>(0, elapsedMs) / CursorBlinkMs;
    return BlinkPhase{(step / 2) % 2 == 0, step % 2 == 0};
}

std::int64_t msUntilBlinkChange(std::int64_t elapsedMs) {
    const std::int64_t at = std::max<std::int64_t>(0, elapsedMs);
    return CursorBlinkMs - at % CursorBlinkMs;
}

bool screenBlinks(const ScreenModel& screen) {
    if (screen.cursorVisible) return true;
    return std::any_of(screen.cells.begin(), screen.cells.end(),
                       [](const Cell& cell) { return (cell.attribute & 0x80) != 0; });
}

namespace {

// One cell's pixels from its top left one, `out`, down the picture's rows.
void drawCell(std::uint32_t* out, const Glyph& glyph, std::uint8_t attribute, bool hidden, bool cursorHere) {
    const std::uint32_t foreground = Palette[attribute & 15];
    const std::uint32_t background = Palette[(attribute >> 4) & 7];
    for (int y = 0; y < GlyphHeight; ++y, out += PictureWidth) {
        std::uint8_t bits = hidden ? 0 : glyph[static_cast<std::size_t>(y)];
        if (cursorHere && y >= CursorFirstRow && y <= CursorLastRow) bits = 0xFF;
        for (int x = 0; x < GlyphWidth; ++x) out[x] = (bits & (0x80 >> x)) != 0 ? foreground : background;
    }
}

}  // namespace

void rasterise(const ScreenModel& screen, const Font& font, BlinkPhase phase, RgbImage& image) {
    image.width = PictureWidth;
    image.height = PictureHeight;
    image.pixels.resize(static_cast<std::size_t>(PictureWidth) * PictureHeight);
    const bool cursorDrawn = screen.cursorVisible && phase.cursorShown;
    const int cursorRow = std::clamp(screen.cursorRow, 1, ScreenRows);
    const int cursorColumn = std::clamp(screen.cursorColumn, 1, ScreenColumns);
    for (int row = 1; row <= ScreenRows; ++row) {
        for (int column = 1; column <= ScreenColumns; ++column) {
            const Cell& cell = screen.at(row, column);
            const bool hidden = (cell.attribute & 0x80) != 0 && !phase.textShown;
            const bool cursorHere = cursorDrawn && row == cursorRow && column == cursorColumn;
            std::uint32_t* out = image.pixels.data() +
                                 static_cast<std::size_t>((row - 1) * GlyphHeight) * PictureWidth +
                                 static_cast<std::size_t>((column - 1) * GlyphWidth);
            drawCell(out, font.glyphs[cell.character], cell.attribute, hidden, cursorHere);
        }
    }
}

ScreenModel inMonochrome(const ScreenModel& screen) {
    ScreenModel grey = screen;
    for (Cell& cell : grey.cells) {
        const int blink = cell.attribute & 0x80;
        const bool reverse = (cell.attribute & 0x70) != 0;
        const bool bright = (cell.attribute & 0x08) != 0;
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

RgbImage cropped(const RgbImage& image, int x, int y, int width, int height) {
    RgbImage out{width, height, {}};
    out.pixels.reserve(static_cast<std::size_t>(width) * height);
    for (int row = y; row < y + height; ++row) {
        for (int column = x; column < x + width; ++column) out.pixels.push_back(image.at(column, row));
    }
    return out;
}

PicturePlace placePicture(int windowWidth, int windowHeight) {
    const int scale = std::max(1, std::min(windowWidth / PictureWidth, windowHeight / PictureHeight));
    return PicturePlace{(windowWidth - scale * PictureWidth) / 2, (windowHeight - scale * PictureHeight) / 2, scale};
}

int startScale(int usableWidth, int usableHeight) {
    // The usable area still holds the window's own frame and title bar.
    constexpr int TitleBarAllowance = 40;
    return usableWidth >= 2 * PictureWidth && usableHeight >= 2 * PictureHeight + TitleBarAllowance ? 2 : 1;
}

}  // namespace console
