/*
 * Checks both end screens by running endGame on a headless machine and comparing whole 80-column
 * rows. The fixture's play fills in the game, copies the screen while the program waits for its
 * closing key, and then supplies that key. The tests read the copy through row, since the live
 * screen is already cleared by then. Each test therefore calls play first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

#include "console/screen_model.hpp"
#include "quiz/play/game_play.hpp"
#include "testing/error_of.hpp"
#include "testing/quiz_play.hpp"

namespace quiz {
namespace {

using console::HeadlessMachine;
using testing::attribute;
using testing::rowOf;

const std::string Frame = "\xDB";
// The expected rulings are spelled out here instead of being taken from the code under test, so a
// wrong width or joint there shows up as a difference.
const std::string Top = "\xDA" + std::string(15, '\xC4') + "\xC2" + std::string(5, '\xC4') + "\xC2" +
                        std::string(8, '\xC4') + "\xC2" + std::string(45, '\xC4') + "\xBF";
const std::string Heading =
    "\xB3    PLAYER     \xB3  %  \xB3 POINTS \xB3         QUESTIONS ANSWERED CORRECTLY        \xB3";
const std::string Separator = "\xC3" + std::string(15, '\xC4') + "\xC5" + std::string(5, '\xC4') + "\xC5" +
                              std::string(8, '\xC4') + "\xC5" + std::string(45, '\xC4') + "\xB4";
const std::string Bottom = "\xC0" + std::string(15, '\xC4') + "\xC1" + std::string(5, '\xC4') + "\xC1" +
                           std::string(8, '\xC4') + "\xC1" + std::string(45, '\xC4') + "\xD9";

// A data row of the table with the given cell contents laid over it.
std::string dataRow(const std::string& name, const std::string& percent, const std::string& points,
                    const std::string& answered) {
    // rowOf counts columns from 1, while replace counts from 0: offset 2 is column 3, the first
    // one inside the table's left rule.
    std::string row =
        rowOf({{1, Frame}, {2, "\xB3"}, {18, "\xB3"}, {24, "\xB3"}, {33, "\xB3"}, {79, "\xB3"}, {80, Frame}});
    row.replace(2, name.size(), name);
    // An empty percentage replaces nothing and leaves the cell's blanks, which is the row expected
    // of a player without questions.
    row.replace(18, percent.size(), percent);
    row.replace(24, points.size(), points);
    row.replace(46, answered.size(), answered);
    return row;
}

// Tests fill this by position, so the order matters: {"Bob", 2, 3, 400} is 2 right out of 3 asked,
// with 400 points.
struct Player {
    std::string name;
    int right = 0;
    int asked = 0;
    int points = 0;
};

class EndScreen : public ::testing::Test {
protected:
    // Declared before quiz, which is built on this machine's console; members are constructed in
    // the order of declaration.
    HeadlessMachine m{std::filesystem::temp_directory_path()};
    Quiz quiz{m.console, GameState{}};
    // Empty until the program waits for the closing key; play fails the test if that never
    // happens.
    std::optional<console::ScreenModel> shown;

    // Runs one end screen from start to finish. The player count comes from the length of the
    // list, and the entries fill the game's arrays from index 0, so the list may hold at most
    // three players.
    void play(GameMode mode, std::initializer_list<Player> players) {
        quiz.game.gameMode = mode;
        quiz.game.playerCount = static_cast<std::int16_t>(players.size());
        std::size_t i = 0;
        for (const Player& p : players) {
            quiz.game.playerName[i] = p.name;
            quiz.game.rightAnswers[i] = static_cast<std::int16_t>(p.right);
            quiz.game.questionsAsked[i] = static_cast<std::int16_t>(p.asked);
            quiz.game.points[i] = p.points;
            ++i;
        }
        m.backend.onIdle = [&] {
            // The copy must come before the space is typed, because that key lets the program
            // clear the screen.
            shown = m.screen();
            m.backend.type(" ");
        };
        // endGame does not return, so exitStatusOf is what brings control back here, with the
        // status the program ended with.
        EXPECT_EQ(console::exitStatusOf([&] { endGame(quiz); }), console::ExitStatus::Success);
        ASSERT_TRUE(shown);
        // After the key the screen is left cleared in white on black.
        EXPECT_EQ(m.text(12, 1, 80), std::string(80, ' '));
        EXPECT_EQ(m.attr(12, 40), attribute(7, 0));
    }
    // Reads the saved copy, so it may be used only after play has filled it.
    [[nodiscard]] std::string row(int r) const { return console::rowText(*shown, r); }
};

TEST_F(EndScreen, ScoreboardRulesATableRowPerPlayerWithCutPercentages) {
    // The percentages are cut, not rounded: 2 of 3 is 66.67 and shows 66, 1 of 8 is 12.5 and shows
    // 12. All three scores are under 30000, so the award rows must stay empty.
    play(GameMode::Manual, {{"Ann", 53, 100, 9300}, {"Bob", 2, 3, 400}, {"Cy", 1, 8, 100}});
    EXPECT_EQ(row(2), rowOf({{1, Frame}, {35, "SCOREBOARD"}, {80, Frame}}));
    EXPECT_EQ(row(3), Frame + Top + Frame);
    EXPECT_EQ(row(4), Frame + Heading + Frame);
    EXPECT_EQ(row(5), Frame + Separator + Frame);
    // A printed number brings a blank on each side, which is why two blanks stand around "out of".
    EXPECT_EQ(row(6), dataRow("Ann", " 53 ", " 9300 ", " 53  out of  100 "));
    EXPECT_EQ(row(7), Frame + Separator + Frame);
    EXPECT_EQ(row(8), dataRow("Bob", " 66 ", " 400 ", " 2  out of  3 "));
    EXPECT_EQ(row(9), Frame + Separator + Frame);
    EXPECT_EQ(row(10), dataRow("Cy", " 12 ", " 100 ", " 1  out of  8 "));
    EXPECT_EQ(row(11), Frame + Bottom + Frame);
    EXPECT_EQ(row(12), rowOf({{1, Frame}, {80, Frame}}));
    for (int r = 15; r <= 17; ++r) EXPECT_EQ(row(r), rowOf({{1, Frame}, {80, Frame}})) << "no award, row " << r;
    EXPECT_EQ(row(24), rowOf({{1, Frame}, {29, "Press any key to end."}, {80, Frame}}));
    EXPECT_EQ(shown->at(6, 3).attribute, attribute(15, 1));
    EXPECT_EQ(shown->at(3, 2).attribute, attribute(15, 1));
    EXPECT_EQ(shown->at(1, 1).attribute, attribute(4, 1));
}

TEST_F(EndScreen, ScoreboardOfOnePlayerIsFiveLines) {
    play(GameMode::Manual, {{"Ann", 0, 0, 0}});
    EXPECT_EQ(row(6), dataRow("Ann", "", " 0 ", " 0  out of  0 ")) << "no percentage without questions";
    EXPECT_EQ(row(7), Frame + Bottom + Frame);
    EXPECT_EQ(row(8), rowOf({{1, Frame}, {80, Frame}}));
}

TEST_F(EndScreen, ScoreboardOfTwoPlayersIsSevenLines) {
    // Bob's 0 of 1 shows a percentage of 0, whereas a player with no questions gets a blank cell.
    play(GameMode::Manual, {{"Ann", 1, 2, 100}, {"Bob", 0, 1, 0}});
    EXPECT_EQ(row(7), Frame + Separator + Frame);
    EXPECT_EQ(row(8), dataRow("Bob", " 0 ", " 0 ", " 0  out of  1 "));
    EXPECT_EQ(row(9), Frame + Bottom + Frame);
    EXPECT_EQ(row(10), rowOf({{1, Frame}, {80, Frame}}));
}

TEST_F(EndScreen, AwardsGoToEveryPlayerFromThirtyThousandPoints) {
    // Ann stands exactly on the limit, which counts as reaching it. Bob's missing award leaves his
    // row empty; Cy's line does not move up.
    play(GameMode::Manual, {{"Ann", 100, 100, 30000}, {"Bob", 99, 100, 29900}, {"Cy", 150, 150, 40000}});
    // The award starts in column 1 and covers the frame's edge, so the rest of the framed row is
    // taken from after the text's 21 characters.
    EXPECT_EQ(row(15), "Berean award for Ann!" + rowOf({{80, Frame}}).substr(21));
    EXPECT_EQ(row(16), rowOf({{1, Frame}, {80, Frame}})) << "29900 is 100 short";
    EXPECT_EQ(row(17), "Berean award for Cy!" + rowOf({{80, Frame}}).substr(20));
    EXPECT_EQ(shown->at(15, 1).attribute, attribute(15, 1)) << "over the frame's left edge";
}

TEST_F(EndScreen, ResultsSummaryRoundsPercentagesAndShowsNoPointsOrAwards) {
    // Everyone has enough points for an award, so the empty rows checked below show that this
    // screen gives none. Half a percent rounds up: 1 of 8 is 12.5 and shows 13.
    play(GameMode::Automatic, {{"Ann", 53, 100, 30000}, {"Bob", 2, 3, 30000}, {"Cy", 1, 8, 30000}});
    EXPECT_EQ(row(8), rowOf({{1, Frame}, {3, "Ann, you had  53 right out of  100 questions."}, {80, Frame}}));
    EXPECT_EQ(row(9), rowOf({{1, Frame}, {12, "Percent:  53 "}, {80, Frame}}));
    // After the first player's name one blank fewer: the number's own blank stands alone.
    EXPECT_EQ(row(12), rowOf({{1, Frame}, {3, "Bob, you had 2 right out of  3 questions."}, {80, Frame}}));
    EXPECT_EQ(row(13), rowOf({{1, Frame}, {12, "Percent:  67 "}, {80, Frame}}));
    EXPECT_EQ(row(16), rowOf({{1, Frame}, {3, "Cy, you had 1 right out of  8 questions."}, {80, Frame}}));
    EXPECT_EQ(row(17), rowOf({{1, Frame}, {12, "Percent:  13 "}, {80, Frame}}));
    // These include row 2, where the scoreboard has its title, and row 15, where its first award
    // would stand.
    for (int r : {2, 3, 4, 5, 6, 7, 10, 11, 14, 15, 18, 20, 23}) {
        EXPECT_EQ(row(r), rowOf({{1, Frame}, {80, Frame}})) << "row " << r;
    }
    EXPECT_EQ(row(24), rowOf({{1, Frame}, {29, "Press any key to end."}, {80, Frame}}));
    EXPECT_EQ(shown->at(8, 3).attribute, attribute(15, 1));
}

TEST_F(EndScreen, ResultsSummaryOfOnePlayerWithoutQuestionsShowsNoPercentage) {
    // With 0 of 0 the count line still appears, but the percentage row below it stays empty.
    play(GameMode::Automatic, {{"Ann", 0, 0, 0}});
    EXPECT_EQ(row(8), rowOf({{1, Frame}, {3, "Ann, you had  0 right out of  0 questions."}, {80, Frame}}));
    EXPECT_EQ(row(9), rowOf({{1, Frame}, {80, Frame}}));
    EXPECT_EQ(row(12), rowOf({{1, Frame}, {80, Frame}}));
}

}  // namespace
}  // namespace quiz
