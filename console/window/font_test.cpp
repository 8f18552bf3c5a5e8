#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "console/cp437.hpp"
#include "console/window/font.hpp"

namespace console {
namespace {

// A glyph that tells its code point: each row holds the low byte of the code point plus the row.
std::string fixtureLine(char32_t codePoint, bool lowerCase = false) {
    char line[64];
    std::snprintf(line, sizeof line, lowerCase ? "%04x:" : "%04X:", static_cast<unsigned>(codePoint));
    std::string text = line;
    for (int row = 0; row < 16; ++row) {
        std::snprintf(line, sizeof line, lowerCase ? "%02x" : "%02X", static_cast<unsigned>((codePoint + row) & 0xFF));
        text += line;
    }
    return text + "\n";
}

// Every glyph the code page needs, each once, in code page order, with unrelated lines around.
std::string fixtureFont(char32_t skip = 0) {
    // Lines of no interest: a wide glyph, a short one, something else.
    std::string text = "4E00:" + std::string(64, '0') + "\n4E01:0102\nnot a glyph line\n";
    bool spaceDone = false;
    for (int code = 0; code < 256; ++code) {
        const char32_t ch = cp437ToUnicode(static_cast<std::uint8_t>(code));
        if (ch == 0x20 && spaceDone) continue;
        spaceDone = spaceDone || ch == 0x20;
        if (ch == skip) continue;
        text += fixtureLine(ch, code % 2 == 1);
    }
    return text;
}

TEST(Font, EachCodeGetsTheGlyphOfItsCodePoint) {
    std::string text = fixtureFont();
    // Windows line ends are read as well.
    text.insert(text.find('\n', text.find("2302:")), "\r");
    const Font font = parseUnifontHex(text);
    for (int code = 0; code < 256; ++code) {
        const char32_t ch = cp437ToUnicode(static_cast<std::uint8_t>(code));
        for (int row = 0; row < 16; ++row) {
            ASSERT_EQ(font.glyphs[code][row], (ch + row) & 0xFF) << "code " << code << " row " << row;
        }
    }
    // 0, 32 and 255 are all blanks in the code page; two of them share the space's glyph.
    EXPECT_EQ(font.glyphs[0], font.glyphs[32]);
}

TEST(Font, RefusesAFontThatLacksAGlyphOrHasAWrongSize) {
    try {
        parseUnifontHex(fixtureFont(0x2592));
        FAIL() << "a missing glyph was not noticed";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "the font has no glyph for U+2592");
    }
    std::string wide = fixtureFont(0x263A) + "263A:" + std::string(64, '0') + "\n";
    EXPECT_THROW(parseUnifontHex(wide), std::runtime_error);
    std::string garbled = fixtureFont(0x263A) + "263A:" + std::string(30, '0') + "xx\n";
    EXPECT_THROW(parseUnifontHex(garbled), std::runtime_error);
    try {
        loadUnifont("/nonexistent/unifont.hex");
        FAIL() << "a missing file was not noticed";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("unifont"), std::string::npos) << error.what();
    }
}

TEST(Font, TheInstalledUnifontHasEveryCharacter) {
    ASSERT_TRUE(std::filesystem::exists(UnifontFile)) << "Debian's unifont package is missing";
    const Font font = loadUnifont();
    const Glyph blank{};
    EXPECT_EQ(font.glyphs[32], blank);
    EXPECT_EQ(font.glyphs[255], blank);
    // The full block fills every row, the lower half block rows 8 to 15.
    for (int row = 0; row < 16; ++row) {
        EXPECT_EQ(font.glyphs[219][row], 0xFF) << row;
        EXPECT_EQ(font.glyphs[220][row], row >= 8 ? 0xFF : 0x00) << row;
    }
    int inked = 0;
    for (int code = 1; code < 256; ++code) inked += font.glyphs[code] != blank ? 1 : 0;
    EXPECT_EQ(inked, 253) << "all but the three blanks have ink";
}

}  // namespace
}  // namespace console
