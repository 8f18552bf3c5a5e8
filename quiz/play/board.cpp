/*
 * Plays the manual game on a board of numbered cells, one row per level and one column per
 * category. Key handlers change only the state, sounding a beep for a taken cell, and clear
 * waitingForMove; the loop in run sleeps on that flag, then looks at questionChosen and
 * boardRedraw to decide whether to ask, move the box or draw afresh. The traps are on only while
 * the board waits, so arrows and Enter are ordinary keys during a question.
 */
#include "quiz/play/board.hpp"

#include <string>
#include <utility>
#include <vector>

#include "console/console.hpp"
#include "quiz/bank/drawing.hpp"
#include "quiz/core/screen_frame.hpp"
#include "quiz/play/game_play.hpp"
#include "quiz/play/play_rules.hpp"

namespace quiz {

// Cells count from 1, row by row, and a move off an edge re-enters at the opposite side of the
// same row or column. With five categories, Up from 3 gives -2, and adding BoardCells lands in
// column 3 of the bottom row.
int movedCursor(int cell, BoardMove move) {
    switch (move) {
        case BoardMove::Up:
            cell -= CategoryCount;
            if (cell < 1) cell += BoardCells;
            break;
        case BoardMove::Down:
            cell += CategoryCount;
            if (cell > BoardCells) cell -= BoardCells;
            break;
        case BoardMove::Left:
            // Off the left end of a row: to its right end.
            cell -= 1;
            // With five columns, Left from 6 gives 5, a multiple of 5, so it becomes 10. From 1 it
            // gives 0, which also divides evenly, and becomes 5.
            if (cell % CategoryCount == 0) cell += CategoryCount;
            break;
        case BoardMove::Right:
            cell += 1;
            // The mirror case: Right from 5 gives 6, the first cell of the next row, and goes back
            // to 1.
            if ((cell - 1) % CategoryCount == 0) cell -= CategoryCount;
            break;
    }
    return cell;
}

void moveBox(BoardState& board, BoardMove move) {
    board.boardCursor = static_cast<std::int16_t>(movedCursor(board.boardCursor, move));
    board.waitingForMove = false;
}

// Takes the cell under the box. A used cell returns false with the state untouched, so the board
// goes on waiting; otherwise the wait ends and a redraw is requested for after the question.
bool pickCell(BoardState& board) {
    // Indexed by the 1-based cell number itself, without subtracting one.
    bool& used = board.cellUsed[static_cast<std::size_t>(board.boardCursor)];
    if (used) return false;
    used = true;
    ++board.roundSelections;
    board.waitingForMove = false;
    board.boardRedraw = true;
    board.questionChosen = true;
    return true;
}

// Serves both F2 and a board with all cells taken. Ending the wait and asking for a redraw belong
// together: the first wakes the loop, the second makes it leave for a full drawing.
void startNewRound(BoardState& board) {
    board.cellUsed.fill(false);
    board.waitingForMove = false;
    board.boardRedraw = true;
    board.boardCursor = 1;
    board.roundSelections = 0;
    ++board.roundNumber;
}

namespace {

constexpr int NewRoundTrap = console::TrapNumber::F2;
constexpr int UpTrap = console::TrapNumber::Up;
constexpr int LeftTrap = console::TrapNumber::Left;
constexpr int RightTrap = console::TrapNumber::Right;
constexpr int DownTrap = console::TrapNumber::Down;
constexpr int PickTrap = console::TrapNumber::FirstUserKey;  // Enter, as a user key
constexpr int BoardTraps[] = {UpTrap, LeftTrap, RightTrap, DownTrap, NewRoundTrap, PickTrap};
constexpr int KeyAheadDiscards = 7;

// Three rows of a five-column piece each: top, middle, bottom.
struct FramePieces {
    // drawBoard prints middle as a whole row, while drawPieces uses left and right separately so
    // that the value between them survives.
    std::string_view top, left, middle, right, bottom;
};
constexpr FramePieces CellFrame{"\xDA\xC4\xC4\xC4\xBF", "\xB3", "\xB3   \xB3", "\xB3", "\xC0\xC4\xC4\xC4\xD9"};
constexpr FramePieces BoxFrame{"\xC9\xCD\xCD\xCD\xBB", "\xBA", "", "\xBA", "\xC8\xCD\xCD\xCD\xBC"};

// Leaves the three inner columns of the middle row alone: the value stands there.
void drawPieces(console::Console& con, int cell, const FramePieces& pieces) {
    const int row = cellFrameRow(cell);
    const int column = cellFrameColumn(cell);
    con.printAt(row, column, pieces.top);
    con.printAt(row + 1, column, pieces.left);
    con.printAt(row + 1, column + 4, pieces.right);
    con.printAt(row + 2, column, pieces.bottom);
}

// Handlers keep the address of this object, so it must stay in place once bindTraps has run.
// bindings is the last member and is therefore destroyed first, before the state the handlers use.
struct Board {
    Quiz& quiz;
    BoardState state;
    // The handlers capture this board; they go with it.
    std::vector<console::TrapBinding> bindings;

