/*
 * Plays whole games on a headless machine and checks the screens against what the test itself
 * works out. Keys for the title, menu and names are queued first; after that the onIdle callback
 * looks at the screen whenever the game waits for a key, recognises it and types the answer, while
 * onPresent catches screens that pass without a wait. Automatic games run to their question limit
 * with one, two or three players. Manual games follow a plan of board steps, and a model of the
 * board is updated along with each key so that the next board can be compared whole.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "console/keys.hpp"
#include "console/screen_model.hpp"
#include "quiz/shell/startup.hpp"
#include "testing/quiz_fixture.hpp"
#include "testing/quiz_play.hpp"

namespace quiz {
namespace {

using console::HeadlessMachine;
using console::printedNumber;
using testing::attribute;
using testing::framedRow;
using testing::onQuestionScreen;
using testing::playToEnd;
using testing::QuizDirectory;
using testing::shownQuestion;

// In turn order: startGame types them in this order, and player p of a game is Names[p]. Three is
// the highest player count that these tests can use.
const std::array<std::string, 3> Names = {"Ann", "Bob", "Cy"};

// Through the title, the menu and the player set-up.
void startGame(HeadlessMachine& m, char option, int players) {
    // The keys are queued before the game runs and are taken in this order, so a change in the
    // order of the opening screens has to be followed here.
    m.backend.type("x");  // ends the wait after the title
    // '1' starts the manual game and '2' the automatic one.
    m.backend.type(std::string(1, option));
    m.backend.type(std::to_string(players));
    for (int p = 0; p < players; ++p) m.backend.typeLine(Names[static_cast<std::size_t>(p)]);
}

// The name field is padded with blanks, which are stripped so that the result compares equal to an
// entry of Names.
std::string shownPlayer(const HeadlessMachine& m) {
    std::string name = m.text(2, 14, 27);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

// Gives -1 for a name that is not in the list; callers must check before they use it as an index.
int playerIndex(const std::string& name) {
    for (int p = 0; p < 3; ++p) {
        if (Names[static_cast<std::size_t>(p)] == name) return p;
    }
    return -1;
}

// Stays within the valid choices and differs from the right one: 'a' gives 'b', and 'b', 'c' and
// 'd' give 'a'.
char wrongLetter(char right) { return right == 'a' ? 'b' : 'a'; }

// --- Automatic games to their limits ---------------------------------------------------------

struct LimitCase {
    int players;
    // Text at the start of row 1 when the limit is reached; it is also how the callbacks recognise
    // that screen.
    std::string message;
    // True if the closing message stays until a key is pressed, false if it gives way to the
    // results after a timed pause.
    bool waitsForKey;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter in its
// messages.
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.players << " players"; }

class AutomaticGame : public ::testing::TestWithParam<LimitCase> {};

// Answers the question shown, every fourth one wrong, noting it and whose turn it was.
void answerShownQuestion(HeadlessMachine& m, std::set<std::pair<int, int>>& asked, std::vector<std::string>& turns,
                         std::array<int, 3>& right) {
    const auto [category, record] = testing::shownQuestion(m);
    // An ASSERT leaves only this helper, not the test. Nothing is typed then, so the game gets no
    // answer to a question that could not be identified.
    ASSERT_NE(category, 0) << m.screenText();
    // insert reports false in second when the pair is already there, which is how a repeated
    // question is caught.
    EXPECT_TRUE(asked.insert({category, record}).second) << "asked twice: " << category << "-" << record;
    EXPECT_EQ(m.text(2, 60, 79), std::string(20, ' ')) << "no difficulty in automatic mode";
    turns.push_back(shownPlayer(m));
    // The set already holds this question, so numbers 4, 8, 12 and so on are answered wrong. With
    // two players these all fall to the second: of 150 questions each, Ann gets 150 right and Bob
    // 75.
    const bool answerRight = asked.size() % 4 != 0;
    const int player = playerIndex(turns.back());
    ASSERT_GE(player, 0) << turns.back();
    // Keeps the score that the results screen must show at the end.
    if (answerRight) ++right[static_cast<std::size_t>(player)];
    const char letter = testing::fixtureAnswer(record);
    m.backend.type(std::string(1, answerRight ? letter : wrongLetter(letter)));
}

TEST_P(AutomaticGame, PlaysInTurnsToTheSessionLimitAndSumsUp) {
    const LimitCase& c = GetParam();
    // Every player gets 150 questions, so the limits are 150, 300 and 450, as in the three
    // messages.
    const int limit = 150 * c.players;
    // The player count in the name gives each case its own directory.
    QuizDirectory dir("automatic" + std::to_string(c.players));
    HeadlessMachine m{dir.path()};
    startGame(m, '2', c.players);

    // The callbacks below fill these variables during play; the checks come after playToEnd has
    // returned.
    std::set<std::pair<int, int>> asked;
    std::vector<std::string> turns;
    std::array<int, 3> right{};
    int closingPrompts = 0;
    bool keyAskedAtMessage = false;
    std::optional<console::ScreenModel> message;
    std::optional<console::ScreenModel> summary;
    std::int64_t messageAtMs = 0;
    std::int64_t summaryAtMs = 0;
    bool summaryShownAgain = false;
    // A timed message asks for no key, so it has to be caught when it is presented. Only its first
    // appearance is kept, which makes messageAtMs the start of the pause.
    m.backend.onPresent = [&](const console::ScreenModel& s) {
        if (!message && console::rowText(s, 1).starts_with(c.message)) {
            message = s;
            messageAtMs = m.backend.nowMs();
        }
    };
    m.backend.onIdle = [&] {
        // One screen is answered per wait, by the first test that matches. The quit box is looked
        // for before the end screen because it opens over the results.
        if (testing::onQuestionScreen(m)) {
            answerShownQuestion(m, asked, turns, right);
        } else if (testing::atClosingPrompt(m)) {
            ++closingPrompts;
            m.backend.type(" ");
        } else if (m.text(1, 1, 80).starts_with(c.message)) {
            // Reached only if the game waits for a key while the message is up, which tells the
            // two kinds of ending apart.
            keyAskedAtMessage = true;
            m.backend.type(" ");
        } else if (testing::quitBoxOpen(m)) {
            m.backend.type("y");
        } else if (testing::atEndScreen(m)) {
            // The limit leaves the Esc trap on: the quit box opens over the results, and "y" shows
            // them afresh.
            if (!summary) {
                // The first visit keeps the results and presses Esc; the quit box then gets "y",
                // and the second visit compares all 25 rows before a blank ends the game.
                summary = m.screen();
                summaryAtMs = m.backend.nowMs();
                m.backend.type("\x1b");
            } else {
                for (int r = 1; r <= 25; ++r)
                    EXPECT_EQ(m.text(r, 1, 80), console::rowText(*summary, r)) << "again, row " << r;
                summaryShownAgain = true;
                m.backend.type(" ");
            }
        }
    };
    ASSERT_TRUE(playToEnd(m));

    // Repeats would not enlarge the set, so this size also means that no question came twice.
    EXPECT_EQ(static_cast<int>(asked.size()), limit);
    // The question that reaches the limit is not followed by the closing prompt.
    EXPECT_EQ(closingPrompts, limit - 1);
    // With three players turn 5 has i = 4, and 4 % 3 = 1 is Bob.
    for (std::size_t i = 0; i < turns.size(); ++i) {
        ASSERT_EQ(turns[i], Names[i % static_cast<std::size_t>(c.players)]) << "turn " << i + 1;
    }

    ASSERT_TRUE(message);
    EXPECT_EQ(console::rowText(*message, 1), testing::rowOf({{1, c.message}}));
    EXPECT_EQ(message->at(1, 1).attribute, attribute(7, 1));
    // The message must have the screen to itself, without remains of the last question.
    for (int r = 2; r <= 25; ++r) EXPECT_EQ(console::rowText(*message, r), std::string(80, ' ')) << "row " << r;
    EXPECT_EQ(keyAskedAtMessage, c.waitsForKey);
    // 36 ticks last about 1977 ms. The tolerance of 60 ms is a little more than one tick of 55 ms,
    // since a pause can begin in the middle of a tick.
    if (!c.waitsForKey) {
        // Two seconds of the 18.2 Hz clock: 36 ticks.
        EXPECT_NEAR(static_cast<double>(summaryAtMs - messageAtMs), 36 * 1000 / 18.2065, 60.0);
    }

    ASSERT_TRUE(summary);
    EXPECT_TRUE(summaryShownAgain);
    // The players' entries start on rows 8, 12 and 16.
    for (int p = 0; p < c.players; ++p) {
        const auto i = static_cast<std::size_t>(p);
        const int row = 8 + 4 * p;
        // The first player's text ends in a blank and the others' do not. printedNumber brings a
        // leading blank of its own, so Ann's line has two before the number and the others have
        // one.
        const std::string had = Names[i] + (p == 0 ? ", you had " : ", you had");
        EXPECT_EQ(console::rowText(*summary, row),
                  framedRow({{3, had + printedNumber(right[i]) + "right out of  150 questions."}}))
            << "player " << p + 1;
        // Rounds to the nearest whole number: alone, Ann misses 37 of 150, and 113 right are
        // 75.33, shown as 75.
        const long percent = std::lround(100.0 * right[i] / 150);
        EXPECT_EQ(console::rowText(*summary, row + 1), framedRow({{12, "Percent: " + printedNumber(percent)}}));
    }
    EXPECT_EQ(console::rowText(*summary, 8 + 4 * c.players), framedRow()) << "no further player";
}

// Covers one, two and three players, of which only the two-player game waits for a key at its
// message. The lambda names the cases 1Players, 2Players and 3Players.
INSTANTIATE_TEST_SUITE_P(Limits, AutomaticGame,
                         ::testing::Values(LimitCase{1, "Session ends at 150 questions.", false},
                                           LimitCase{2, "Game ends after 300 questions.", true},
                                           LimitCase{3, "Game ends after 450 questions.", false}),
                         [](const auto& testInfo) { return std::to_string(testInfo.param.players) + "Players"; });

// --- The manual board --------------------------------------------------------------------------

// What a board should show, worked out by the test from what it did.
struct BoardView {
    int round = 1;
    std::string player;
    // Empty until the player has answered a question; the board then shows no total at all, not a
    // zero.
    std::optional<std::int32_t> points;
    int box = 1;
    // Indexed by cell number from 1, so element 0 stays unused.
    std::array<bool, BoardCells + 1> used{};
};

// Cells count from 1, five to a row; the column is the category and the row the difficulty level.
// Cell 7 is category 2 at level 2, and its frame starts at row 8 + 4 * 1 = 12 and column 12 * 2 +
// 2 = 26.
int frameRowOf(int cell) { return 8 + 4 * ((cell - 1) / 5); }
int frameColumnOf(int cell) { return 12 * ((cell - 1) % 5 + 1) + 2; }

// Builds the expected text of the whole screen first and compares complete rows, so a character
// left over from an earlier box position fails as well as a missing one. Colours are checked
// afterwards, at chosen places.
void expectBoard(const HeadlessMachine& m, const BoardView& v) {
    // Size 26 lets the screen rows 1 to 25 serve as indexes.
    std::array<std::string, 26> rows;
    // Empty framed rows come first; the headings replace some of them and the cells are then
    // written over the rest.
    for (int r = 2; r <= 24; ++r) rows[static_cast<std::size_t>(r)] = framedRow();
    rows[1] = "\xDB" + std::string(78, '\xDF') + "\xDB";
    rows[25] = "\xDB" + std::string(78, '\xDC') + "\xDB";
    rows[2] = framedRow({{36, "Round " + printedNumber(v.round)}});
    rows[3] = v.points ? framedRow({{15, "Player: " + v.player}, {50, "Total points: " + printedNumber(*v.points)}})
                       : framedRow({{15, "Player: " + v.player}});
    rows[4] = framedRow({{6, "Move box with arrow keys (2,4,6,8).  Press enter to select question."}});
    rows[6] = framedRow({{13, "  Old        Old       Geography,   Life of       New"}});
    rows[7] = framedRow({{13, "Test. A     Test. B      etc.        Jesus     Testament"}});
    rows[24] = framedRow({{21, "F2:  Get new round.       Esc:  Quit"}});
    for (int cell = 1; cell <= BoardCells; ++cell) {
        const bool box = cell == v.box;
        const int r = frameRowOf(cell);
        // Screen columns count from 1 and string positions from 0.
        const auto column = static_cast<std::size_t>(frameColumnOf(cell) - 1);
        // Both forms are three characters wide, 100 to 400 or three solid blocks, so they fit
        // between the sides of a frame five wide.
        const std::string value =
            v.used[static_cast<std::size_t>(cell)] ? "\xDB\xDB\xDB" : std::to_string(100 * ((cell - 1) / 5 + 1));
        // The bytes are code page 437 line characters: double lines for the cell with the box,
        // single lines for the others.
        rows[static_cast<std::size_t>(r)].replace(column, 5, box ? "\xC9\xCD\xCD\xCD\xBB" : "\xDA\xC4\xC4\xC4\xBF");
        rows[static_cast<std::size_t>(r + 1)].replace(column, 5,
                                                      box ? "\xBA" + value + "\xBA" : "\xB3" + value + "\xB3");
        rows[static_cast<std::size_t>(r + 2)].replace(column, 5, box ? "\xC8\xCD\xCD\xCD\xBC" : "\xC0\xC4\xC4\xC4\xD9");
    }
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(m.text(r, 1, 80), rows[static_cast<std::size_t>(r)]) << "board row " << r;

    EXPECT_EQ(m.attr(2, 36), attribute(7, 1));
    EXPECT_EQ(m.attr(3, 15), attribute(7, 1));
    EXPECT_EQ(m.attr(6, 15), attribute(15, 1));
    for (int cell = 1; cell <= BoardCells; ++cell) {
        const int r = frameRowOf(cell);
        const int column = frameColumnOf(cell);
        // The box is marked by colour as well as by its double lines, so a cell that the box has
        // left must have both set back.
        const std::uint8_t frame = cell == v.box ? attribute(4, 1) : attribute(7, 1);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(m.attr(r, column + i), frame) << "frame of cell " << cell;
            EXPECT_EQ(m.attr(r + 2, column + i), frame) << "frame of cell " << cell;
        }
        EXPECT_EQ(m.attr(r + 1, column), frame) << "frame of cell " << cell;
        EXPECT_EQ(m.attr(r + 1, column + 4), frame) << "frame of cell " << cell;
        const std::uint8_t value = v.used[static_cast<std::size_t>(cell)] ? attribute(7, 1) : attribute(14, 1);
        // One character in the middle stands for the value; used cells have a different colour
        // from open ones.
        EXPECT_EQ(m.attr(r + 1, column + 2), value) << "value of cell " << cell;
    }
}

// One thing the test does on the board when it next waits.
struct BoardStep {
    enum class Kind { Pick, Arrow, NewRound, EnterOnUsedCell, Quit } kind;
    int cell = 0;               // Pick: the cell to move to and pick; Arrow: where the box lands
    std::uint8_t scanCode = 0;  // Arrow
};

BoardStep pick(int cell) { return {BoardStep::Kind::Pick, cell, 0}; }
// The plan names the landing cell itself, since a move across an edge wraps and the test does not
// compute that.
BoardStep arrow(std::uint8_t scanCode, int landsOn) { return {BoardStep::Kind::Arrow, landsOn, scanCode}; }

// Plays the board by a plan; checks every board it meets against what the plan has done so far.
struct ManualPlayer {
    // Keeps a reference to the machine, which must outlive the player.
    ManualPlayer(HeadlessMachine& machine, int playerCount) : m(machine), players(playerCount) {}
    HeadlessMachine& m;
    int players;
    std::vector<BoardStep> plan;
    // Index of the step still to be done; once a pick has been made, that pick is plan[next - 1].
    std::size_t next = 0;
    // Changed together with each key typed, so it describes the board as it should look at the
    // next wait.
    BoardView view;
    int turn = 0;  // questions answered
    std::array<int, 3> asked{};
    std::array<int, 3> right{};
    std::array<std::int32_t, 3> points{};
    std::set<std::pair<int, int>> questions;
    std::optional<console::ScreenModel> scoreboard;
    // Holds a round once, however many boards are met in it.
    std::vector<int> roundsSeen;
    // -1 while no beep is awaited; otherwise the total that m.beeps() must have reached at the
    // next wait.
    int expectedBeeps = -1;

    // Follows turn, so it names the next player as soon as a question has been counted.
    [[nodiscard]] int current() const { return turn % players; }

    // Meant to be called once per wait. It first settles the beep left over from the last key,
    // then deals with the screen that is up; an unknown screen fails and gets no key.
    void respond() {
        if (expectedBeeps >= 0) {
            EXPECT_EQ(m.beeps(), expectedBeeps) << "Enter on a used cell beeps";
            expectedBeeps = -1;
        }
        // testing::onBoard asks whether the board is showing; the member onBoard plays on it.
        if (testing::onBoard(m)) return onBoard();
        if (testing::onQuestionScreen(m)) return onQuestion();
        if (testing::atClosingPrompt(m)) return m.backend.type(" ");
        if (testing::quitBoxOpen(m)) return m.backend.type("y");
        if (testing::atEndScreen(m)) {
            scoreboard = m.screen();
            return m.backend.type(" ");
        }
        ADD_FAILURE() << "unexpected screen:\n" << m.screenText();
    }

    void onBoard() {
        view.player = Names[static_cast<std::size_t>(current())];
        // asked counts answered questions, so the total appears from the player's second turn on,
        // even if it is 0.
        view.points = asked[static_cast<std::size_t>(current())] > 0
                          ? std::optional<std::int32_t>(points[static_cast<std::size_t>(current())])
                          : std::nullopt;
        if (roundsSeen.empty() || roundsSeen.back() != view.round) roundsSeen.push_back(view.round);
        // Compared before the next key, so boards between two moves are checked too, not just
        // those where a cell is picked.
        expectBoard(m, view);
        ASSERT_LT(next, plan.size()) << "the plan ran out on:\n" << m.screenText();
        const BoardStep& step = plan[next];
        switch (step.kind) {
            // A pick can take several waits: next stays on this step until Enter is typed on the
            // cell.
            case BoardStep::Kind::Pick: return moveOrPick(step.cell);
            case BoardStep::Kind::Arrow:
                m.backend.press(console::extendedKey(step.scanCode));
                view.box = step.cell;
                ++next;
                return;
            case BoardStep::Kind::NewRound:
                m.backend.press(console::extendedKey(console::ScanCode::F2));
                // F2 changes no turn: the same player goes on in the new round.
                newRound();
                ++next;
                return;
            case BoardStep::Kind::EnterOnUsedCell:
                // The plan must put this step where the box stands on a used cell; otherwise Enter
                // would open a question.
                ASSERT_TRUE(view.used[static_cast<std::size_t>(view.box)]);
                // The count is taken before the key, as the beep can only come once the game has
                // read it.
                expectedBeeps = m.beeps() + 1;
                m.backend.type("\r");
                ++next;
                return;
            case BoardStep::Kind::Quit:
                // Opens the quit box, which respond answers with "y" at the next wait.
                m.backend.type("\x1b");
                ++next;
                return;
        }
    }

    // One step towards the cell, without wrapping, or Enter once the box is on it.
    void moveOrPick(int cell) {
        // Goes to the right column first and then to the right row: from cell 1 to 13 it is right,
        // right, down, down and Enter, over five waits.
        const int column = (view.box - 1) % 5;
        const int row = (view.box - 1) / 5;
        const int wantColumn = (cell - 1) % 5;
        const int wantRow = (cell - 1) / 5;
        if (column < wantColumn) return move(console::ScanCode::Right, 1);
        if (column > wantColumn) return move(console::ScanCode::Left, -1);
        if (row < wantRow) return move(console::ScanCode::Down, 5);
        if (row > wantRow) return move(console::ScanCode::Up, -5);
        m.backend.type("\r");
        // Marked at once, before the question appears, so the count of used cells in onQuestion
        // includes this pick.
        view.used[static_cast<std::size_t>(cell)] = true;
        ++next;
    }
    void move(std::uint8_t scanCode, int by) {
        m.backend.press(console::extendedKey(scanCode));
        // By 1 within a row or 5 between rows, matching the numbering of the cells.
        view.box += by;
    }

    // Shared by F2 and by the change of round after the last open cell. Points and the turn carry
    // over; only the cells, the box and the round number change.
    void newRound() {
        view.used.fill(false);
        view.box = 1;
        ++view.round;
    }

    void onQuestion() {
        // A question can only follow a pick, and moveOrPick has already stepped past it, hence
        // next - 1.
        const int cell = plan[next - 1].cell;
        const auto [category, record] = testing::shownQuestion(m);
        EXPECT_EQ(category, (cell - 1) % 5 + 1) << "category of cell " << cell;
        const int level = (cell - 1) / 5 + 1;
        // Records come in blocks of 30 per level: 31 gives 30 / 30 + 1 = 2 and 60 gives 59 / 30 +
        // 1 = 2, so both belong to level 2.
        EXPECT_EQ((record - 1) / 30 + 1, level) << "level of cell " << cell << ", record " << record;
        EXPECT_EQ(m.text(2, 60, 76), "difficulty: " + printedNumber(100 * level));
        EXPECT_EQ(shownPlayer(m), Names[static_cast<std::size_t>(current())]);
        EXPECT_TRUE(questions.insert({category, record}).second) << "asked twice: " << category << "-" << record;

        // The second question (the second player's first) is answered wrong, then every third.
        const int number = turn + 1;
        // Wrong are 2, 3, 6, 9, 12 and so on. Over 24 questions with two players, Ann has 8 of 12
        // right and Bob 7 of 12, so the scores differ.
        const bool answerRight = number != 2 && number % 3 != 0;
        // Taken before ++turn, while current() still names the player who is answering.
        const auto p = static_cast<std::size_t>(current());
        ++asked[p];
        if (answerRight) {
            ++right[p];
            points[p] += 100 * level;
        }
        ++turn;
        const char letter = testing::fixtureAnswer(record);
        m.backend.type(std::string(1, answerRight ? letter : wrongLetter(letter)));
        // After the twentieth pick of a round the board starts the next one by itself.
        int usedCount = 0;
        for (bool u : view.used) usedCount += u ? 1 : 0;
        if (usedCount == BoardCells) newRound();
    }
};

TEST(AutomaticGame, APasteAtAQuestionAnswersNoMoreQuestionsThanTheTypeAheadHolds) {
    QuizDirectory dir("paste");
    HeadlessMachine m(dir.path());
    startGame(m, '2', 1);
    std::set<std::pair<int, int>> shown;
    // Questions answered from the pasted keys may pass without a wait, so they are gathered as
    // they are presented.
    m.backend.onPresent = [&](const console::ScreenModel&) {
        if (onQuestionScreen(m)) shown.insert(shownQuestion(m));
    };
    bool pasted = false;
    m.backend.onIdle = [&] {
        // Pastes once, at the first question. Later waits get no key, and that is what ends the
        // run.
        if (pasted || !onQuestionScreen(m)) return;
        pasted = true;
        std::vector<console::KeyPress> paste;
        paste.reserve(1000);
        // The letters answer questions and the blank gets past the closing prompt between them.
        for (int i = 0; i < 1000; ++i)
            paste.push_back(console::characterKey(static_cast<unsigned char>("abcd "[i % 5])));
        m.backend.pressAll(std::move(paste));
    };
    // Thrown when the game wants a key and the callback supplies none, so the game outlived the
    // paste and is still waiting.
    EXPECT_THROW(quiz::runQuiz(m.console), console::ScriptExhausted) << "the game waits for a key after the paste";
    ASSERT_TRUE(pasted);
    EXPECT_GE(shown.size(), 2u) << "the keys held answered the question pasted into";
    // The question pasted into, plus at most one further question for each key the type-ahead can
    // hold.
    EXPECT_LE(shown.size(), 1 + console::TypeAhead::Capacity);
    EXPECT_EQ(m.beeps(), 1) << "one beep for the keys lost";
}

// The plan fills round 1 so that the board moves on by itself, leaves round 2 by F2 after three
// picks, and quits after one pick in round 3: 20 + 3 + 1 = 24 questions, 12 for each player.
TEST(ManualGame, TwoPlayersTakeTurnsOnTheBoardAcrossARoundAndAnF2) {
    QuizDirectory dir("manual");
    HeadlessMachine m{dir.path()};
    startGame(m, '1', 2);
    ManualPlayer player{m, 2};
    // The box wraps at the edges before anything is picked.
    player.plan = {arrow(console::ScanCode::Left, 5), arrow(console::ScanCode::Right, 1),
                   arrow(console::ScanCode::Up, 16), arrow(console::ScanCode::Down, 1)};
    // Round 1: every cell, in a snake; the second player first tries the cell just picked.
    const int snake[] = {1, 2, 3, 4, 5, 10, 9, 8, 7, 6, 11, 12, 13, 14, 15, 20, 19, 18, 17, 16};
    for (int i = 0; i < 20; ++i) {
        player.plan.push_back(pick(snake[i]));
        // The box still stands on cell 1 and it is now Bob's turn; the beep must leave the turn
        // with him.
        if (i == 0) player.plan.push_back({BoardStep::Kind::EnterOnUsedCell});
    }
    // Round 2: three picks, then F2; round 3: the first cell again brings a new question.
    for (int cell : {13, 7, 20}) player.plan.push_back(pick(cell));
    player.plan.push_back({BoardStep::Kind::NewRound});
    player.plan.push_back(pick(1));
    player.plan.push_back({BoardStep::Kind::Quit});
    m.backend.onIdle = [&] { player.respond(); };
    ASSERT_TRUE(playToEnd(m));

    // Also shows that the game did not end before the plan was used up.
    EXPECT_EQ(player.next, player.plan.size());
    EXPECT_EQ(player.roundsSeen, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(player.questions.size(), 24u);
    ASSERT_TRUE(player.scoreboard);
    const console::ScreenModel& s = *player.scoreboard;
    // A table row is built from its borders, and the values are then written over it. Positions in
    // replace count from 0, so 18 is screen column 19.
    for (int p = 0; p < 2; ++p) {
        const auto i = static_cast<std::size_t>(p);
        std::string expected =
            framedRow({{2, "\xB3"}, {3, Names[i]}, {18, "\xB3"}, {24, "\xB3"}, {33, "\xB3"}, {79, "\xB3"}});
        // Integer division drops the fraction: Ann's 800 / 12 is 66 and Bob's 700 / 12 is 58.
        const std::string percent = printedNumber(100 * player.right[i] / player.asked[i]);
        expected.replace(18, percent.size(), percent);
        const std::string points = printedNumber(player.points[i]);
        expected.replace(24, points.size(), points);
        const std::string answered = printedNumber(player.right[i]) + " out of " + printedNumber(player.asked[i]);
        expected.replace(46, answered.size(), answered);
        EXPECT_EQ(console::rowText(s, 6 + 2 * p), expected) << "player " << p + 1;
        EXPECT_EQ(player.asked[i], 12);
    }
    // 0xC0 is the lower left corner of the table in code page 437.
    EXPECT_EQ(console::rowText(s, 9).substr(1, 1), "\xC0") << "two players: the table ends on row 9";
}

TEST(ManualGame, TheThirtiethPickOfOneCellDepletesItAndEndsTheGame) {
    QuizDirectory dir("depletion");
    HeadlessMachine m{dir.path()};
    startGame(m, '1', 1);
    ManualPlayer player{m, 1};
    // Category 2 at level 2, picked again in each new round.
    for (int i = 0; i < 30; ++i) {
        // A cell can be picked once per round, so each repeat needs a fresh board first.
        if (i > 0) player.plan.push_back({BoardStep::Kind::NewRound});
        player.plan.push_back(pick(7));
    }
    std::optional<console::ScreenModel> depleted;
    m.backend.onIdle = [&] {
        // Looked for before respond, which knows no such screen among those it handles.
        if (m.text(13, 1, 13) == "Game must end") {
            depleted = m.screen();
            return m.backend.type(" ");
        }
        player.respond();
    };
    ASSERT_TRUE(playToEnd(m));

    ASSERT_TRUE(depleted);
    EXPECT_EQ(console::rowText(*depleted, 12),
              testing::rowOf({{1, "You have depleted category  2  at difficulty level  2 "}}));
    // The last pick counts as a step of the plan but not as a question, so the scoreboard must say
    // 29.
    EXPECT_EQ(player.questions.size(), 29u) << "the thirtieth pick asks nothing";
    // Category 2 at level 2 is records 31 to 60, so other levels were not used to fill the gap.
    for (const auto& [category, record] : player.questions) {
        EXPECT_EQ(category, 2);
        EXPECT_TRUE(record >= 31 && record <= 60) << record;
    }
    ASSERT_TRUE(player.scoreboard);
    // Of 29 questions the numbers 2, 3, 6 and so on up to 27 are wrong, ten in all, which leaves
    // 19 right and 3800 points.
    const std::string answered = printedNumber(player.right[0]) + " out of  29 ";
    EXPECT_EQ(console::rowText(*player.scoreboard, 6).substr(46, answered.size()), answered);
    // Padded to the field width, so that stray characters behind the number would show.
    EXPECT_EQ(console::rowText(*player.scoreboard, 6).substr(24, 8),
              testing::padded(printedNumber(player.points[0]), 8));
    EXPECT_EQ(console::rowText(*player.scoreboard, 7).substr(1, 1), "\xC0");
}

// Sends two arrow keys before the game can wait in between, and checks that the screen ends up
// right although no wait showed the middle position.
TEST(ManualGame, TwoMovesInOneWaitLeaveTheBoxOnTheLastCell) {
    QuizDirectory dir("manual-together");
    HeadlessMachine m{dir.path()};
    startGame(m, '1', 1);
    int stage = 0;
    m.backend.onIdle = [&] {
        // One case for each wait, in order; a fourth wait falls to the default and fails.
        switch (stage++) {
            case 0:
                // Right and Down take the box from cell 1 over 2 to 7.
                return m.backend.pressAll(
                    {console::extendedKey(console::ScanCode::Right), console::extendedKey(console::ScanCode::Down)});
            case 1:
                // The box stands on the last cell, the plain frame on the first; the cell between
                // never had the box.
                EXPECT_EQ(testing::boxCell(m), 7);
                EXPECT_EQ(m.text(8, 14, 18), "\xDA\xC4\xC4\xC4\xBF");
                EXPECT_EQ(m.text(8, 26, 30), "\xDA\xC4\xC4\xC4\xBF");
                EXPECT_EQ(m.attr(8, 14), attribute(7, 1));
                return m.backend.type("\r");
            case 2:
                EXPECT_EQ(testing::shownQuestion(m).first, 2);
                EXPECT_EQ(m.text(2, 60, 76), "difficulty:  200 ");
                // Esc, "y" for the quit box and a blank for the end screen. The hex escape stops
                // before y, which is no hex digit.
                return m.backend.type("\x1by ");
            default: ADD_FAILURE() << m.screenText();
        }
    };
    ASSERT_TRUE(playToEnd(m));
    EXPECT_EQ(stage, 3);
}

}  // namespace
}  // namespace quiz
