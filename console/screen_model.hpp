#pragma once
// The 25 x 80 text screen as data: cells of (code page 437 code, attribute), a cursor and the
// current colours, with the print semantics the programs lay their screens out by.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace console {

inline constexpr int ScreenRows = 25;
inline constexpr int ScreenColumns = 80;
inline constexpr int ScrollRows = 24;  // rows 1-24 scroll; row 25 is reached only by locate

struct Cell {
    std::uint8_t character = ' ';
    std::uint8_t attribute = 0x07;
    bool operator==(const Cell&) const = default;
};

// foreground 0-15 (16-31 blinking), background 0-7.
std::uint8_t makeAttribute(int foreground, int background);

struct ScreenModel {
    std::array<Cell, static_cast<std::size_t>(ScreenRows) * ScreenColumns> cells{};
    int cursorRow = 1;
    // 81 after a character was written in column 80: the next character or line end wraps.
    int cursorColumn = 1;
    int foreground = 7;
    int background = 0;
    bool cursorVisible = false;
    // Bumped on every change, so a backend can skip work when nothing moved.
    std::uint64_t version = 0;
    // How often the screen was cleared and how often rows 1-24 scrolled: until the first clear a
    // terminal backend leaves the rows above its start row as the user's terminal showed them and
    // sends a scroll of the model as a real scroll.
    std::uint64_t clearCount = 0;
    std::uint64_t scrollCount = 0;

    Cell& at(int row, int column) { return cells[(row - 1) * ScreenColumns + (column - 1)]; }
    [[nodiscard]] const Cell& at(int row, int column) const { return cells[(row - 1) * ScreenColumns + (column - 1)]; }
};

std::uint8_t currentAttribute(const ScreenModel& screen);
void clearScreen(ScreenModel& screen);
void locateCursor(ScreenModel& screen, int row, int column);
void setColours(ScreenModel& screen, int foreground, int background);
// Writes code page 437 bytes at the cursor, wrapping and scrolling as the programs expect.
void printText(ScreenModel& screen, std::string_view text);
void newLine(ScreenModel& screen);
void tabTo(ScreenModel& screen, int column);
// " 12 " / "-12 ": the printed-number form.
std::string printedNumber(long long value);
void scrollUp(ScreenModel& screen);

// One row as text (code page 437 bytes), for tests and captures.
std::string rowText(const ScreenModel& screen, int row);

}  // namespace console
