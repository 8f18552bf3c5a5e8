#pragma once
// The manual board's own record and what its keys do to it. The keys' handlers only change this
// record; the board's loop reads it after each wait and draws what has changed.
#include <array>
#include <cstdint>

#include "quiz/core/game_state.hpp"
#include "quiz/play/play_rules.hpp"

namespace quiz {

struct BoardState {
    std::int16_t boardCursor = 1;                 // the cell under the box
    std::int16_t previousCursor = 0;              // where the box stood when the wait began
    std::array<bool, BoardCells + 1> cellUsed{};  // picked this round; index 0 unused
    std::int16_t roundSelections = 0;             // cells picked this round
    std::int16_t roundNumber = 1;
    bool waitingForMove = true;   // the board waits while this holds; every key that acts clears it
    bool boardRedraw = false;     // the whole board is drawn again before the next wait
    bool questionChosen = false;  // Enter took a free cell; the loop asks its question
};

void moveBox(BoardState& board, BoardMove move);
// Takes the cell under the box; false, and nothing changes, when it was taken this round.
bool pickCell(BoardState& board);
// Every cell free again, the box back on the first, the round number one up.
void startNewRound(BoardState& board);

}  // namespace quiz
