/*
 * Plays the program from its first key to its end on a headless machine to check the player count
 * question and the name entry. Each test's onIdle hook acts as the player: whenever the program
 * waits for input, it looks at the screen and types the next thing. Counters outside the hook
 * remember how far the script has come, so the order of its branches is the order of play.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keys.hpp"
#include "testing/quiz_fixture.hpp"
#include "testing/quiz_play.hpp"

namespace quiz {
namespace {

using console::HeadlessMachine;
using testing::attribute;
using testing::framedRow;
using testing::playToEnd;
using testing::QuizDirectory;

TEST(Players, TheNumberOfPlayersTakesOnlyOneToThree) {
    QuizDirectory dir("players-count");
    HeadlessMachine m{dir.path()};
    // These two keys are used up before the player count question, which is what the hook finds on
    // its first call.
    m.backend.type("x");
    m.backend.type("2");
    // The digits just outside the range, a letter, Enter and a key that has no character.
    const std::vector<console::KeyPress> refused = {console::characterKey('0'), console::characterKey('4'),
                                                    console::characterKey('a'), console::characterKey('\r'),
                                                    console::extendedKey(console::ScanCode::Up)};
    // How many refused keys have been typed so far; the checks at the top of the hook concern the
    // key typed on the call before.
    std::size_t next = 0;
    int beepsBefore = 0;
    bool ended = false;
    m.backend.onIdle = [&] {
        if (next == 0) {
            EXPECT_EQ(m.text(12, 1, 80), framedRow({{23, "How many players are there (1-3)?"}}));
            EXPECT_EQ(m.attr(12, 23), attribute(15, 1));
            EXPECT_EQ(m.text(13, 1, 80), framedRow());
        } else if (next <= refused.size()) {
            EXPECT_EQ(m.text(13, 1, 80), framedRow({{28, "Please press 1,2, or 3."}})) << "after refused key " << next;
            EXPECT_EQ(m.beeps(), beepsBefore + 1) << "after refused key " << next;
            EXPECT_EQ(m.text(12, 1, 80), framedRow({{23, "How many players are there (1-3)?"}}));
        }
        beepsBefore = m.beeps();
        if (next < refused.size()) {
            m.backend.press(refused[next++]);
        } else if (next == refused.size()) {
            // Moves past the list's size, so that 1 is typed once and the refusal checks no longer
            // run.
            ++next;
            m.backend.type("1");
        } else if (!ended) {
            EXPECT_EQ(m.text(12, 1, 80), framedRow({{4, "Player one - enter your first name: "}})) << "accepted";
            ended = true;
            // Esc is typed before Enter, while the name is still being entered. askName keeps the
            // name first and only then lets the Esc act.
            m.backend.type("Ann\x1b\ry");
        } else {
            m.backend.type(" ");
        }
    };
    EXPECT_TRUE(playToEnd(m));
    // Shows that the run got as far as the name prompt.
    EXPECT_TRUE(ended);
}

TEST(Players, NamesMustNotBeEmptyAndAreCutToFourteenCharacters) {
    QuizDirectory dir("players-names");
    HeadlessMachine m{dir.path()};
    m.backend.type("x");
    m.backend.type("2");
    m.backend.type("3");
    std::vector<std::string> prompts;
    std::vector<int> beeps;
    std::size_t step = 0;
    // Five entries for three players: the two empty ones are refused and asked again, so players
    // one and two need two entries each.
    const std::vector<std::string> entries = {"", "Bartholomew Zebedee", "", "   ", "Cy"};
    std::vector<std::string> summary;
    m.backend.onIdle = [&] {
        if (step < entries.size()) {
            // Recorded before the entry is typed, so prompts[1] and beeps[1] show the effect of
            // entry 0.
            prompts.push_back(m.text(12, 1, 80));
            beeps.push_back(m.beeps());
            m.backend.typeLine(entries[step++]);
        } else if (testing::onQuestionScreen(m)) {
            EXPECT_EQ(m.text(2, 5, 27), "Player:  Bartholomew Ze") << "player one takes the first question";
            m.backend.type("\x1b");
        } else if (testing::quitBoxOpen(m)) {
            m.backend.type("y");
        } else {
            // The results summary puts its players on rows 4 + 4 x player.
            for (int r : {8, 12, 16}) summary.push_back(m.text(r, 1, 80));
            m.backend.type(" ");
        }
    };
    ASSERT_TRUE(playToEnd(m));

    const std::string one = "Player one - enter your first name: ";
    const std::string two = "Player two - enter your first name? ";
    const std::string three = "Player three - enter your first name? ";
    ASSERT_EQ(prompts.size(), 5u);
    EXPECT_EQ(prompts[0], framedRow({{4, one}}));
    EXPECT_EQ(prompts[1], framedRow({{4, one}})) << "Enter alone: the same prompt again";
    EXPECT_EQ(beeps[1], beeps[0] + 1);
    EXPECT_EQ(prompts[2], framedRow({{4, two}})) << "the first prompt and its answer are cleared";
    EXPECT_EQ(prompts[3], framedRow({{4, two}}));
    EXPECT_EQ(beeps[3], beeps[2] + 1);
    EXPECT_EQ(prompts[4], framedRow({{4, three}}));
    EXPECT_EQ(m.beeps(), beeps[4]) << "three blanks are a name";

    // Exactly three rows mean the closing branch ran once.
    ASSERT_EQ(summary.size(), 3u);
    // The name is cut to 14 characters, and the question left by Esc does not count as asked.
    EXPECT_EQ(summary[0], framedRow({{3, "Bartholomew Ze, you had  0 right out of  0 questions."}}));
    EXPECT_EQ(summary[1], framedRow({{3, "   , you had 0 right out of  0 questions."}}));
    EXPECT_EQ(summary[2], framedRow({{3, "Cy, you had 0 right out of  0 questions."}}));
}

}  // namespace
}  // namespace quiz
