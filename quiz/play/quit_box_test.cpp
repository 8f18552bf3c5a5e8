#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "console/keys.hpp"
#include "console/screen_model.hpp"
#include "testing/quiz_fixture.hpp"
#include "testing/quiz_play.hpp"

namespace quiz {
namespace {

using console::HeadlessMachine;
using testing::attribute;
using testing::framedRow;
using testing::playToEnd;
using testing::QuizDirectory;

void expectQuitBox(const HeadlessMachine& m) {
    const std::string bar(16, '\xCD');
    EXPECT_EQ(m.text(6, 5, 22), "\xC9" + bar + "\xBB");
    EXPECT_EQ(m.text(7, 5, 22), "\xBA" + std::string(16, ' ') + "\xBA");
    EXPECT_EQ(m.text(8, 5, 22), "\xBA QUIT (y or n)? \xBA");
    EXPECT_EQ(m.text(9, 5, 22), "\xBA" + std::string(16, ' ') + "\xBA");
    EXPECT_EQ(m.text(10, 5, 22), "\xC8" + bar + "\xBC");
    for (int row = 6; row <= 10; ++row) {
        for (int column = 5; column <= 22; ++column) {
            ASSERT_EQ(m.attr(row, column), attribute(14, 4)) << "row " << row << " column " << column;
        }
    }
}

// A scripted walk through the game: each stage runs when the program waits for a key, checks what
// it sees and types what comes next.
struct Walk {
    HeadlessMachine& m;
    std::vector<std::function<void()>> stages;
    std::size_t next = 0;
    void respond() {
        if (next >= stages.size()) {
            ADD_FAILURE() << "nothing more to do on:\n" << m.screenText();
            return;
        }
        stages[next++]();
    }
};

TEST(QuitBox, DeclinedOnEveryScreenItPutsBackWhatItCovered) {
    QuizDirectory dir("quit-declined");
    HeadlessMachine m{dir.path()};
    m.backend.type("x");
    console::ScreenModel before;
    auto openBox = [&] {
        before = m.screen();
        m.backend.type("\x1b");
    };
    auto declineWith = [&](const std::string& key) {
        return [&m, key] {
            expectQuitBox(m);
            m.backend.type(key);
        };
    };
    auto expectAsBefore = [&] {
        testing::expectRestoredUnderBox(before, m, 1);
        testing::expectUnchangedOutsideBox(before, m);
    };
    Walk walk{m, {}};
    walk.stages = {
        // The menu.
        openBox,
        declineWith("n"),
        [&] {
            expectAsBefore();
            EXPECT_EQ(m.text(8, 8, 20), "the category ") << "the menu's own text came back";
            EXPECT_EQ(m.attr(8, 8), attribute(15, 1));
            m.backend.type("1");
        },
        // The number of players; Esc itself declines.
        openBox,
        declineWith("\x1b"),
        [&] {
            expectAsBefore();
            m.backend.type("2");
        },
        // A name entry: Esc is acted on once the entry has ended, and is not part of the name.
        [&] { m.backend.type("Ann\x1b"); },
        [&] {
            before = m.screen();
            m.backend.type("\r");
        },
        declineWith("N"),
        [&] {
            testing::expectRestoredUnderBox(before, m, 1);
            EXPECT_EQ(m.text(12, 4, 39), "Player two - enter your first name? ") << "the entries go on";
            m.backend.typeLine("Bob");
        },
        // The waiting board, with the box of cell 1 under the quit box.
        [&] {
            ASSERT_TRUE(testing::onBoard(m));
            EXPECT_EQ(m.text(3, 15, 25), "Player: Ann");
            openBox();
        },
        declineWith("n"),
        [&] {
            expectAsBefore();
            EXPECT_EQ(m.attr(8, 14), attribute(4, 1)) << "the red box of cell 1";
            EXPECT_EQ(m.attr(8, 13), attribute(4, 1)) << "a blank cleared in the frame's red";
            openBox();
        },
        // The board's traps stay on under the quit box: an arrow moves the box and does not close it.
        [&] {
            expectQuitBox(m);
            m.backend.press(console::extendedKey(console::ScanCode::Right));
        },
        declineWith("n"),
        [&] {
            ASSERT_TRUE(testing::onBoard(m));
            EXPECT_EQ(testing::boxCell(m), 2);
            EXPECT_EQ(m.text(8, 14, 18), "\xDA\xC4\xC4\xC4\xBF") << "cell 1 has its plain frame again";
            m.backend.type("\r");
        },
        // The question screen, with the bar moved to b before Esc.
        [&] {
            ASSERT_TRUE(testing::onQuestionScreen(m));
            m.backend.press(console::extendedKey(console::ScanCode::Down));
        },
        openBox,
        declineWith("\r"),
        [&] {
            expectAsBefore();
            EXPECT_EQ(m.text(6, 15, 22), "Question") << "the first eight characters of the question";
            EXPECT_EQ(m.attr(6, 15), attribute(15, 1));
            EXPECT_EQ(m.text(10, 22, 22), "a");
            EXPECT_EQ(m.attr(10, 22), attribute(14, 1)) << "the label in its own colour";
            EXPECT_EQ(m.attr(12, 25), attribute(0, 7)) << "the bar is still on b";
            m.backend.type("\r");
        },
        [&] {
            ASSERT_TRUE(testing::atClosingPrompt(m));
            const auto [category, record] = testing::shownQuestion(m);
            if (testing::fixtureAnswer(record) == 'b')
                EXPECT_EQ(m.text(20, 37, 43), " RIGHT ");
            else
                EXPECT_EQ(m.text(21, 33, 47), "b is incorrect.");
            m.backend.type(" ");
        },
        // Bob's board; now quit.
        [&] {
            ASSERT_TRUE(testing::onBoard(m));
            EXPECT_EQ(m.text(3, 15, 25), "Player: Bob");
            m.backend.type("\x1b");
        },
        [&] {
            expectQuitBox(m);
            m.backend.type("y");
        },
        [&] {
            ASSERT_TRUE(testing::atEndScreen(m));
            EXPECT_EQ(m.text(2, 35, 44), "SCOREBOARD");
            EXPECT_EQ(m.text(6, 3, 5), "Ann");
            EXPECT_EQ(m.text(8, 3, 5), "Bob");
            m.backend.type(" ");
        },
    };
    m.backend.onIdle = [&] { walk.respond(); };
    ASSERT_TRUE(playToEnd(m));
    EXPECT_EQ(walk.next, walk.stages.size());
}

TEST(QuitBox, RestoredCellsTakeTheSchemesBackground) {
    // The missing-files screen is white on black, unlike the blue of the colour scheme.
    QuizDirectory dir("quit-colours");
    std::filesystem::remove(dir.path() / "cat3.dat");
    HeadlessMachine m{dir.path()};
    m.backend.type("x");
    console::ScreenModel before;
    Walk walk{m, {}};
    walk.stages = {
        [&] {
            EXPECT_EQ(m.attr(6, 5), attribute(7, 0));
            before = m.screen();
            m.backend.type("\x1b");
        },
        [&] {
            expectQuitBox(m);
            m.backend.type("n");
        },
        [&] {
            testing::expectRestoredUnderBox(before, m, 1);
            testing::expectUnchangedOutsideBox(before, m);
            EXPECT_EQ(m.attr(6, 5), attribute(7, 1));
            m.backend.type(" ");
        },
    };
    m.backend.onIdle = [&] { walk.respond(); };
    ASSERT_TRUE(playToEnd(m, console::ExitStatus::Failure)) << "the missing files end the program";
    EXPECT_EQ(walk.next, walk.stages.size());
}

struct ConfirmCase {
    std::string name;
    std::string keysBefore;  // from the title's wait to the screen where Esc is pressed
    bool answerFirst;        // Esc on the question screen rather than before it
    std::string quitKey;
    std::vector<std::pair<int, std::string>> endRows;  // row numbers and their texts
};

void PrintTo(const ConfirmCase& c, std::ostream* os) { *os << c.name; }

class QuitConfirmed : public ::testing::TestWithParam<ConfirmCase> {};

TEST_P(QuitConfirmed, ShowsTheEndScreenOfTheChosenModeAndEscThereIsAnOrdinaryKey) {
    const ConfirmCase& c = GetParam();
    QuizDirectory dir("quit-confirmed");
    HeadlessMachine m{dir.path()};
    m.backend.type("x");
    m.backend.type(c.keysBefore);
    std::optional<console::ScreenModel> end;
    bool boxSeen = false;
    m.backend.onIdle = [&] {
        if (testing::quitBoxOpen(m)) {
            boxSeen = true;
            m.backend.type(c.quitKey);
        } else if (testing::atEndScreen(m)) {
            ASSERT_FALSE(end) << "the end screen came twice";
            end = m.screen();
            // The Esc trap is off for good, so Esc ends the program; after a quit over the board,
            // Enter must too: the board's traps are off on the end screen.
            m.backend.type(c.name == std::string("Board") ? "\r" : "\x1b");
        } else if (!boxSeen && (!c.answerFirst || testing::onQuestionScreen(m))) {
            m.backend.type("\x1b");
        } else if (testing::onBoard(m)) {
            m.backend.type("\r");
        } else {
            ADD_FAILURE() << "unexpected screen:\n" << m.screenText();
        }
    };
    ASSERT_TRUE(playToEnd(m));
    ASSERT_TRUE(end);
    for (const auto& [row, text] : c.endRows) EXPECT_EQ(console::rowText(*end, row), text) << "row " << row;
}

const std::string OnePlayerBottom = "\xDB\xC0" + std::string(15, '\xC4') + "\xC1" + std::string(5, '\xC4') + "\xC1" +
                                    std::string(8, '\xC4') + "\xC1" + std::string(45, '\xC4') + "\xD9\xDB";

std::string emptyDataRow(const std::string& name, const std::string& answered) {
    std::string row = framedRow({{2, "\xB3"}, {18, "\xB3"}, {24, "\xB3"}, {33, "\xB3"}, {79, "\xB3"}});
    row.replace(2, name.size(), name);
    row.replace(24, 3, " 0 ");
    row.replace(46, answered.size(), answered);
    return row;
}

INSTANTIATE_TEST_SUITE_P(
    Screens, QuitConfirmed,
    ::testing::Values(
        // Before any mode: one nameless player with nothing done.
        ConfirmCase{
            "Menu", "", false, "y", {{6, emptyDataRow("", " 0  out of  0 ")}, {7, OnePlayerBottom}, {15, framedRow()}}},
        ConfirmCase{
            "NumberOfPlayers", "1", false, "Y", {{6, emptyDataRow("", " 0  out of  0 ")}, {7, OnePlayerBottom}}},
        // The quit comes as the second entry ends, once its name is kept.
        ConfirmCase{"NamePromptOfAnAutomaticGame",
                    "22Ann\rBob\x1b\r",
                    false,
                    "y",
                    {{8, framedRow({{3, "Ann, you had  0 right out of  0 questions."}})},
                     {9, framedRow()},
                     {12, framedRow({{3, "Bob, you had 0 right out of  0 questions."}})}}},
        ConfirmCase{"Board",
                    "12Ann\rBob\r",
                    false,
                    "y",
                    {{6, emptyDataRow("Ann", " 0  out of  0 ")}, {8, emptyDataRow("Bob", " 0  out of  0 ")}}},
        ConfirmCase{"QuestionScreen",
                    "11Ann\r",
                    true,
                    "Y",
                    {{6, emptyDataRow("Ann", " 0  out of  0 ")}, {7, OnePlayerBottom}, {8, framedRow()}}}),
    [](const auto& testInfo) { return testInfo.param.name; });

}  // namespace
}  // namespace quiz
