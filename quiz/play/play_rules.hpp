#pragma once
// The game's pure rules: the board's cursor arithmetic, the session limits and the two ways the end
// screens work out a percentage. Kept free of the console so tables of cases can test them.
#include <cstdint>
#include <string_view>

namespace quiz {

// Questions per player before a game ends, in either mode.
inline constexpr int SessionLimit = 150;

// The questions a game of `playerCount` players may draw; 0 (no limit) outside 1-3.
constexpr int sessionLimitFor(int playerCount) {
    return playerCount >= 1 && playerCount <= 3 ? SessionLimit * playerCount : 0;
}
// The line shown at the limit, and whether the pause after it waits for a key only.
std::string_view sessionEndMessage(int playerCount);
constexpr bool sessionEndWaitsForKey(int playerCount) { return playerCount == 2; }

// Board cells 1-20: five category columns by four level rows, cell = (level - 1) x 5 + category.
enum class BoardMove { Up, Down, Left, Right };
// Moves wrap around: off the top to the bottom row of the same column, off a row's end to its
// other end.
int movedCursor(int cell, BoardMove move);
constexpr int cellCategory(int cell) { return (cell - 1) % 5 + 1; }
constexpr int cellLevel(int cell) { return (cell - 1) / 5 + 1; }
// Top-left corner of a cell's frame; the value stands one row down, one column in.
constexpr int cellFrameRow(int cell) { return 8 + 4 * (cellLevel(cell) - 1); }
constexpr int cellFrameColumn(int cell) { return 12 * cellCategory(cell) + 2; }

// The scoreboard cuts the fraction off, the results summary rounds it (halves up).
constexpr int scoreboardPercent(int right, int asked) { return asked > 0 ? 100 * right / asked : 0; }
constexpr int summaryPercent(int right, int asked) { return asked > 0 ? (200 * right + asked) / (2 * asked) : 0; }

// Points from which a player's name gets a line of its own on the scoreboard.
inline constexpr std::int32_t AwardPoints = 30000;

}  // namespace quiz
