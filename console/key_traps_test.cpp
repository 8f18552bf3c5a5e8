/*
 * Checks the trap rules in two layers. The KeyTrapPolicy tests drive a bare KeyTrapTable by hand,
 * so no console or handler is involved. The ConsoleTraps tests script keys into a headless backend
 * and let the console run handlers, which leave their order in a log or a counter. There each
 * binding is kept in a local variable, because a handler lasts only as long as its binding.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/headless/headless.hpp"
#include "console/key_traps.hpp"

namespace console {
namespace {

const KeyPress Esc = characterKey(27);
const KeyPress AltEsc = characterKey(27, KeyFlags::Alt);
const KeyPress Up = extendedKey(ScanCode::Up);
const KeyPress F2 = extendedKey(ScanCode::F2);
const KeyPress LetterH = characterKey('H');

TEST(KeyTrapPolicy, WhichStateTakesTheKey) {
    struct Case {
        TrapState state;
        KeyPress key;
        bool taken;
        bool eventAfter;
    };
    // AltEsc has the scan code of Esc but flags 8 against the trap's 0, and LetterH has scan code
    // 0 against 1, so neither matches trap 16.
    const Case cases[] = {
        {TrapState::Off, Esc, false, false},    {TrapState::On, Esc, true, true},
        {TrapState::Held, Esc, true, true},     {TrapState::On, AltEsc, false, false},  // flags must match
        {TrapState::On, LetterH, false, false},
    };
    for (const Case& c : cases) {
        KeyTrapTable table;
        table.traps[16].scanCode = ScanCode::Esc;
        table.traps[16].flags = 0;
        switchTrap(table, 16, c.state);
        EXPECT_EQ(catchKey(table, c.key), c.taken) << "key " << c.key.code.size() << " state " << int(c.state);
        EXPECT_EQ(table.traps[16].eventPending, c.eventAfter);
    }
}

TEST(KeyTrapPolicy, FixedTrapsCatchExtendedKeysOnly) {
    KeyTrapTable table;
    // The table is fresh and its traps are all off: trapForKey looks only at the key, and the
    // state matters first in catchKey.
    EXPECT_EQ(trapForKey(table, Up), 11);
    EXPECT_EQ(trapForKey(table, extendedKey(ScanCode::Left)), 12);
    EXPECT_EQ(trapForKey(table, extendedKey(ScanCode::Right)), 13);
    EXPECT_EQ(trapForKey(table, extendedKey(ScanCode::Down)), 14);
    EXPECT_EQ(trapForKey(table, F2), 2);
    // 'H' is byte 72, the same number as the scan code of Up, but it is a one-byte code and so not
    // extended.
    EXPECT_EQ(trapForKey(table, LetterH), 0) << "capital H is not the Up arrow for a trap";
}

TEST(KeyTrapPolicy, HeldEventIsDeliveredWhenSwitchedOnAndOffForgetsIt) {
    KeyTrapTable table;
    switchTrap(table, 11, TrapState::Held);
    EXPECT_TRUE(catchKey(table, Up));
    // The event is recorded but a held trap is passed over; switching it on below delivers it
    // without another key.
    EXPECT_EQ(nextDispatchableTrap(table), 0);
    switchTrap(table, 11, TrapState::On);
    EXPECT_EQ(nextDispatchableTrap(table), 11);
    // Off clears the event, so the On that follows finds nothing left to deliver.
    switchTrap(table, 11, TrapState::Off);
    switchTrap(table, 11, TrapState::On);
    EXPECT_EQ(nextDispatchableTrap(table), 0);
}

TEST(KeyTrapPolicy, ErrorHandlerHoldsEveryTrapAndRestoresTheirStates) {
    KeyTrapTable table;
    switchTrap(table, 11, TrapState::On);
    switchTrap(table, 12, TrapState::Off);
    holdAllTraps(table);
    EXPECT_EQ(table.traps[11].state, TrapState::Held);
    EXPECT_EQ(table.traps[12].state, TrapState::Off);
    // Trap 11 is held rather than off, so it still takes the key, and the event becomes
    // dispatchable once the release puts On back.
    EXPECT_TRUE(catchKey(table, Up));
    switchTrap(table, 12, TrapState::On);  // switched on meanwhile: takes effect afterwards
    EXPECT_EQ(nextDispatchableTrap(table), 0);
    releaseAllTraps(table);
    EXPECT_EQ(table.traps[12].state, TrapState::On);
    EXPECT_EQ(nextDispatchableTrap(table), 11);
}

class ConsoleTraps : public ::testing::Test {
protected:
    // The machine must be declared before the reference that binds to its console, since members
    // are initialized in order of declaration.
    HeadlessMachine m{std::filesystem::temp_directory_path()};
    Console& con = m.console;
    std::vector<std::string> log;
};

TEST_F(ConsoleTraps, HandlersRunOnlyAtCheckPointsAndTheKeyLeavesTheStream) {
    con.defineKey(16, 0, ScanCode::Esc);
    const console::TrapBinding escBinding = con.onKey(16, [&] { log.push_back("esc"); });
    con.keyOn(16);
    m.backend.pressAll({Esc, characterKey('x')});
    m.backend.waitForKey(0);
    EXPECT_EQ(con.readKey(), "x") << "the trapped Esc is not read";
    EXPECT_TRUE(log.empty()) << "no handler inside a step";
    con.checkPoint();
    EXPECT_EQ(log, std::vector<std::string>{"esc"});
}

TEST_F(ConsoleTraps, AHandlersOwnTrapIsHeldWhileItRunsOthersStillFire) {
    con.defineKey(16, 0, ScanCode::Esc);
    const console::TrapBinding escBinding = con.onKey(16, [&] {
        log.push_back("esc in");
        // Inside the handler: another Esc is held, an arrow's handler runs at this wait.
        con.waitKey();
        log.push_back("esc out");
    });
    const console::TrapBinding upBinding = con.onKey(11, [&] { log.push_back("up"); });
    con.keyOn(16);
    con.keyOn(11);
    m.backend.press(Esc);
    // The second Esc finds its own trap held and only leaves an event, Up runs its handler, and
    // 'k' ends the wait inside the first run. The event left behind then starts the second run,
    // whose wait takes 'z', so 'y' is what the outer wait returns.
    m.backend.pressAll({Esc, Up, characterKey('k')});
    m.backend.press(characterKey('z'));  // read by the second run of the handler
    m.backend.press(characterKey('y'));
    EXPECT_EQ(con.waitKey(), "y");
    EXPECT_EQ(log, (std::vector<std::string>{"esc in", "up", "esc out", "esc in", "esc out"}));
}

TEST_F(ConsoleTraps, AnEventEndsASleepAndItsKeyIsNotLeftBehind) {
    const console::TrapBinding rightBinding = con.onKey(13, [&] { log.push_back("right"); });
    con.keyOn(13);
    m.backend.pressAll({extendedKey(ScanCode::Right)}, 500);
    const auto before = m.backend.nowMs();
    con.sleep(3);
    // The sleep was for 3 seconds, so a difference of 500 ms shows that the arrow cut it short.
    EXPECT_EQ(m.backend.nowMs() - before, 500);
    EXPECT_EQ(log, std::vector<std::string>{"right"});
    EXPECT_FALSE(con.keyWaiting());
}

TEST_F(ConsoleTraps, WaitWhileBlocksUntilTheHandlersEndIt) {
    int moves = 0;
    const console::TrapBinding upBinding = con.onKey(11, [&] { ++moves; });
    const console::TrapBinding rightBinding = con.onKey(13, [&] { moves = 100; });
    con.keyOn(11);
    con.keyOn(13);
    m.backend.press(Up);
    m.backend.press(characterKey('q'));  // not trapped: stays pending for later
    m.backend.press(Up);
    m.backend.press(extendedKey(ScanCode::Right));
    // The two Ups count to 2 and leave the condition true; only Right, which sets 100, ends the
    // wait.
    con.waitWhile([&] { return moves < 100; });
    EXPECT_EQ(moves, 100);
    EXPECT_EQ(con.readKey(), "q");
}

TEST_F(ConsoleTraps, AHandlerGoesWithItsBindingAndALaterBindingSurvivesAnEarlierOne) {
    {
        const TrapBinding gone = con.onKey(11, [&] { log.push_back("gone"); });
        con.keyOn(11);
    }
    m.backend.press(Up);
    // 'H' is 72, the scan code of Up: with its trap off, the arrow is read as an ordinary extended
    // key.
    EXPECT_EQ(con.waitKey(), std::string("\0H", 2)) << "the trap went off with its binding";
    EXPECT_TRUE(log.empty());

    TrapBinding first = con.onKey(11, [&] { log.push_back("first"); });
    // Both bindings name trap 11, and the later registration replaces the handler of the earlier
    // one.
    const TrapBinding second = con.onKey(11, [&] { log.push_back("second"); });
    first = TrapBinding();  // the replaced registration ends without taking the new one along
    con.keyOn(11);
    m.backend.pressAll({Up, characterKey('k')});
    EXPECT_EQ(con.waitKey(), "k");
    EXPECT_EQ(log, std::vector<std::string>{"second"});
}

TEST_F(ConsoleTraps, AWaitWithNoScriptedKeyFailsTheTestInsteadOfHanging) {
    // With nothing scripted no key can ever come, so the headless wait throws.
    EXPECT_THROW(con.waitKey(), ScriptExhausted);
}

}  // namespace
}  // namespace console
