/*
 * Builds the glyph table for the 256 codes of the code page from text lines of the form "code
 * point:bits", both in hex. loadUnifont reads the whole file and puts its path in front of any
 * parse error. The parser skips lines for characters outside the code page, but throws when a
 * needed glyph is malformed or absent, so a returned Font is complete.
 */
#include "console/window/font.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/cp437.hpp"

namespace console {
namespace {

// Eight digits of four bits fill the 32-bit value exactly, so the length limit rules out overflow.
// "1F" gives 1 * 16 + 15 = 31; a sign, space or "0x" prefix gives nullopt.
std::optional<std::uint32_t> hexNumber(std::string_view digits) {
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : digits) {
        int digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            return std::nullopt;
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return value;
}

std::string codePointName(char32_t ch) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(ch));
    return name;
}

}  // namespace

Font parseUnifontHex(std::string_view text) {
    // The code page's glyphs, sorted by code point, with the codes that show each one (a blank is
    // shown by three of them).
    struct Wanted {
        char32_t codePoint;
        std::uint8_t code;
    };
    std::vector<Wanted> wanted;
    wanted.reserve(256);
    for (int code = 0; code < 256; ++code) {
        wanted.push_back({cp437ToUnicode(static_cast<std::uint8_t>(code)), static_cast<std::uint8_t>(code)});
    }
    // equal_range below needs this order and must use the same comparison. Codes sharing a code
    // point become neighbours, and their order among themselves does not matter.
    std::sort(wanted.begin(), wanted.end(), [](const Wanted& a, const Wanted& b) { return a.codePoint < b.codePoint; });
    std::array<bool, 256> found{};
    Font font;

    std::size_t start = 0;
    while (start < text.size()) {
        // A last line without a newline ends at the end of the text; start then moves past it and
        // the loop stops.
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const auto codePoint = hexNumber(line.substr(0, colon));
        if (!codePoint) continue;
        auto [first, last] =
            std::equal_range(wanted.begin(), wanted.end(), Wanted{static_cast<char32_t>(*codePoint), 0},
                             [](const Wanted& a, const Wanted& b) { return a.codePoint < b.codePoint; });
        if (first == last) continue;
        const std::string_view bits = line.substr(colon + 1);
        // Two hex digits make one row of eight pixels, so 8 x 16 takes 32 digits. The check
        // follows the lookup so that wider glyphs of unneeded characters are passed over rather
        // than refused.
        if (bits.size() != 2 * GlyphHeight) {
            throw std::runtime_error("the font's glyph for " + codePointName(first->codePoint) + " is not 8 x 16");
        }
        Glyph glyph{};
        for (int row = 0; row < GlyphHeight; ++row) {
            // Row 3, for example, is read from digits 6 and 7.
            const auto value = hexNumber(bits.substr(static_cast<std::size_t>(2 * row), 2));
            if (!value)
                throw std::runtime_error("the font's glyph for " + codePointName(first->codePoint) + " is garbled");
            glyph[static_cast<std::size_t>(row)] = static_cast<std::uint8_t>(*value);
        }
        // One line serves all the codes that show this character. If a code point appears twice,
        // the later line wins.
        for (auto it = first; it != last; ++it) {
            font.glyphs[it->code] = glyph;
            found[it->code] = true;
        }
    }
    // Reports the first code, in code page order, that no line supplied.
    for (int code = 0; code < 256; ++code) {
        if (!found[static_cast<std::size_t>(code)]) {
            throw std::runtime_error("the font has no glyph for " +
                                     codePointName(cp437ToUnicode(static_cast<std::uint8_t>(code))));
        }
    }
    return font;
}

Font loadUnifont(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read the font " + file.string() + ": " + std::strerror(errno) +
                                 " (Debian's unifont package installs it)");
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Only runtime_error gains the path; other exceptions, such as a failed allocation, pass
    // through unchanged.
    try {
        return parseUnifontHex(text);
    } catch (const std::runtime_error& error) {
        throw std::runtime_error(file.string() + ": " + error.what());
    }
}

}  // namespace console
