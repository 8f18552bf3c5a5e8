/*
 * Checks the title, the menu, start-up with damaged files, question drawing and the error handler
 * on a headless console, by its screen cells, beeps, clock, files and exit status. Tests of
 * start-up queue keys and call runQuiz; when the keys run out, ScriptExhausted leaves the awaited
 * screen standing to be inspected, and when a last key is supplied the program ends with a status.
 * The other tests build a Quiz over the machine and call one routine directly, so they must first
 * set up the state it reads.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "console/headless/headless.hpp"
#include "quiz/bank/category_files.hpp"
#include "quiz/bank/drawing.hpp"
#include "quiz/play/game_play.hpp"
#include "quiz/shell/error_handler.hpp"
#include "quiz/shell/startup.hpp"
#include "quiz/shell/title.hpp"
#include "testing/error_of.hpp"
#include "testing/quiz_fixture.hpp"

namespace quiz {
namespace {

using testing::QuizDirectory;

// Runs the quiz until it waits for a key the script does not have, and leaves the screen there.
void runUntilKeysRunOut(console::HeadlessMachine& m) { EXPECT_THROW(runQuiz(m.console), console::ScriptExhausted); }

TEST(Title, TheAnimationEndsWithTheFramedLogoAndTheVersionBox) {
    console::HeadlessMachine m{std::filesystem::temp_directory_path()};
    Quiz quiz{m.console, GameState{}};
    // No key is queued, so the wait at the end of the title has to run out by itself; a wait that
    // insisted on a key would throw here.
    showTitle(quiz);
    for (int row : {1, 2, 13, 14, 23, 24, 25}) {
        EXPECT_EQ(m.row(row), std::string(80, ' ')) << "row " << row;
        EXPECT_EQ(m.attr(row, 40) & 0xF0, 0x00) << "black, row " << row;
    }
    EXPECT_EQ(m.text(3, 15, 64), std::string(50, '\xDB'));
    // The high hex digit is the background and the low one the foreground, so 0x04 is red on black
    // and 0x1F bright white on blue.
    EXPECT_EQ(m.attr(3, 15), 0x04) << "the frame is red on black";
    for (int row = 4; row <= 10; ++row) {
        EXPECT_EQ(m.text(row, 17, 62), std::string(LogoPicture[row - 4])) << "row " << row;
        EXPECT_EQ(m.text(row, 15, 16), "\xDB\xDB");
        EXPECT_EQ(m.text(row, 65, 66), "\xB1\xB1") << "shadow";
        EXPECT_EQ(m.attr(row, 65), 0x10) << "black on blue";
    }
    EXPECT_EQ(m.attr(5, 20), 0x1F) << "logo in bright white on blue";
    EXPECT_EQ(m.text(11, 15, 64), std::string(50, '\xDB'));
    // The shadow lies two columns right of the frame and one row below it: the frame spans columns
    // 15 to 64, so the shadow shows in 65 and 66 at the side and in 17 to 66 here.
    EXPECT_EQ(m.text(12, 17, 66), std::string(50, '\xB1'));
    EXPECT_EQ(m.text(15, 14, 66), "\xC9" + std::string(51, '\xCD') + "\xBB");
    EXPECT_EQ(m.text(16, 14, 66), "\xBA" + std::string(16, ' ') + "Version 4.0" + std::string(24, ' ') + "\xBA");
    for (int row = 17; row <= 21; ++row) {
        EXPECT_EQ(m.text(row, 14, 14), "\xBA");
        EXPECT_EQ(m.text(row, 66, 66), "\xBA");
    }
    EXPECT_EQ(m.text(22, 14, 66), "\xC8" + std::string(51, '\xCD') + "\xBC");
    // Paced so the movement can be seen, and short: one to two seconds with the one-second wait.
    EXPECT_GE(m.backend.nowMs(), 1000);
    EXPECT_LE(m.backend.nowMs(), 2000);
}

TEST(Title, LogoSpellsTheNameInTheThreeBlockCharactersWithinItsGrid) {
    for (const auto row : LogoPicture) {
        EXPECT_EQ(row.size(), 46u);
        // The loop variable is unsigned because the block characters are above 127; as a signed
        // char they would be negative and never equal 219, 220 or 223.
        for (unsigned char c : row) EXPECT_TRUE(c == ' ' || c == 219 || c == 220 || c == 223) << int(c);
    }
    EXPECT_EQ(LogoPicture[0], std::string(46, ' '));
}

TEST(StartUp, MenuShowsAndRefusesOtherKeys) {
    QuizDirectory dir("menu");
    console::HeadlessMachine m{dir.path()};
    m.backend.type("x");
    m.backend.type("0");
    m.backend.press(console::extendedKey(console::ScanCode::Up));
    m.backend.type("\r");
    // Alt+1, which a terminal sends as ESC 1, is not the key 1.
    m.backend.press(console::characterKey('1', console::KeyFlags::Alt));
    runUntilKeysRunOut(m);
    EXPECT_EQ(m.text(7, 8, 73), "Please select game option.  In the manual mode, the player selects");
    EXPECT_EQ(m.text(8, 8, 74), "the category and difficulty of the question. In the automatic mode,");
    EXPECT_EQ(m.text(9, 8, 34), "the computer selects these.");
    EXPECT_EQ(m.text(14, 21, 59), "\xC9" + std::string(37, '\xCD') + "\xBB");
    EXPECT_EQ(m.text(17, 21, 21), "\xBA");
    EXPECT_EQ(m.text(20, 21, 59), "\xC8" + std::string(37, '\xCD') + "\xBC");
    EXPECT_EQ(m.text(16, 31, 39), "1) Manual");
    EXPECT_EQ(m.text(17, 31, 42), "2) Automatic");
    EXPECT_EQ(m.text(18, 31, 48), "3) Print quiz(zes)");
    EXPECT_EQ(m.text(23, 31, 51), "Please type 1,2 or 3.");
    // One beep each for 0, the Up key, Enter and Alt+1. The x makes none, as it is used up by the
    // title and the "Press any key" wait before the menu.
    EXPECT_EQ(m.beeps(), 4);
    EXPECT_EQ(m.attr(7, 8), 0x1F);
    EXPECT_EQ(m.attr(14, 21), 0x1E) << "the box in yellow on blue";
    EXPECT_EQ(m.text(1, 1, 2), "\xDB\xDF");
    EXPECT_EQ(m.text(25, 79, 80), "\xDC\xDB");
    EXPECT_EQ(m.attr(25, 80), 0x14);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "corvane.set"));
    EXPECT_EQ(std::filesystem::file_size(dir.path() / "corvane.set"), 0u) << "a missing settings file is created empty";
}

TEST(StartUp, ControlKeysAndCharactersTheCodePageLacksAreRefusedAtTheMenu) {
    const console::KeyPress keys[] = {console::characterKey(1), console::characterKey(0x18), console::characterKey(0),
                                      console::foreignKey()};
    // Each key gets a fresh machine, so the single beep can only be its own. The label gives the
    // code's length and last byte because these keys have no readable character.
    for (const console::KeyPress& key : keys) {
        QuizDirectory dir("menu-control");
        console::HeadlessMachine m{dir.path()};
        m.backend.type("x");
        m.backend.press(key);
        runUntilKeysRunOut(m);
        const std::string typed = "key of " + std::to_string(key.code.size()) + " bytes ending in " +
                                  std::to_string(static_cast<unsigned char>(key.code.back()));
        EXPECT_EQ(m.text(23, 31, 51), "Please type 1,2 or 3.") << typed;
        EXPECT_EQ(m.beeps(), 1) << typed;
    }
}

TEST(StartUp, TheCommandTailChoosesColoursAndSound) {
    struct Case {
        std::string tail;
        int textAttr;
        int boxAttr;
        bool sound;
    };
    // The letters c and s count in either case, in any order and with or without a slash. "/color"
    // turns the colours off because it contains a c, and stays silent because it has no s.
    const Case cases[] = {{"", 0x1F, 0x1E, false},   {"c", 0x07, 0x07, false}, {"s", 0x1F, 0x1E, true},
                          {"/cs", 0x07, 0x07, true}, {"SC", 0x07, 0x07, true}, {"/color", 0x07, 0x07, false}};
    for (const Case& c : cases) {
        QuizDirectory dir("tail");
        char program[] = "corvane";
        std::string typed = c.tail;
        char* argv[] = {program, typed.data()};
        console::HeadlessMachine m{dir.path(), console::commandTailFromArgs(c.tail.empty() ? 1 : 2, argv)};
        // With an empty tail the argument count is 1, so the program name stands alone and the
        // second entry is not passed on as an argument.
        m.backend.type("x");
        runUntilKeysRunOut(m);
        EXPECT_EQ(m.attr(7, 8), c.textAttr) << c.tail;
        EXPECT_EQ(m.attr(14, 21), c.boxAttr) << c.tail;
        EXPECT_EQ(!m.sound.notes.empty(), c.sound) << "title tune for " << c.tail;
    }
}

TEST(StartUp, KeysTypedDuringTheTitleEndTheWaitAndUpToTenMoreAreDiscardedAtTheMenu) {
    struct Case {
        int extraKeys;
        bool reachesMenu;
    };
    // The q ends the title's wait and the "Press any key" wait, then up to ten waiting keys are
    // thrown away. With 11 extra keys one 5 is left over: the menu refuses it with a beep and
    // shows the line in row 23. With 4 or 10 nothing is left, so there is neither beep nor line,
    // although the menu itself is up.
    for (const Case c : {Case{4, false}, Case{10, false}, Case{11, true}}) {
        QuizDirectory dir("typeahead");
        console::HeadlessMachine m{dir.path()};
        std::vector<console::KeyPress> keys{console::characterKey('q')};
        for (int i = 0; i < c.extraKeys; ++i) keys.push_back(console::characterKey('5'));
        m.backend.pressAll(keys, 200);  // during the animation
        runUntilKeysRunOut(m);
        EXPECT_EQ(m.text(16, 31, 39), "1) Manual");
        EXPECT_EQ(m.text(23, 31, 51) == "Please type 1,2 or 3.", c.reachesMenu) << c.extraKeys << " keys typed ahead";
        EXPECT_EQ(m.beeps(), c.reachesMenu ? 1 : 0);
    }
}

TEST(Title, AKeyDuringTheOneSecondWaitEndsItEarlyAndStaysForTheNextWait) {
    QuizDirectory dir("title-key");
    console::HeadlessMachine m{dir.path()};
    std::int64_t waitStartMs = 0;
    m.backend.pressAll({console::characterKey('q')}, 800);  // after the animation, during the wait
    m.backend.onPresent = [&](const console::ScreenModel& s) {
        // The first frame that shows the shadow in row 12 marks the end of the animation. The
        // checks below need it to come before 800 ms, or the key would have fallen into the
        // animation instead of the wait.
        if (waitStartMs == 0 && s.at(12, 17).character == 0xB1) waitStartMs = m.backend.nowMs();
    };
    runUntilKeysRunOut(m);
    EXPECT_GT(waitStartMs, 0);
    EXPECT_LT(waitStartMs, 800);
    EXPECT_EQ(m.text(16, 31, 39), "1) Manual") << "the same key ended \"Press any key to continue.\"";
    EXPECT_LT(m.backend.nowMs(), waitStartMs + 989) << "the wait was cut short";
}

TEST(Title, MonochromeKeepsTheRedFrameAndTheBlueShadow) {
    console::HeadlessMachine m{std::filesystem::temp_directory_path()};
    Quiz quiz{m.console, GameState{}};
    // Must be set before showTitle draws. The logo and the box follow this colour set, while the
    // frame and its shadow keep their own colours.
    quiz.game.colours = MonochromeSet;
    showTitle(quiz);
    EXPECT_EQ(m.attr(3, 20), 0x04);
    EXPECT_EQ(m.attr(5, 65), 0x10);
    EXPECT_EQ(m.attr(5, 20), 0x07) << "the logo in white on black";
    EXPECT_EQ(m.attr(16, 14), 0x07) << "the box in white on black";
}

TEST(StartUp, AMissingOrWrongSizedCategoryFileShowsTheMissingFilesScreen) {
    struct Case {
        std::string name;
        long long size;
    };
    // -1 stands for a deleted file. The other two miss the required 25680 bytes by one on either
    // side, so the size has to match exactly.
    const Case cases[] = {{"absent", -1}, {"short", 25679}, {"long", 25681}};
    for (const Case& c : cases) {
        QuizDirectory dir("missing-" + c.name);
        if (c.size < 0) {
            std::filesystem::remove(dir.path() / "cat4.dat");
        } else {
            std::filesystem::resize_file(dir.path() / "cat4.dat", static_cast<std::uintmax_t>(c.size));
        }
        console::HeadlessMachine m{dir.path()};
        m.backend.type("x");
        runUntilKeysRunOut(m);
        EXPECT_EQ(m.text(1, 1, 52), "I cannot find one or more files that should be named") << c.name;
        EXPECT_EQ(m.text(2, 1, 26), "cat1.dat through cat5.dat.");
        EXPECT_EQ(m.text(11, 1, 21), "to get the A> prompt.");
        EXPECT_EQ(m.row(12), std::string(80, ' '));
        EXPECT_EQ(m.text(13, 1, 49), "Press any key to end program and check on things.");
        EXPECT_EQ(m.attr(13, 1), 0x07);
        if (c.size < 0) {
            EXPECT_EQ(std::filesystem::file_size(dir.path() / "cat4.dat"), 0u) << "left behind empty";
        }

        // A second start meets the same directory. The absent file is now an empty one, which is
        // still the wrong size, so the screen comes up again; this time a key is supplied to end
        // the program.
        console::HeadlessMachine again{dir.path()};
        again.backend.type("x");
        again.backend.type("k");
        EXPECT_EQ(console::exitStatusOf([&] { runQuiz(again.console); }), console::ExitStatus::Failure);
        EXPECT_EQ(again.row(1), std::string(80, ' ')) << "cleared at the end";
    }
}

// A dangling link makes no file where it points: the quiz stops on its error screen instead.
TEST(StartUp, ADanglingLinkForAFileIsAFileErrorAndMakesNothing) {
    for (const std::string name : {"cat1.dat", "cat2.dat", "cat3.dat", "cat4.dat", "cat5.dat", "corvane.set"}) {
        QuizDirectory dir("dangling");
        // The parent directory exists but the target does not, so opening the link for writing
        // could create the file. That is what the is_empty check would catch.
        const std::filesystem::path nowhere = dir.path() / "elsewhere" / "gone";
        std::filesystem::create_directory(nowhere.parent_path());
        // corvane.set may not exist yet; remove then just returns false, so one loop serves all
        // six names.
        std::filesystem::remove(dir.path() / name);
        std::filesystem::create_symlink(nowhere, dir.path() / name);
        console::HeadlessMachine m{dir.path()};
        m.backend.type("x");
        m.backend.type("k");
        EXPECT_EQ(console::exitStatusOf([&] { runQuiz(m.console); }), console::ExitStatus::Failure) << name;
        EXPECT_EQ(m.text(1, 1, 17), "Error number  75 ") << name;
        EXPECT_TRUE(std::filesystem::is_empty(nowhere.parent_path())) << name;
        EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / name)) << name;
    }
}

// Opens the five category files and fixes the random seed, so that a failing draw can be repeated.
// The members must stay in this order: the machine uses the directory's path and the quiz uses the
// machine's console. If the files do not open, the fatal check in SetUp keeps the test body from
// running.
class Drawing : public ::testing::Test {
protected:
    QuizDirectory dir{"drawing"};
    console::HeadlessMachine m{dir.path()};
    Quiz quiz{m.console, GameState{}};
    void SetUp() override {
        ASSERT_TRUE(openCategoryFiles(quiz));
        m.console.seedRandom(7);
    }
};

TEST_F(Drawing, AutomaticDrawsNeverRepeatAndKeepLevelOne) {
    std::set<std::pair<int, int>> drawn;
    for (int i = 1; i <= 450; ++i) {
        drawAutomaticQuestion(quiz);
        // insert reports false for a pair already in the set, so the first repeated question fails
        // with its draw number.
        EXPECT_TRUE(drawn.insert({quiz.game.currentCategory, quiz.game.currentRecord}).second) << "draw " << i;
        EXPECT_EQ(quiz.game.currentLevel, 1);
        EXPECT_EQ(quiz.game.questionCount, i);
        const std::string expected =
            "Question " + std::to_string(quiz.game.currentCategory) + "-" + std::to_string(quiz.game.currentRecord);
        ASSERT_EQ(quiz.game.currentQuestion.question, testing::padded(expected, 80));
    }
    std::set<int> categories;
    std::set<int> levels;
    for (const auto& [c, r] : drawn) {
        categories.insert(c);
        // Records come in blocks of 30 per level: 1 to 30 give 0, 31 to 60 give 1, and 91 to 120
        // give 3. currentLevel stays 1 whichever block is drawn from.
        levels.insert((r - 1) / 30);
    }
    EXPECT_EQ(categories.size(), 5u);
    EXPECT_EQ(levels.size(), 4u) << "records of every level are drawn in automatic mode";
}

TEST_F(Drawing, RecordsKeepTheirPaddingAsStored) {
    quiz.game.currentCategory = 3;
    quiz.game.currentRecord = 31;
    loadQuestion(quiz);
    EXPECT_EQ(quiz.game.currentQuestion.reference, "Ref 3:31     ");
    // Record 31 answers c because (31 - 1) % 4 is 2. The reference keeps its five trailing spaces,
    // filling its 13 characters.
    EXPECT_EQ(quiz.game.currentQuestion.answer, "c");
    EXPECT_EQ(quiz.game.currentQuestion.choices[3], testing::padded("Choice d of 3-31", 30));
}

TEST_F(Drawing, ManualDrawsStayInTheirLevelAndTheThirtiethShowsTheDepletionScreen) {
    GameState& game = quiz.game;
    game.gameMode = GameMode::Manual;
    game.playerCount = 1;
    game.playerName[0] = game.currentPlayerName = "Ann";
    game.currentCategory = 2;
    game.currentLevel = 3;
    // Level 3 covers records 61 to 90. Twenty-nine draws ask different records, and the thirtieth
    // ends the game instead of asking the last one. Each asked question uses two keys; none is
    // queued for the thirtieth, so it stops at the depletion screen.
    std::set<int> records;
    for (int draw = 1; draw <= 29; ++draw) {
        m.backend.type("a");  // the answer
        m.backend.type("k");  // "Press any key to continue."
        drawManualQuestion(quiz, {askQuestion, endGame});
        EXPECT_GE(game.currentRecord, 61);
        EXPECT_LE(game.currentRecord, 90);
        EXPECT_TRUE(records.insert(game.currentRecord).second) << "draw " << draw;
        EXPECT_EQ(game.questionCount, draw);
    }
    EXPECT_THROW(drawManualQuestion(quiz, {askQuestion, endGame}), console::ScriptExhausted)
        << "waits on the depletion screen";
    EXPECT_EQ(game.questionCount, 29) << "the depleting draw is not counted";
    // The level's counter goes up before the limit is tested, so it reads 30 while questionCount
    // stays at 29. Both indexes are used as they are, counted from 1.
    EXPECT_EQ(game.levelDrawCount[2][3], 30);
    EXPECT_EQ(m.text(12, 1, 54), "You have depleted category  2  at difficulty level  3 ");
    EXPECT_EQ(m.text(13, 1, 13), "Game must end");
    EXPECT_EQ(m.text(14, 1, 21), "Press any key to end.");
}

TEST(ErrorHandler, APrinterFaultIsRepeatedUntilTheStepSucceeds) {
    console::HeadlessMachine m{std::filesystem::temp_directory_path()};
    Quiz quiz{m.console, GameState{}};
    m.console.onError([&] { quizErrorHandler(quiz); });
    m.backend.type("1");
    m.backend.type("2");
    int attempts = 0;
    // Raising 25 calls the handler, which waits for one key and lets the step run again. Tries 1
    // and 2 fail and use up the keys 1 and 2; try 3 succeeds.
    m.console.step(401, [&] {
        if (++attempts < 3) m.console.raise(25);
    });
    EXPECT_EQ(attempts, 3);
    EXPECT_EQ(m.text(1, 1, 54), "There seems to be a problem with your printer.  Is the");
    EXPECT_EQ(m.text(2, 1, 53), "power on?  Is it online?  Please check and then press");
    EXPECT_EQ(m.text(3, 1, 19), "any key when ready.");
    EXPECT_TRUE(m.backend.scriptEmpty()) << "one key per report";
}

TEST(ErrorHandler, AnyOtherErrorIsReportedWithItsNumberAndLocationAndEndsTheProgram) {
    console::HeadlessMachine m{std::filesystem::temp_directory_path()};
    Quiz quiz{m.console, GameState{}};
    m.console.onError([&] { quizErrorHandler(quiz); });
    m.backend.type("k");
    // The first argument of step is the number the report gives as the line, 412 here. For an
    // error such as 27 the handler does not go back to the step: it ends the program, and
    // exitStatusOf turns that into a status.
    EXPECT_EQ(console::exitStatusOf([&] { m.console.step(412, [&] { m.console.raise(27); }); }),
              console::ExitStatus::Failure);
    EXPECT_EQ(m.text(1, 1, 31), "Error number  27  at line  412 ");
    EXPECT_EQ(m.text(2, 1, 39), "Please notify the author of this error.");
    EXPECT_EQ(m.text(3, 1, 51), "Copy down the above information and send it to him.");
    EXPECT_EQ(m.text(4, 1, 7), "Thanks.");
    EXPECT_EQ(m.text(5, 1, 21), "Press any key to end.");
}

}  // namespace
}  // namespace quiz
