/*
 * Changes a ScreenModel the way printing on a text screen would, without any output of its own.
 * Text passes from printText to putCharacter one cell at a time, and newLine and scrollUp take
 * over at the right margin and at the bottom. Cells take the colours current when they are written
 * or blanked. The version counter tells only that something changed: one call may raise it more
 * than once.
 */
#include "console/screen_model.hpp"

namespace console {

// Bits 0-3 hold the foreground, bits 4-6 the background and bit 7 the blink. Foreground 31 on
// background 1 gives 15 + 16 + 128 = 0x9F.
std::uint8_t makeAttribute(int foreground, int background) {
    const int blink = foreground >= 16 ? 128 : 0;
    return static_cast<std::uint8_t>((foreground & 15) + 16 * (background & 7) + blink);
}

std::uint8_t currentAttribute(const ScreenModel& screen) { return makeAttribute(screen.foreground, screen.background); }

void clearScreen(ScreenModel& screen) {
    const Cell blank{' ', currentAttribute(screen)};
    screen.cells.fill(blank);
    screen.cursorRow = 1;
    screen.cursorColumn = 1;
    ++screen.clearCount;
    ++screen.version;
}

// Stores the position unchecked, and at() does not check it either: the row must be 1-25 before
// anything is printed.
void locateCursor(ScreenModel& screen, int row, int column) {
    screen.cursorRow = row;
    screen.cursorColumn = column;
    ++screen.version;
}

// Leaves version alone, since no cell on the screen changes until something is written or blanked.
void setColours(ScreenModel& screen, int foreground, int background) {
    screen.foreground = foreground;
    screen.background = background;
}

void scrollUp(ScreenModel& screen) {
    // From the top down, so each row is copied before it is overwritten.
    for (int row = 1; row < ScrollRows; ++row) {
        for (int column = 1; column <= ScreenColumns; ++column) {
            screen.at(row, column) = screen.at(row + 1, column);
        }
    }
    const Cell blank{' ', currentAttribute(screen)};
    for (int column = 1; column <= ScreenColumns; ++column) screen.at(ScrollRows, column) = blank;
    ++screen.scrollCount;
    ++screen.version;
}

void newLine(ScreenModel& screen) {
    screen.cursorColumn = 1;
    if (screen.cursorRow >= ScrollRows) {
        // Row 25 is outside the scrolling window; leaving it lands on the window's last row.
        scrollUp(screen);
        screen.cursorRow = ScrollRows;
    } else {
        ++screen.cursorRow;
    }
    ++screen.version;
}

namespace {

void putCharacter(ScreenModel& screen, unsigned char c) {
    if (screen.cursorColumn > ScreenColumns) newLine(screen);
    screen.at(screen.cursorRow, screen.cursorColumn) = Cell{c, currentAttribute(screen)};
    // Column 81 means "wrap before the next character": writing the last cell of row 24 or 25
    // must not scroll by itself.
    ++screen.cursorColumn;
}

}  // namespace

void printText(ScreenModel& screen, std::string_view text) {
    if (text.empty()) return;
    // At column 75 this is 6; at column 81, a wrap still pending, it is 0, so any text starts on a
    // new row. Text at column 1 stays there however long it is and wraps in putCharacter.
    const int columnsLeft = ScreenColumns - screen.cursorColumn + 1;
    if (static_cast<int>(text.size()) > columnsLeft && screen.cursorColumn != 1) newLine(screen);
    for (unsigned char c : text) putCharacter(screen, c);
    ++screen.version;
}

// Moves by writing blanks, which overwrite the cells passed. A cursor already beyond the column
// goes to the next row first and pads from column 1.
void tabTo(ScreenModel& screen, int column) {
    if (column < 1) column = 1;
    if (column > ScreenColumns) column = ScreenColumns;
    if (screen.cursorColumn > column) newLine(screen);
    while (screen.cursorColumn < column) putCharacter(screen, ' ');
    ++screen.version;
}

std::string printedNumber(long long value) {
    std::string text = value < 0 ? "-" : " ";
    // Negated as unsigned because the smallest long long has no positive counterpart.
    const unsigned long long magnitude =
        value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    text += std::to_string(magnitude);
    text += ' ';
    return text;
}

std::string rowText(const ScreenModel& screen, int row) {
    std::string text;
    for (int column = 1; column <= ScreenColumns; ++column) {
        text += static_cast<char>(screen.at(row, column).character);
    }
    return text;
}

}  // namespace console
