/*
 * Checks the device rules with tables of inputs and expected results, and with made-up times in
 * place of a real clock. The loops over tables print the failing case's input, so a new case needs
 * only a new row.
 */
#include "quiz/class/class_rules.hpp"

#include <gtest/gtest.h>

namespace quiz {
namespace {

// A dropped character leaves its neighbours in place, so an escape sequence loses only its first
// byte. Two blanks survive as a name, because code 32 is kept.
TEST(ClassRules, NamesFromDevicesBecomePrintableCodePage437) {
    const struct {
        std::string typed;
        std::string shown;
    } cases[] = {
        {"Anna", "Anna"},
        {"  ", "  "},
        {"J\xC3\xBCrgen", "J\x81rgen"},                 // u-umlaut has a glyph
        {"Ma\x1B[31mria", "Ma[31mria"},                 // no escape reaches the screen
        {"Zo\xE2\x80\x8B\xC3", "Zo"},                   // no glyph, and a cut sequence
        {"\xF0\x9F\x98\x80Li", "Li"},                   // no emoji
        {"Bartholomew the Younger", "Bartholomew th"},  // cut to 14
        {"a\x7F\xFF", "a"},
    };
    for (const auto& c : cases) EXPECT_EQ(deviceName(c.typed), c.shown) << c.typed;
}

TEST(ClassRules, OnlyTheTurnPlayersDeviceMayPressAndOnlyWhatTheWaitTakes) {
    GameNews news;
    news.turnPlayer = 2;
    news.keys = {console::characterKey('a'), console::characterKey('b')};
    // Players 1 and 3 send a key the wait does take, player 2 also sends keys it does not, and 0
    // stands for a device that has not joined.
    const struct {
        int player;
        console::KeyPress key;
        bool allowed;
    } cases[] = {
        {2, console::characterKey('a'), true},   {2, console::characterKey('b'), true},
        {1, console::characterKey('a'), false},  {3, console::characterKey('a'), false},
        {0, console::characterKey('a'), false},  {2, console::characterKey('c'), false},
        {2, console::characterKey('\r'), false},
    };
    for (const auto& c : cases) EXPECT_EQ(mayPress(news, c.player, c.key), c.allowed) << c.player << c.key.code;
    EXPECT_EQ(deviceKey("enter"), console::characterKey('\r'));
    EXPECT_EQ(deviceKey("d"), console::characterKey('d'));
    EXPECT_EQ(deviceKey("e"), std::nullopt);
    EXPECT_EQ(deviceKey("A"), std::nullopt);
}

TEST(ClassRules, TheWayToACellGoesTheShortWayRound) {
    const auto up = console::extendedKey(console::ScanCode::Up);
    const auto down = console::extendedKey(console::ScanCode::Down);
    const auto left = console::extendedKey(console::ScanCode::Left);
    const auto right = console::extendedKey(console::ScanCode::Right);
    const auto enter = console::characterKey('\r');
    // Cells run row by row, five to a row over four rows: 1 to 16 is three rows down but one row
    // up over the edge, and 7 to 19 is a tie of two rows, which goes down.
    const struct {
        int from, to;
        console::KeyPress first;
    } cases[] = {
        {1, 1, enter}, {1, 6, down}, {1, 11, down}, {1, 16, up},   {16, 1, down}, {1, 2, right},
        {1, 3, right}, {1, 4, left}, {1, 5, left},  {5, 1, right}, {7, 19, down},
    };
    for (const auto& c : cases) EXPECT_EQ(stepTowards(c.from, c.to), c.first) << c.from << " to " << c.to;
}

TEST(ClassRules, WrongCodesBlockAnAddressForAWhile) {
    CodeAttempts tries;
    // Nine wrong codes, at 1000 to 9000 ms, stay below the limit; the tenth, at 10000, blocks
    // until 130000.
    for (int i = 1; i < CodeAttempts::MaxWrong; ++i) tries.wrong(i * 1000);
    EXPECT_TRUE(tries.allowed(10'000));
    tries.wrong(10'000);
    EXPECT_FALSE(tries.allowed(10'001));
    EXPECT_FALSE(tries.allowed(10'000 + CodeAttempts::BlockMs - 1));
    EXPECT_TRUE(tries.allowed(10'000 + CodeAttempts::BlockMs));
    // Slow guesses, fewer than the limit in every minute, are never blocked.
    CodeAttempts slow;
    // One guess every 12 seconds makes five in a window, and the sixth, at 60000 ms, starts the
    // count anew.
    for (int i = 0; i < 40; ++i) slow.wrong(i * (CodeAttempts::WindowMs / 5));
    EXPECT_TRUE(slow.allowed(40 * (CodeAttempts::WindowMs / 5)));
}

}  // namespace
}  // namespace quiz
