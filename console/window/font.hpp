#pragma once
// The 8 x 16 glyphs of the 256 code page 437 characters, taken from a GNU Unifont .hex file
// through the console's code page table.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace console {

inline constexpr int GlyphWidth = 8;
inline constexpr int GlyphHeight = 16;

// One byte per pixel row, the leftmost pixel in the top bit.
using Glyph = std::array<std::uint8_t, GlyphHeight>;

struct Font {
    std::array<Glyph, 256> glyphs{};
};

// Where Debian's unifont package puts the file.
inline constexpr std::string_view UnifontFile = "/usr/share/unifont/unifont.hex";

// Lines of "CODEPOINT:HEXBITS". Throws std::runtime_error naming the first code point the text
// lacks, or holds in another size than 8 x 16.
Font parseUnifontHex(std::string_view text);
// Throws std::runtime_error with a readable reason when the file cannot be read or parsed.
Font loadUnifont(const std::filesystem::path& file = UnifontFile);

}  // namespace console
