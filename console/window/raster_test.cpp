/*
 * Checks the drawing, blinking, scaling and PNG code against pixels and numbers worked out by
 * hand. Whole pictures go through showsScreen, and single pixels are then picked where a wrong
 * colour, row or phase would show. The tests that draw text share one font loaded from the
 * installed Unifont file, so they need that file; the timing and placement tests do not. Pixel
 * positions are written as cell index times 8 or 16 plus an offset inside the glyph, with cell
 * indices one less than the model's rows and columns.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "console/screen_model.hpp"
#include "console/window/font.hpp"
#include "console/window/png.hpp"
#include "console/window/raster.hpp"
#include "testing/picture_check.hpp"
#include "testing/scratch_dir.hpp"

namespace console {
namespace {

using testing::everyCharacterScreen;
using testing::showsScreen;

// Loaded at the first call and kept for the rest of the run. If loading throws, the static stays
// unset and the next call tries again.
const Font& installedFont() {
    static const Font font = loadUnifont();
    return font;
}

TEST(Raster, EveryCellIsItsGlyphInItsColours) {
    const ScreenModel screen = everyCharacterScreen();
    const RgbImage picture = rasterise(screen, installedFont());
    ASSERT_EQ(picture.width, 640);
    ASSERT_EQ(picture.height, 400);
    EXPECT_TRUE(showsScreen(picture, 0, 0, 1, screen, installedFont(), BlinkPhase{}));
    // The full block shows its foreground only, and every foreground is the design's colour.
    ScreenModel blocks;
    // Character 219 is the full block, so any pixel of the cell has the foreground colour; the
    // background is black throughout.
    for (int colour = 0; colour < 16; ++colour) blocks.at(1, colour + 1) = Cell{219, makeAttribute(colour, 0)};
    const RgbImage shown = rasterise(blocks, installedFont());
    for (int colour = 0; colour < 16; ++colour) {
        // Offset 3, 7 is an arbitrary point well inside the cell.
        EXPECT_EQ(shown.at(colour * 8 + 3, 7), testing::ExpectedPalette[colour]) << "colour " << colour;
    }
}

TEST(Raster, BlinkingCharactersAndTheCursorFollowThePhase) {
    ScreenModel screen;
    // Adding 16 to the foreground asks makeAttribute for a blinking character.
    screen.at(3, 5) = Cell{'A', makeAttribute(14 + 16, 1)};  // yellow on blue, blinking
    // The same colours without blinking, beside the A, so a phase that hid steady text as well
    // would be noticed.
    screen.at(3, 6) = Cell{'B', makeAttribute(14, 1)};
    screen.at(10, 80) = Cell{'C', makeAttribute(12, 2)};
    screen.cursorVisible = true;
    screen.cursorRow = 10;
    screen.cursorColumn = 81;  // just past the last column: the cursor stays on it
    const Font& font = installedFont();
    for (const BlinkPhase phase :
         {BlinkPhase{true, true}, BlinkPhase{true, false}, BlinkPhase{false, true}, BlinkPhase{false, false}}) {
        const RgbImage picture = rasterise(screen, font, phase);
        EXPECT_TRUE(showsScreen(picture, 0, 0, 1, screen, font, phase)) << phase.textShown << phase.cursorShown;
        // The hidden blinking character leaves its background; the cursor is a light red line.
        const std::uint32_t blinkPixel = picture.at(4 * 8 + 1, 2 * 16 + 9);  // the bar of the A
        // Pixel 33, 41 is row 9 of the glyph in cell 3, 5. It turns from colour 14 to background 1
        // when the text is hidden.
        EXPECT_EQ(blinkPixel, phase.textShown ? 0xFFFF55u : 0x0000AAu);
        // The left edge of cell 10, 80 on glyph row 13, the first cursor row. The cursor takes the
        // cell's foreground, colour 12, and leaves background 2 when off.
        EXPECT_EQ(picture.at(79 * 8, 9 * 16 + 13), phase.cursorShown ? 0xFF5555u : 0x00AA00u);
        EXPECT_EQ(picture.at(79 * 8, 9 * 16 + 15), 0x00AA00u) << "below the cursor line";
    }
    screen.cursorVisible = false;
    // With the cursor switched off in the model, a phase that would show it has no effect.
    EXPECT_EQ(rasterise(screen, font, BlinkPhase{true, true}).at(79 * 8, 9 * 16 + 13), 0x00AA00u);
}

TEST(Raster, BlinkPhasesGoByTheAdaptersFrames) {
    struct Case {
        std::int64_t ms;
        BlinkPhase phase;
        std::int64_t untilChange;
        std::int64_t untilTextChange;
    };
    // Each row is time, phase, wait for any change and wait for the text's change. At 113 ms one
    // millisecond of the first step is left and 228 - 113 = 115 for the text; 456 is four steps of
    // 114, where the cycle starts again.
    const Case cases[] = {
        {0, {true, true}, 114, 228},    {113, {true, true}, 1, 115},   {114, {true, false}, 114, 114},
        {228, {false, true}, 114, 228}, {400, {false, false}, 56, 56}, {456, {true, true}, 114, 228},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(blinkPhaseAt(c.ms), c.phase) << c.ms;
        EXPECT_EQ(msUntilBlinkChange(c.ms), c.untilChange) << c.ms;
        EXPECT_EQ(msUntilTextBlinkChange(c.ms), c.untilTextChange) << c.ms;
        // The text's phase changes exactly when its wait is over.
        EXPECT_EQ(blinkPhaseAt(c.ms + c.untilTextChange - 1).textShown, c.phase.textShown) << c.ms;
        // For 400 ms the wait is 56: at 455 the text is still hidden, at 456 it is back.
        EXPECT_NE(blinkPhaseAt(c.ms + c.untilTextChange).textShown, c.phase.textShown) << c.ms;
    }
    ScreenModel screen;
    EXPECT_FALSE(screenBlinks(screen));
    // The last cell of the screen, so a search that stopped short would miss it. 0x87 is 0x07 with
    // the blink bit set.
    screen.at(25, 80).attribute = 0x87;
    EXPECT_TRUE(screenBlinks(screen));
    screen.at(25, 80).attribute = 0x07;
    screen.cursorVisible = true;
    EXPECT_TRUE(screenBlinks(screen));
}

// What a phase changes shows only where it can: a hidden cursor and steady text leave it out, so
// the window redraws nothing for them.
TEST(Raster, OnlyTheVisiblePartOfThePhaseCounts) {
    ScreenModel screen;
    // Nothing on this screen blinks, so both parts are reported as shown.
    EXPECT_EQ(visiblePhase(screen, BlinkPhase{false, false}), (BlinkPhase{true, true}));
    // 0x9E has the blink bit; the 0x1E further down is the same colours without it.
    screen.at(2, 2) = Cell{'X', 0x9E};
    EXPECT_EQ(visiblePhase(screen, BlinkPhase{false, false}), (BlinkPhase{false, true}));
    screen.cursorVisible = true;
    EXPECT_EQ(visiblePhase(screen, BlinkPhase{false, false}), (BlinkPhase{false, false}));
    screen.at(2, 2).attribute = 0x1E;
    EXPECT_EQ(visiblePhase(screen, BlinkPhase{false, false}), (BlinkPhase{true, false}));
}

// Redrawing only the cells a blink changes leaves the picture a full redraw would make.
TEST(Raster, CellsRedrawnAloneMakeTheWholePicture) {
    ScreenModel screen;
    for (int column = 1; column <= ScreenColumns; ++column) screen.at(7, column) = Cell{'=', 0x1F};
    // One blinking cell in a row of steady ones, right beside the cursor's cell, so drawing past a
    // cell's edge would spoil a neighbour.
    screen.at(7, 10) = Cell{'W', 0x9C};
    screen.at(25, 80) = Cell{'Z', 0xCE};
    screen.cursorVisible = true;
    screen.cursorRow = 7;
    screen.cursorColumn = 11;
    const Font& font = installedFont();
    RgbImage picture = rasterise(screen, font, BlinkPhase{true, true});
    const BlinkPhase next{false, false};
    // The two blinking cells and the cursor's cell are all that differ between the phases; the
    // steady cells are left as first drawn.
    for (const auto& [row, column] : {std::pair{7, 10}, std::pair{25, 80}, std::pair{7, 11}}) {
        rasteriseCell(screen, font, next, picture, row, column);
    }
    // Compares size and every pixel, so a cell left out of the list would fail as well as one
    // drawn wrongly.
    EXPECT_EQ(picture, rasterise(screen, font, next));
}

TEST(Raster, ThePictureTakesTheLargestWholeScaleCentred) {
    struct Case {
        int width, height;
        PicturePlace place;
    };
    // 1279 is one pixel short of double width, so the scale stays 1 and the odd rest of 639 is
    // halved to 319. At 1920 x 1400 the width fits exactly and the 200 spare rows give 100 above.
    // 600 x 380 is too small, and the negative place centres the overhang.
    const Case cases[] = {
        {640, 400, {0, 0, 1}},    {1279, 800, {319, 200, 1}}, {1280, 800, {0, 0, 2}},
        {1400, 900, {60, 50, 2}}, {1920, 1400, {0, 100, 3}},  {600, 380, {-20, -10, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(placePicture(c.width, c.height), c.place) << c.width << " x " << c.height;
    // Double size needs 1280 x 840. 1366 x 768 is wide enough but too low, and 1024 x 768 fails
    // both ways.
    EXPECT_EQ(startScale(1920, 1080), 2);
    EXPECT_EQ(startScale(1366, 768), 1);
    EXPECT_EQ(startScale(1024, 768), 1);
}

TEST(Raster, PicturesAreEnlargedReducedCroppedAndSavedExactly) {
    const RgbImage small{2, 2, {0x000001, 0x000002, 0x000003, 0x000004}};
    const RgbImage big = enlarged(small, 3);
    ASSERT_EQ(big.width, 6);
    // Pixels 2, 2 and 3, 2 lie on either side of the border between the first two 3 x 3 squares,
    // where a rounding slip would show.
    EXPECT_EQ(big.at(2, 2), 0x000001u);
    EXPECT_EQ(big.at(3, 2), 0x000002u);
    EXPECT_EQ(big.at(5, 5), 0x000004u);
    EXPECT_EQ(reduced(big, 3), small);
    // Column 2 is the last of the left square and column 3 the first of the right; row 3 is the
    // first of the lower squares, hence values 3 and 4.
    EXPECT_EQ(cropped(big, 2, 3, 2, 1), (RgbImage{2, 1, {0x000003, 0x000004}}));

    ScratchDir dir("png");
    const RgbImage picture = rasterise(everyCharacterScreen(), installedFont());
    writePng(dir.path() / "screen.png", picture);
    // PNG loses nothing, so the picture must come back equal in size and in every pixel.
    EXPECT_EQ(readPng(dir.path() / "screen.png"), picture);
    // The directory "no" does not exist, so opening the file already fails.
    EXPECT_THROW(writePng(dir.path() / "no" / "such.png", picture), std::runtime_error);
    // The unnamed stream is closed at the end of the statement, so the text is in the file before
    // readPng opens it.
    std::ofstream(dir.path() / "bad.png") << "not a picture";
    // The file opens, but libpng refuses its signature, which tests the way from the error
    // callback to the exception.
    EXPECT_THROW(readPng(dir.path() / "bad.png"), std::runtime_error);
}

}  // namespace
}  // namespace console