    console::Console& con() { return quiz.con; }
    int background() { return quiz.game.colours.backgroundColour; }

    // Draws the heading and the empty grid only; run adds the box and the values afterwards.
    void drawBoard() {
        const GameState& g = quiz.game;
        drawScreenFrame(quiz);
        con().color(PlainColour, background());
        con().printAt(2, 36, "Round ");
        con().printNumber(state.roundNumber);
        con().printAt(3, 15, "Player: " + g.currentPlayerName);
        const auto player = static_cast<std::size_t>(g.currentPlayer - 1);
        // The total appears once the current player has been asked a question, so a score of 0 is
        // shown too.
        if (g.questionsAsked[player] > 0) {
            con().printAt(3, 50, "Total points: ");
            con().printNumber(g.points[player]);
        }
        con().printAt(4, 6, "Move box with arrow keys (2,4,6,8).  Press enter to select question.");
        con().color(g.colours.textColour, background());
        con().printAt(6, 13, "  Old        Old       Geography,   Life of       New");
        con().printAt(7, 13, "Test. A     Test. B      etc.        Jesus     Testament");

        con().color(PlainColour, background());
        for (int level = 1; level <= LevelCount; ++level) {
            // The first cell of a level gives the row for all its cells: with five categories,
            // level 2 starts at cell 6.
            const int row = cellFrameRow((level - 1) * CategoryCount + 1);
            const std::string_view lines[3] = {CellFrame.top, CellFrame.middle, CellFrame.bottom};
            for (int i = 0; i < 3; ++i) {
                con().locate(row + i, cellFrameColumn(1));
                con().print(lines[i]);
                for (int category = 2; category <= CategoryCount; ++category) {
                    con().tab(cellFrameColumn(category));
                    con().print(lines[i]);
                }
            }
        }
        state.boardRedraw = false;
    }

    void drawValues() {
        for (int cell = 1; cell <= BoardCells; ++cell) {
            const int row = cellFrameRow(cell) + 1;
            const int column = cellFrameColumn(cell) + 1;
            if (state.cellUsed[static_cast<std::size_t>(cell)]) {
                con().color(PlainColour, background());
                con().printAt(row, column, "\xDB\xDB\xDB");
            } else {
                con().color(quiz.game.colours.highlightColour, background());
                // The value is the level times 100, so level 3 shows 300, three digits for the
                // three inner columns.
                con().printAt(row, column, std::to_string(cellLevel(cell) * 100));
            }
        }
    }

    void drawBox(int cell) {
        con().color(FrameColour, background());
        drawPieces(con(), cell, BoxFrame);
    }
    void drawPlainFrame(int cell) {
        con().color(PlainColour, background());
        drawPieces(con(), cell, CellFrame);
    }

    // A taken cell is refused at once, with the quit box open over the board too.
    void pick() {
        const int cell = state.boardCursor;
        if (!pickCell(state)) {
            con().beep();
            return;
        }
        // No new round between a pick and its question.
        con().keyOff(NewRoundTrap);
        // Set here, in the handler, because askChosenQuestion draws the question afterwards for
        // whatever category and level the game holds.
        quiz.game.currentCategory = static_cast<std::int16_t>(cellCategory(cell));
        quiz.game.currentLevel = static_cast<std::int16_t>(cellLevel(cell));
    }

