/*
 * Runs askQuestion on a headless console and checks the text, colours, scores and sounds it
 * leaves. In onIdle, called while a key is awaited, a test reads the screen and presses the next
 * keys; onPresent receives screens as they are presented, which is how animation steps are caught.
 * Both callbacks must be set before askQuestion, because that call runs the question through to
 * its closing prompt. The fixture holds one ready question for one player, and tests with several
 * runs build a fresh machine and Quiz from its state. Screen rows and columns count from 1, substr
 * offsets from 0.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/keys.hpp"
#include "quiz/play/game_play.hpp"
#include "testing/quiz_play.hpp"

namespace quiz {
namespace {

using console::HeadlessMachine;
using console::KeyPress;
using testing::attribute;
using testing::rowOf;

const KeyPress Up = console::extendedKey(console::ScanCode::Up);
const KeyPress Down = console::extendedKey(console::ScanCode::Down);
const KeyPress Right = console::extendedKey(console::ScanCode::Right);
const KeyPress Enter = console::characterKey('\r');
// The cast keeps a char above 127 from turning negative where plain char is signed.
KeyPress key(char c) { return console::characterKey(static_cast<unsigned char>(c)); }

class QuestionScreen : public ::testing::Test {
protected:
    // Declaration order matters: quiz is built on m.console and game refers into quiz, so m must
    // be constructed first and destroyed last.
    HeadlessMachine m{std::filesystem::temp_directory_path()};
    Quiz quiz{m.console, GameState{}};
    GameState& game = quiz.game;
    std::optional<console::ScreenModel> firstWait;  // the screen when the answer is first awaited
    std::optional<console::ScreenModel> closing;    // the screen at "Press any key to continue."

    void SetUp() override {
        game.gameMode = GameMode::Manual;
        game.playerCount = 1;
        game.playerName[0] = "Ann";
        game.currentPlayerName = "Ann";
        // Category 3 is shown as "Geography, etc." and level 3 as difficulty 300; a right answer
        // then earns 300 points. Tests that expect other texts or points change these two first.
        game.currentCategory = 3;
        game.currentLevel = 3;
        game.questionCount = 1;
        game.currentQuestion = testing::questionRecord("Where did Paul find the Bereans?", "a", "Acts 17:11");
    }

    // Answers with `keys` and takes the closing key, keeping the two screens worth a look.
    void answer(const std::vector<KeyPress>& keys) {
        // The idle callback can run again after the keys have gone in, so this flag makes sure
        // they are pressed once, at the first wait.
        bool typed = false;
        m.backend.onIdle = [&] {
            // The closing prompt is tested first since it needs its own reply: the screen is kept
            // before the space is typed, because that key lets askQuestion finish.
            if (testing::atClosingPrompt(m)) {
                closing = m.screen();
                m.backend.type(" ");
            } else if (!typed) {
                firstWait = m.screen();
                for (const KeyPress& k : keys) m.backend.press(k);
                typed = true;
            }
        };
        askQuestion(quiz);
        // An empty closing means the prompt was not reached, and the tests read it through the
        // optional. A fatal assertion returns from the enclosing function, so answer has to return
        // void.
        ASSERT_TRUE(closing) << "the question ended without its closing prompt";
    }
};

// Checks the screen at the first wait, before a key has changed it, then the last row again at the
// closing prompt. rowOf places each text at its 1-based column, so comparing whole rows also
// proves that nothing else stands in them.
TEST_F(QuestionScreen, ManualQuestionIsLaidOutInItsOrderAndColours) {
    answer({key('a')});
    const console::ScreenModel& s = *firstWait;
    auto text = [&](int row) { return console::rowText(s, row); };
    auto attr = [&](int row, int column) { return s.at(row, column).attribute; };
    EXPECT_EQ(text(2), rowOf({{1, "\xDB"},
                              {5, "Player:  Ann"},
                              {30, "category:"},
                              {41, "Geography, etc."},
                              {60, "difficulty:  300 "},
                              {80, "\xDB"}}));
    EXPECT_EQ(attr(2, 5), attribute(7, 1));
    EXPECT_EQ(attr(2, 60), attribute(7, 1));
    // One frame character at each side and 78 between them fill the 80 columns.
    EXPECT_EQ(text(3), "\xDB" + std::string(78, '\xDC') + "\xDB");
    EXPECT_EQ(attr(3, 40), attribute(4, 1));
    EXPECT_EQ(text(6), rowOf({{1, "\xDB"}, {15, "Where did Paul find the Bereans?"}, {80, "\xDB"}}));
    EXPECT_EQ(attr(6, 15), attribute(15, 1));
    for (int choice = 1; choice <= 4; ++choice) {
        // Choices stand on every second row: a on 10, b on 12, c on 14 and d on 16.
        const int row = 8 + 2 * choice;
        const std::string label = std::string(1, static_cast<char>('a' + choice - 1)) + ")";
        const std::string choiceText = std::string("Choice ") + static_cast<char>('a' + choice - 1);
        EXPECT_EQ(text(row), rowOf({{1, "\xDB"}, {22, label}, {25, choiceText}, {80, "\xDB"}})) << "row " << row;
        EXPECT_EQ(attr(row, 22), attribute(14, 1)) << "label of choice " << choice;
        // The bar starts on choice a and covers the whole field.
        const std::uint8_t textAttr = choice == 1 ? attribute(0, 7) : attribute(15, 1);
        EXPECT_EQ(attr(row, 25), textAttr) << "choice " << choice;
        // The choice field is 30 columns wide, 25 to 54. "Choice a" fills only eight of them, so
        // checking column 54 proves that the bar colours the blanks too, and column 55 that it
        // stops there.
        EXPECT_EQ(attr(row, 54), textAttr) << "choice " << choice;
        EXPECT_EQ(attr(row, 55), attribute(4, 1)) << "past the field, choice " << choice;
    }
    EXPECT_EQ(text(20),
              rowOf({{1, "\xDB"}, {12, "Type letter or use up and down arrows (2,8) and <enter>."}, {80, "\xDB"}}));
    EXPECT_EQ(attr(20, 12), attribute(7, 1));
    // Offset 34 is column 35, and the hint is 10 characters long.
    EXPECT_EQ(console::rowText(s, 24).substr(34, 10), "Esc:  Quit");

    // The closing prompt covers the Esc hint, on the reference's screen.
    EXPECT_EQ(console::rowText(*closing, 24), rowOf({{1, "\xDB"}, {27, "Press any key to continue."}, {80, "\xDB"}}));
    EXPECT_EQ(closing->at(24, 27).attribute, attribute(7, 1));
}

// Level 1 replaces the fixture's level 3, so the right answer brings 100 points. The whole of row
// 2 is compared, so a difficulty text left after the category would fail the test.
TEST_F(QuestionScreen, AutomaticQuestionShowsNoDifficultyAndARightAnswerIsWorthAHundred) {
    game.gameMode = GameMode::Automatic;
    game.currentLevel = 1;
    game.currentCategory = 5;
    answer({key('a')});
    EXPECT_EQ(console::rowText(*firstWait, 2),
              rowOf({{1, "\xDB"}, {5, "Player:  Ann"}, {30, "category:"}, {41, "New Testament"}, {80, "\xDB"}}));
    EXPECT_EQ(console::rowText(*firstWait, 3), "\xDB" + std::string(78, '\xDC') + "\xDB");
    EXPECT_EQ(game.points[0], 100);
}

// Each case has its own machine and starts from the fixture's state, so bar position and counters
// do not carry over. The bar begins on a: Down, Down, Enter gives c, while Down, Down, B gives B
// because a letter answers directly.
TEST_F(QuestionScreen, LettersEnterAndArrowsChooseTheAnswer) {
    struct Case {
        std::string name;
        std::vector<KeyPress> keys;
        // Holds the key as the message prints it, so a typed D is expected as "D", while a choice
        // taken from the bar with Enter is expected in lower case.
        std::string chosen;
    };
    // The record's answer is a: "a" means judged right, anything else shows "<key> is incorrect.".
    const Case cases[] = {
        {"a", {key('a')}, "a"},
        {"capital A is right", {key('A')}, "a"},
        {"capital D keeps its case", {key('D')}, "D"},
        {"a typed letter beats the bar", {Down, Down, key('B')}, "B"},
        {"Enter takes the bar's choice", {Down, Down, Enter}, "c"},
        {"Up from a goes to d", {Up, Enter}, "d"},
        {"Down from d goes to a", {Up, Down, Enter}, "a"},
        {"capital H is Up", {key('H'), Enter}, "d"},
        {"capital P is Down", {key('P'), Enter}, "b"},
        {"digits, small h and p and other keys do nothing",
         {key('2'), key('8'), key('h'), key('p'), key('e'), Right, key('\x1b'), Enter},
         "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessMachine machine{std::filesystem::temp_directory_path()};
        Quiz q{machine.console, game};
        bool typed = false;
        machine.backend.onIdle = [&] {
            if (!typed) {
                for (const KeyPress& k : c.keys) machine.backend.press(k);
                typed = true;
            } else {
                // The second idle must already be the closing prompt. If the keys did not answer
                // the question, the test fails here and prints the screen it was stuck on.
                ASSERT_TRUE(testing::atClosingPrompt(machine)) << "keys ran out on:\n" << machine.screenText();
                if (c.chosen == "a") {
                    EXPECT_EQ(machine.text(20, 37, 43), " RIGHT ");
                } else {
                    // " is incorrect." has 14 characters, so with a one-letter key the message
                    // fills columns 33 to 47.
                    EXPECT_EQ(machine.text(21, 33, 33 + 14 + static_cast<int>(c.chosen.size()) - 1),
                              c.chosen + " is incorrect.");
                }
                machine.backend.type(" ");
            }
        };
        askQuestion(q);
        // Only a right answer counts and earns the 300 points of level 3, but the question is
        // counted as asked either way.
        EXPECT_EQ(q.game.rightAnswers[0], c.chosen == "a" ? 1 : 0);
        EXPECT_EQ(q.game.points[0], c.chosen == "a" ? 300 : 0);
        EXPECT_EQ(q.game.questionsAsked[0], 1);
    }
}

// One key is pressed per idle, so the bar is read after each single move. From a, the keys Down,
// Down, Up, Up, Up give rows 1, 2, 3, 2, 1 and, wrapping, 4; then c answers.
TEST_F(QuestionScreen, TheBarFollowsTheArrowsAndLeavesNoTrace) {
    std::vector<int> barRows;
    std::vector<KeyPress> keys = {Down, Down, Up, Up, Up, key('c')};
    std::size_t next = 0;
    m.backend.onIdle = [&] {
        if (testing::atClosingPrompt(m)) {
            m.backend.type(" ");
            return;
        }
        // Stays 0 if no choice carries the bar, which the expected list would show as a mismatch.
        // With two bars the later choice would be recorded.
        int bar = 0;
        for (int choice = 1; choice <= 4; ++choice) {
            const int row = 8 + 2 * choice;
            const std::uint8_t want = m.attr(row, 25);
            if (want == attribute(0, 7))
                bar = choice;
            else
                EXPECT_EQ(want, attribute(15, 1)) << "choice " << choice << " after " << next << " keys";
            // Compares all 30 columns with the first one, so a bar drawn or erased only in part is
            // caught.
            for (int column = 25; column <= 54; ++column) ASSERT_EQ(m.attr(row, column), want) << "row " << row;
        }
        barRows.push_back(bar);
        // Six keys serve six waits. A further wait before the closing prompt would make at() throw
        // instead of reading past the end.
        m.backend.press(keys.at(next++));
    };
    askQuestion(quiz);
    EXPECT_EQ(barRows, (std::vector<int>{1, 2, 3, 2, 1, 4}));
    // Afterwards no bar: the correct choice a blinks, the others are plain.
    EXPECT_EQ(m.attr(10, 25), attribute(31, 1));
    // Row 14 is the wrong choice c and row 16 is where the bar last stood; both must be back in
    // the plain colour.
    for (int row : {12, 14, 16}) EXPECT_EQ(m.attr(row, 40), attribute(15, 1)) << "row " << row;
}

// Follows one cell, the first face at row 20, column 14, through the presented screens. Character
// 2 is the face, so screens without it are skipped.
TEST_F(QuestionScreen, ARightAnswerGrowsSixPassesOfFacesTowardsTheWord) {
    std::vector<int> passColours;
    m.backend.onPresent = [&](const console::ScreenModel& s) {
        if (s.at(20, 14).character != 2) return;
        // The low four bits are the foreground colour; the mask drops background and blink. Only
        // changes are recorded, so a colour presented many times counts once.
        const int colour = s.at(20, 14).attribute & 15;
        if (passColours.empty() || passColours.back() != colour) passColours.push_back(colour);
    };
    answer({key('a')});
    EXPECT_EQ(passColours, (std::vector<int>{9, 10, 11, 12, 13, 14}))
        << "each pass recolours the faces, one step at a time";

    const console::ScreenModel& s = *closing;
    const std::string row20 = console::rowText(s, 20);
    // The 63 characters are columns 10 to 72: 4 blanks, 23 faces, the 7 of " RIGHT ", 23 faces and
    // 6 blanks. The faces therefore fill 14 to 36 and 44 to 66, whose ends are checked next.
    EXPECT_EQ(row20.substr(9, 63), "    " + std::string(23, '\x02') + " RIGHT " + std::string(23, '\x02') + "      ");
    for (int column : {14, 36, 44, 66}) EXPECT_EQ(s.at(20, column).attribute, attribute(14, 1)) << column;
    EXPECT_EQ(s.at(20, 37).attribute, attribute(14, 1));
    EXPECT_EQ(s.at(20, 43).attribute, attribute(14, 1));
    // The correct choice blinks in bright white.
    EXPECT_EQ(s.at(10, 25).attribute, attribute(31, 1));
    EXPECT_EQ(s.at(10, 54).attribute, attribute(31, 1));
    EXPECT_EQ(s.at(12, 25).attribute, attribute(15, 1));
    // Row 21 carries the "is incorrect." message after a wrong answer and must stay empty here.
    EXPECT_EQ(console::rowText(s, 21), rowOf({{1, "\xDB"}, {80, "\xDB"}}));
    EXPECT_EQ(console::rowText(s, 23).substr(25, 27), "BIBLE REFERENCE: Acts 17:11");
    EXPECT_TRUE(m.sound.plays.empty()) << "sound is off";
}

TEST_F(QuestionScreen, AWrongAnswerSlidesTwoSorrysIntoOneAndNamesTheKey) {
    // With c right and b typed, the blinking choice and the chosen one are different rows.
    game.currentQuestion.answer = "c";
    std::optional<console::ScreenModel> firstSorry;
    m.backend.onPresent = [&](const console::ScreenModel& s) {
        // Keeps only the first screen with the word, since later ones show it already moved.
        if (!firstSorry && console::rowText(s, 20).find("SORRY") != std::string::npos) firstSorry = s;
    };
    answer({key('b')});
    ASSERT_TRUE(firstSorry);
    // The words start at columns 11 and 66. Both end at column 38, where the closing screen shows
    // a single SORRY with blanks on either side.
    EXPECT_EQ(console::rowText(*firstSorry, 20).substr(9, 63), " SORRY" + std::string(50, ' ') + "SORRY  ")
        << "the first step, before the words move";

    const console::ScreenModel& s = *closing;
    EXPECT_EQ(console::rowText(s, 20).substr(9, 63), std::string(28, ' ') + "SORRY" + std::string(30, ' '));
    for (int column = 38; column <= 42; ++column) EXPECT_EQ(s.at(20, column).attribute, attribute(4, 0)) << column;
    // Columns 37 and 43 border the final word and 11 and 71 lie near the starting places, so these
    // show that the words left no colour behind.
    for (int column : {11, 37, 43, 71}) EXPECT_EQ(s.at(20, column).attribute, attribute(7, 1)) << column;
    EXPECT_EQ(console::rowText(s, 21), rowOf({{1, "\xDB"}, {33, "b is incorrect."}, {80, "\xDB"}}));
    EXPECT_EQ(s.at(21, 33).attribute, attribute(4, 0));
    EXPECT_EQ(s.at(21, 47).attribute, attribute(4, 0));
    EXPECT_EQ(s.at(14, 25).attribute, attribute(31, 1)) << "choice c, the right one, blinks";
    EXPECT_EQ(s.at(12, 25).attribute, attribute(15, 1)) << "the chosen one is plain";
    EXPECT_EQ(game.points[0], 0);
}

// What row 20 shows, state after state, while a question is answered with `typed`, and with Esc
// 100 ms after the answer when `esc` is set (the quit box is then declined).
struct AnimationRun {
    std::vector<std::string> rowTwenty;            // each cell's character and attribute
    std::optional<console::ScreenModel> underBox;  // the screen while the quit box waits
    std::optional<console::ScreenModel> closing;
};

// Builds its own machine and player, so two runs differ only in the arguments and their row 20
// histories can be compared state by state.
AnimationRun runAnimation(char typed, const std::string& answer, bool esc) {
    HeadlessMachine m{std::filesystem::temp_directory_path()};
    Quiz quiz{m.console, GameState{}};
    GameState& game = quiz.game;
    game.gameMode = GameMode::Automatic;
    game.playerCount = 1;
    game.playerName[0] = "Ann";
    game.currentPlayerName = "Ann";
    game.currentCategory = 1;
    game.questionCount = 1;
    game.currentQuestion = testing::questionRecord("Who wrote Romans?", answer, "Rom 1:1");
    m.console.defineKey(EscTrap, 0, console::ScanCode::Esc);
    // The binding is held until the function returns, as the handler must be in place for the
    // whole question. It captures quiz by reference, so quiz has to outlive it.
    const console::TrapBinding binding = m.console.onKey(EscTrap, [&quiz] { confirmQuit(quiz); });
    m.console.keyOn(EscTrap);

    AnimationRun run;
    m.backend.onPresent = [&](const console::ScreenModel& s) {
        // Characters and colours: the faces' passes differ only in colour.
        std::string row;
        for (int column = 1; column <= 80; ++column) {
            row += static_cast<char>(s.at(20, column).character);
            row += static_cast<char>(s.at(20, column).attribute);
        }
        // Consecutive equal rows are stored once, so redraws elsewhere on the screen, such as the
        // quit box, add no state.
        if (run.rowTwenty.empty() || run.rowTwenty.back() != row) run.rowTwenty.push_back(row);
    };
    bool answered = false;
    m.backend.onIdle = [&] {
        if (testing::atClosingPrompt(m)) {
            run.closing = m.screen();
            m.backend.type(" ");
        } else if (m.text(8, 7, 20) == "QUIT (y or n)?") {
            run.underBox = m.screen();
            m.backend.type("n");
        } else if (!answered) {
            m.backend.press(key(typed));
            // The Esc is set for 100 ms after the answer, so it falls within the animation and not
            // at the first wait.
            if (esc) m.backend.pressAll({key('\x1b')}, m.backend.nowMs() + 100);
            answered = true;
        }
    };
    askQuestion(quiz);
    return run;
}

// Esc during an answer's animation: the quit box opens within one pass of it and, declined, lets
// the animation go on from where it was.
TEST(AnimationQuit, TheBoxOpensWithinAPassAndTheAnimationGoesOnWhereItWas) {
    struct Case {
        const char* what;
        char typed;
    };
    const Case cases[] = {{"RIGHT", 'a'}, {"SORRY", 'b'}};
    for (const Case& c : cases) {
        const AnimationRun plain = runAnimation(c.typed, "a", false);
        const AnimationRun quit = runAnimation(c.typed, "a", true);
        ASSERT_TRUE(quit.underBox && quit.closing) << c.what;
        // A restarted animation would add states and a skipped step would drop one; equal lists
        // rule out both.
        EXPECT_EQ(quit.rowTwenty, plain.rowTwenty) << c.what << ": every state once, in order";
        EXPECT_EQ(console::rowText(*quit.closing, 20), console::rowText(*plain.closing, 20)) << c.what;
    }
    // The faces' first pass is complete and the second has not begun.
    const AnimationRun right = runAnimation('a', "a", true);
    // These are the outer and inner ends of both blocks of faces. Colour 9 at all four means the
    // first pass has reached them; the second would bring 10.
    for (int column : {14, 36, 44, 66}) {
        EXPECT_EQ(right.underBox->at(20, column).character, 2) << "column " << column;
        EXPECT_EQ(right.underBox->at(20, column).attribute & 15, 9) << "column " << column;
    }
    // The two words have not met.
    const AnimationRun wrong = runAnimation('b', "a", true);
    const std::string row = console::rowText(*wrong.underBox, 20);
    // The second search starts five characters on, just past the first SORRY, so it succeeds only
    // while two separate words are there.
    EXPECT_NE(row.find("SORRY", row.find("SORRY") + 5), std::string::npos) << row;
}

TEST_F(QuestionScreen, SoundOnPlaysATuneAfterARightAnswerAndTheFallingRunAfterAWrongOne) {
    game.soundOn = true;
    answer({key('a')});
    EXPECT_EQ(m.sound.plays.size(), 1u) << "one tune";

    HeadlessMachine wrong{std::filesystem::temp_directory_path()};
    Quiz q{wrong.console, game};
    // Both keys are queued before the question starts: b answers, and the space is left for the
    // closing prompt.
    wrong.backend.type("b ");
    askQuestion(q);
    ASSERT_EQ(wrong.sound.plays.size(), 5u) << "five octaves of the run";
    for (const auto& part : wrong.sound.plays) EXPECT_EQ(part.size(), 12u) << "twelve semitones each";
}

// All four columns fit (80 - length) / 2 rounded down. "BIBLE REFERENCE: Acts 17:11" has 27
// characters, giving 26; the empty reference leaves 16, giving 32, where an untrimmed blank would
// have given 31.
TEST_F(QuestionScreen, TheReferenceLineIsCentredWithoutItsTrailingBlanks) {
    struct Case {
        std::string reference;
        std::string line;
        int column;
    };
    const Case cases[] = {
        {"Acts 17:11", "BIBLE REFERENCE: Acts 17:11", 26},
        {"1 Chron 29:11", "BIBLE REFERENCE: 1 Chron 29:11", 25},  // the whole 13-character field
        {"", "BIBLE REFERENCE:", 32},
        {" Ps 23:1", "BIBLE REFERENCE:  Ps 23:1", 27},  // a leading blank stays
    };
    for (const Case& c : cases) {
        HeadlessMachine machine{std::filesystem::temp_directory_path()};
        GameState g = game;
        g.currentQuestion = testing::questionRecord("Q", "a", c.reference);
        Quiz q{machine.console, g};
        machine.backend.type("b ");
        askQuestion(q);
        const std::string row = machine.text(23, 1, 80);
        EXPECT_EQ(row, rowOf({{1, "\xDB"}, {c.column, c.line}, {80, "\xDB"}})) << "reference '" << c.reference << "'";
        EXPECT_EQ(machine.attr(23, c.column), attribute(7, 1));
    }
}

}  // namespace
}  // namespace quiz
