/*
 * Turns a captured screen into plain text, stores and loads such texts by name, and lists the
 * lines where two of them differ. The text depends on the capture alone, so a stored one can be
 * compared with a fresh one as a string. Reading and writing both take their path from goldenPath,
 * so a name leads to the same file either way.
 */
#include "tests/e2e/golden_screen.hpp"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <vector>

#include "console/cp437.hpp"
#include "testing/file_bytes.hpp"

namespace e2e {
namespace {

constexpr std::string_view Letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// Line ends are dropped, so texts that differ only in a final newline give the same lines.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

std::string goldenText(const ScreenCapture& screen) {
    std::string out = "glyphs\n";
    for (const std::u32string& row : screen.glyphs) {
        out += '|';
        for (char32_t c : row) console::appendUtf8(out, c);
        out += "|\n";
    }
    // Letters in the order the attributes first appear, row by row.
    std::map<unsigned, char> letterOf;
    std::string legend;
    std::string grid;
    for (std::size_t r = 0; r < screen.colours.size(); ++r) {
        grid += '|';
        for (std::size_t c = 0; c < screen.colours[r].size(); ++c) {
            // A blank shows its background only: its foreground (and blinking) is kept as grey,
            // so that what no one can see does not tell two screens apart.
            const bool blank = screen.glyphs[r][c] == U' ';
            // A blank with 9E becomes 17: 9E & 70 is 10, and 07 is added.
            const unsigned attribute = blank ? (screen.colours[r][c] & 0x70u) | 0x07u : screen.colours[r][c];
            auto found = letterOf.find(attribute);
            if (found == letterOf.end()) {
                const char letter = letterOf.size() < Letters.size() ? Letters[letterOf.size()] : '?';
                found = letterOf.emplace(attribute, letter).first;
                char entry[16];
                std::snprintf(entry, sizeof entry, " %c=%02X", letter, attribute);
                legend += entry;
            }
            grid += found->second;
        }
        grid += "|\n";
    }
    // The legend is complete only after the last cell, so the grid is held back until here.
    out += "colours" + legend + "\n" + grid;
    // Where a hidden cursor was left is nothing a user sees.
    if (screen.cursorVisible) {
        out += "cursor at " + std::to_string(screen.cursorRow) + "," + std::to_string(screen.cursorColumn) + "\n";
    } else {
        out += "cursor hidden\n";
    }
    return out;
}

std::filesystem::path goldenPath(const std::string& name) {
    return std::filesystem::path(E2E_GOLDEN_DIR) / (name + ".txt");
}

std::optional<std::string> readGolden(const std::string& name) {
    if (!std::filesystem::exists(goldenPath(name))) return std::nullopt;
    return console::fileBytes(goldenPath(name));
}

void writeGolden(const std::string& name, const std::string& text) {
    // A name may contain a folder, which has to exist before the stream can create the file.
    std::filesystem::create_directories(goldenPath(name).parent_path());
    std::ofstream(goldenPath(name), std::ios::binary | std::ios::trunc) << text;
}

std::string goldenDifferences(const std::string& expected, const std::string& actual) {
    const std::vector<std::string> want = linesOf(expected);
    const std::vector<std::string> got = linesOf(actual);
    std::string out;
    int shown = 0;
    for (std::size_t i = 0; i < std::max(want.size(), got.size()) && shown < 12; ++i) {
        const std::string w = i < want.size() ? want[i] : "(none)";
        const std::string g = i < got.size() ? got[i] : "(none)";
        if (w == g) continue;
        ++shown;
        out.append("\n  line ")
            .append(std::to_string(i + 1))
            .append("\n    want ")
            .append(w)
            .append("\n    got  ")
            .append(g);
    }
    return out;
}

}  // namespace e2e