    void bindTraps() {
        bindings.push_back(con().onKey(NewRoundTrap, [this] { startNewRound(state); }));
        bindings.push_back(con().onKey(UpTrap, [this] { moveBox(state, BoardMove::Up); }));
        bindings.push_back(con().onKey(LeftTrap, [this] { moveBox(state, BoardMove::Left); }));
        bindings.push_back(con().onKey(RightTrap, [this] { moveBox(state, BoardMove::Right); }));
        bindings.push_back(con().onKey(DownTrap, [this] { moveBox(state, BoardMove::Down); }));
        con().defineKey(PickTrap, 0, console::ScanCode::Enter);
        bindings.push_back(con().onKey(PickTrap, [this] { pick(); }));
        // The handlers stay bound for the whole game but begin switched off; waitForMove turns
        // them on for each wait, including the F2 that pick turned off.
        switchTraps(false);
    }

    void switchTraps(bool on) {
        if (on) {
            for (int trap : BoardTraps) con().keyOn(trap);
        } else {
            switchBoardTrapsOff(con());
        }
    }

    // A device picks a cell with the keys a player would press: the arrows, then Enter.
    void publishBoard() {
        GameNews news = newsOfGame(quiz, GameWait::Board);
        news.turnPlayer = quiz.game.currentPlayer;
        news.roundNumber = state.roundNumber;
        news.boardCursor = state.boardCursor;
        news.cellUsed = state.cellUsed;
        news.keys = {console::extendedKey(console::ScanCode::Up), console::extendedKey(console::ScanCode::Down),
                     console::extendedKey(console::ScanCode::Left), console::extendedKey(console::ScanCode::Right),
                     console::characterKey('\r')};
        publishNews(quiz, std::move(news));
    }

    // The handlers do the work; the board only sleeps until one of them has acted.
    void waitForMove() {
        switchTraps(true);
        con().color(PlainColour, background());
        con().printAt(24, 21, "F2:  Get new round.       Esc:  Quit");
        con().discardKeys(KeyAheadDiscards);
        publishBoard();
        // A refused pick leaves the flag set, so the wait continues after the beep.
        con().waitWhile([this] { return state.waitingForMove; });
        switchTraps(false);
        publishNews(quiz, newsOfGame(quiz, GameWait::Nothing));
    }

    // Clears the board away first; the redraw flag set by pickCell brings it back once the
    // question is over.
    void askChosenQuestion() {
        con().color(PlainColour, background());
        con().clear();
        drawManualQuestion(quiz, {askQuestion, endGame});
    }

    // The outer loop draws the whole board, the inner one handles waits until a redraw is due.
    // Moves repaint just two frames and stay in the inner loop; a question or a new round leaves
    // boardRedraw set, and the next pass breaks out.
    [[noreturn]] void run() {
        bindTraps();
        for (;;) {
            drawBoard();
            drawBox(state.boardCursor);
            drawValues();
            for (;;) {
                state.waitingForMove = true;
                state.previousCursor = state.boardCursor;
                // Tested before the redraw check, so after the last cell's question the board
                // drawn next is already that of the new round.
                if (state.roundSelections == BoardCells) startNewRound(state);
                if (state.boardRedraw) break;
                waitForMove();
                if (state.questionChosen) {
                    askChosenQuestion();
                } else {
                    // Several moves in one wait: the box at the last cell, the frame back where it began.
                    drawBox(state.boardCursor);
                    drawPlainFrame(state.previousCursor);
                }
                // Cleared only after it has been acted on, so a later move is not taken for
                // another pick.
                state.questionChosen = false;
            }
        }
    }
};

}  // namespace

void switchBoardTrapsOff(console::Console& con) {
    for (int trap : BoardTraps) con.keyOff(trap);
}

void runManualGame(Quiz& quiz) {
    // Lives until the program ends, as this call does: the traps' handlers point at it.
    Board board{quiz, {}, {}};
    board.run();
}

}  // namespace quiz
