/*
 * Runs tables of cases through the board's cursor arithmetic, the changes its keys make to the
 * board record, and the splitting of a question into three lines. None of it needs a console: each
 * case calls the functions directly and compares plain values. Failure messages carry the case's
 * name or numbers, so a broken row can be found in its table.
 */
#include <gtest/gtest.h>

#include <string>

#include "quiz/play/board.hpp"
#include "quiz/play/game_play.hpp"
#include "quiz/play/play_rules.hpp"

namespace quiz {
namespace {

// Cells are numbered row by row, five to a row, so a vertical step is 5 and a horizontal one is 1.
// Wrapping keeps the column or the row: Up from 3 gives 3 - 5 + 20 = 18, and Right from 15 gives
// 11, not the next number, 16.
TEST(BoardMoves, WrapAtEveryEdgeAndStepInside) {
    struct Case {
        int from;
        BoardMove move;
        int to;
    };
    const Case cases[] = {
        // Off the top row to the bottom row of the same column, and back.
        {1, BoardMove::Up, 16},
        {3, BoardMove::Up, 18},
        {5, BoardMove::Up, 20},
        {16, BoardMove::Down, 1},
        {19, BoardMove::Down, 4},
        {20, BoardMove::Down, 5},
        // Off a row's first column to its last, and back, on every row.
        {1, BoardMove::Left, 5},
        {6, BoardMove::Left, 10},
        {11, BoardMove::Left, 15},
        {16, BoardMove::Left, 20},
        {5, BoardMove::Right, 1},
        {10, BoardMove::Right, 6},
        {15, BoardMove::Right, 11},
        {20, BoardMove::Right, 16},
        // Inside the board a move is one step.
        {7, BoardMove::Up, 2},
        {7, BoardMove::Down, 12},
        {7, BoardMove::Left, 6},
        {7, BoardMove::Right, 8},
        {15, BoardMove::Down, 20},
        {6, BoardMove::Up, 1},
        {2, BoardMove::Left, 1},
        {19, BoardMove::Right, 20},
    };
    for (const Case& c : cases) {
        // BoardMove is a scoped enum and does not stream by itself, so the message shows its
        // number: Up 0, Down 1, Left 2, Right 3.
        EXPECT_EQ(movedCursor(c.from, c.move), c.to) << "from " << c.from << " move " << static_cast<int>(c.move);
    }
}

TEST(BoardMoves, CellsMapToCategoryColumnsAndLevelRows) {
    struct Case {
        int cell;
        int category;
        int level;
        int frameRow;
        int frameColumn;
    };
    // The four corners and two cells between them. Cell 13 has 12 cells before it: 12 % 5 + 1 is
    // category 3 and 12 / 5 + 1 is level 3, which puts its frame at row 8 + 4 x 2 = 16 and column
    // 12 x 3 + 2 = 38.
    const Case cases[] = {
        {1, 1, 1, 8, 14},   {5, 5, 1, 8, 62},   {6, 1, 2, 12, 14},
        {13, 3, 3, 16, 38}, {16, 1, 4, 20, 14}, {20, 5, 4, 20, 62},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cellCategory(c.cell), c.category) << "cell " << c.cell;
        EXPECT_EQ(cellLevel(c.cell), c.level) << "cell " << c.cell;
        EXPECT_EQ(cellFrameRow(c.cell), c.frameRow) << "cell " << c.cell;
        EXPECT_EQ(cellFrameColumn(c.cell), c.frameColumn) << "cell " << c.cell;
    }
}

// What each of the board's keys does to its record, from a board in mid-round.
TEST(BoardKeys, EachKeyChangesOnlyTheBoardsRecord) {
    enum class Key { Up, Right, Enter, F2 };
    struct Case {
        const char* name;
        int cursor;
        bool cursorCellUsed;
        Key key;
        int cursorAfter;
        int selectionsAfter;
        int roundAfter;
        bool waitingAfter;
        bool redrawAfter;
        bool chosenAfter;
        bool pickTaken;
    };
    const Case cases[] = {
        {"Up wraps to the bottom row", 3, false, Key::Up, 18, 4, 2, false, false, false, false},
        {"Right wraps to the row's start", 15, false, Key::Right, 11, 4, 2, false, false, false, false},
        {"Enter takes a free cell", 7, false, Key::Enter, 7, 5, 2, false, true, true, true},
        {"Enter on a taken cell changes nothing", 7, true, Key::Enter, 7, 4, 2, true, false, false, false},
        {"F2 frees the board, box to the first cell", 13, true, Key::F2, 1, 0, 3, false, true, false, false},
    };
    for (const Case& c : cases) {
        // A fresh record for every case, so nothing carries over. Round 2 with four selections
        // differs from the defaults, which makes an unwanted reset visible.
        BoardState board;
        board.roundNumber = 2;
        board.roundSelections = 4;
        board.boardCursor = static_cast<std::int16_t>(c.cursor);
        // Set to the starting cell and expected unchanged below: the key functions leave this
        // field alone, even when the box moves.
        board.previousCursor = board.boardCursor;
        // No case starts on cell 2, so it shows what happens to the other cells: only a new round
        // may free it.
        board.cellUsed[2] = true;
        board.cellUsed[static_cast<std::size_t>(c.cursor)] = c.cursorCellUsed;
        // Stays false for the keys that pick nothing, as their rows expect.
        bool taken = false;
        switch (c.key) {
            case Key::Up: moveBox(board, BoardMove::Up); break;
            case Key::Right: moveBox(board, BoardMove::Right); break;
            case Key::Enter: taken = pickCell(board); break;
            case Key::F2: startNewRound(board); break;
        }
        EXPECT_EQ(board.boardCursor, c.cursorAfter) << c.name;
        EXPECT_EQ(board.previousCursor, c.cursor) << c.name;
        EXPECT_EQ(board.roundSelections, c.selectionsAfter) << c.name;
        EXPECT_EQ(board.roundNumber, c.roundAfter) << c.name;
        EXPECT_EQ(board.waitingForMove, c.waitingAfter) << c.name;
        EXPECT_EQ(board.boardRedraw, c.redrawAfter) << c.name;
        EXPECT_EQ(board.questionChosen, c.chosenAfter) << c.name;
        EXPECT_EQ(taken, c.pickTaken) << c.name;
        const bool newRound = c.key == Key::F2;
        EXPECT_EQ(board.cellUsed[2], !newRound) << c.name;
        // The starting cell ends up used if it was used before or has just been taken, unless a
        // new round freed it. Enter on free cell 7 marks it; F2 on used cell 13 frees it.
        EXPECT_EQ(board.cellUsed[static_cast<std::size_t>(c.cursor)], !newRound && (c.cursorCellUsed || taken))
            << c.name;
    }
}

// Fills a short question with blanks to the field's 80 positions; a longer text would be cut
// there.
std::string padded(std::string text) {
    text.resize(80, ' ');
    return text;
}

TEST(QuestionLines, BreakAtTheLastBlankOfEachFiftyPositionWindow) {
    const std::string forty = "Who led the people across the Jordan? ab";  // 40 characters
    // The expected lines are worked out from these lengths, so a wrong sample stops the test
    // before it can mislead.
    ASSERT_EQ(forty.size(), 40u);
    // 80 characters with blanks at positions 45 and 73 (counted from 1).
    const std::string full = std::string(44, 'x') + " " + std::string(27, 'y') + " " + std::string(7, 'z');
    ASSERT_EQ(full.size(), 80u);
    const std::string blankAtFifty = std::string(49, 'p') + " " + std::string(20, 'q') + " " + std::string(9, 'r');
    const std::string noBlankInFirst = std::string(60, 'n') + " " + std::string(19, 'm');
    const std::string noBlankAtAll = std::string(80, 'w');
    const std::string blankAtEighty = std::string(30, 'a') + " " + std::string(48, 'b') + " ";

    struct Case {
        std::string name;
        std::string question;
        std::array<std::string, 3> lines;
    };
    const Case cases[] = {
        // Up to 49 characters the padding's blank at 50 keeps it whole on the first line.
        {"forty characters", padded(forty), {forty + std::string(10, ' '), std::string(30, ' '), ""}},
        {"all eighty", full, {std::string(44, 'x') + " ", std::string(27, 'y') + " ", std::string(7, 'z')}},
        {"a blank at 50", blankAtFifty, {std::string(49, 'p') + " ", std::string(20, 'q') + " ", std::string(9, 'r')}},
        // No blank in the first window: cut after its 50th character; the second window then has one.
        {"none in the first window",
         noBlankInFirst,
         {std::string(50, 'n'), std::string(10, 'n') + " ", std::string(19, 'm')}},
        {"none at all", noBlankAtAll, {std::string(50, 'w'), std::string(30, 'w'), ""}},
        // Position 80 is a blank inside the second window: line 2 takes all the rest.
        {"a blank at 80", blankAtEighty, {std::string(30, 'a') + " ", std::string(48, 'b') + " ", ""}},
    };
    for (const Case& c : cases) {
        // Whole arrays are compared, so the blanks at the line ends count: the blank at a break
        // stays with the line before it, and the three lines joined give the field back.
        EXPECT_EQ(questionLines(c.question), c.lines) << c.name;
    }
}

}  // namespace
}  // namespace quiz
