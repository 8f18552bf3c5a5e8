#pragma once
// The screen model as pixels: each cell's glyph in its foreground and background colour, blinking
// characters and the text cursor in the phase a clock gives. Pure, so the window and the picture
// files draw the same thing and tests can compare them.
#include <array>
#include <cstdint>
#include <vector>

#include "console/screen_model.hpp"
#include "console/window/font.hpp"

namespace console {

inline constexpr int PictureWidth = ScreenColumns * GlyphWidth;  // 640
inline constexpr int PictureHeight = ScreenRows * GlyphHeight;   // 400

// The colour adapter's 16 colours as 0xRRGGBB; 6 is brown, not dark yellow.
inline constexpr std::array<std::uint32_t, 16> Palette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// The cursor is an underline on these glyph rows (counted from 0), as the adapter draws it.
inline constexpr int CursorFirstRow = 13;
inline constexpr int CursorLastRow = 14;

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0xRRGGBB, row by row

    [[nodiscard]] std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    bool operator==(const RgbImage&) const = default;
};

struct BlinkPhase {
    bool textShown = true;    // blinking characters are drawn (else only their background)
    bool cursorShown = true;  // the cursor is drawn, when the screen shows one
    bool operator==(const BlinkPhase&) const = default;
};

// The adapter blinks the cursor every 8 frames of its 70 Hz picture and characters every 16.
inline constexpr std::int64_t CursorBlinkMs = 114;
BlinkPhase blinkPhaseAt(std::int64_t elapsedMs);
// How long from elapsedMs until the phase changes, and until its text part does.
std::int64_t msUntilBlinkChange(std::int64_t elapsedMs);
std::int64_t msUntilTextBlinkChange(std::int64_t elapsedMs);
// True when the phase changes what the screen looks like: a blinking character or a cursor.
bool screenBlinks(const ScreenModel& screen);
bool textBlinks(const ScreenModel& screen);
// The phase as far as it shows on the screen: steady text and a hidden cursor never change.
BlinkPhase visiblePhase(const ScreenModel& screen, BlinkPhase phase);

// The screen as the monochrome adapter shows it, as the terminal does under NO_COLOR: a light
// background is reverse video (black on grey), bright text is white and any other text grey.
ScreenModel inMonochrome(const ScreenModel& screen);

// Draws the screen into `image`, made PictureWidth x PictureHeight.
void rasterise(const ScreenModel& screen, const Font& font, BlinkPhase phase, RgbImage& image);
RgbImage rasterise(const ScreenModel& screen, const Font& font, BlinkPhase phase = {});
// Draws one cell (1-based) into an image already made PictureWidth x PictureHeight.
void rasteriseCell(const ScreenModel& screen, const Font& font, BlinkPhase phase, RgbImage& image, int row, int column);

// Every pixel made a factor x factor square.
RgbImage enlarged(const RgbImage& image, int factor);
// Every divisor-th pixel of every divisor-th row: exact for a picture drawn in blocks of divisor.
RgbImage reduced(const RgbImage& image, int divisor);
RgbImage cropped(const RgbImage& image, int x, int y, int width, int height);

// Where the picture goes in a window of that size: the largest whole multiple that fits (at least
// 1), centred, so the borders are even.
struct PicturePlace {
    int x = 0;
    int y = 0;
    int scale = 1;
    bool operator==(const PicturePlace&) const = default;
};
PicturePlace placePicture(int windowWidth, int windowHeight);
// The scale a new window opens with: 2 where twice the picture and a title bar fit the usable
// screen, else 1.
int startScale(int usableWidth, int usableHeight);

}  // namespace console
