/*
 * Drives the console on a headless machine: a test queues keys on the backend, makes a console
 * call, then checks what it returned and what reached the screen, the printer, the speaker or the
 * clock. Keys are queued before the call that reads them, because that call runs on the test's own
 * thread and nothing could type while it waits. Times come from the backend's clock, so a key can
 * be set to arrive in the middle of a sleep or pause. Some tests skip the fixture and work
 * directly on the key buffer, the printer line, or the command tail.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/headless/headless.hpp"
#include "testing/error_of.hpp"

namespace console {
namespace {

class ConsoleTest : public ::testing::Test {
protected:
    HeadlessMachine m{std::filesystem::temp_directory_path()};
    // Refers into m, so m has to be declared, and therefore constructed, first.
    Console& con = m.console;
};

TEST_F(ConsoleTest, InputTextRefusesACommaOutsideQuotesAndStripsQuotes) {
    struct Case {
        std::string typed;
        std::string result;
        int redos;
    };
    // Quotes are stripped only when they enclose the whole text. In x","y the comma lies between
    // quotes, so it is accepted, but the text starts with x and keeps its quotes; an unclosed
    // quote is kept too.
    const Case cases[] = {
        {"  hello  ", "hello", 0}, {"\"a, b\"", "a, b", 0},   {"\"quoted\"", "quoted", 0},
        {"1,2", "again", 1},       {"x\",\"y", "x\",\"y", 0}, {"\"open", "\"open", 0},
    };
    for (const Case& c : cases) {
        HeadlessMachine local{std::filesystem::temp_directory_path()};
        local.backend.typeLine(c.typed);
        // A refused line is used up, so a second one must be waiting for the repeated prompt.
        if (c.redos != 0) local.backend.typeLine("again");
        local.console.clear();
        EXPECT_EQ(local.console.inputText("Name", true), c.result) << c.typed;
        EXPECT_EQ(local.text(1, 1, 6), "Name? ");
        if (c.redos != 0) {
            EXPECT_EQ(local.text(2, 1, 15), "Redo from start") << c.typed;
            EXPECT_EQ(local.text(3, 1, 11), "Name? again");
        }
    }
}

// The last argument of text is an end column, not a length: columns 4 to 14 hold the 11 characters
// checked. The prompt fills 4 to 9 and Bob 10 to 12, the x at 13 is erased and replaced by the
// exclamation mark, and 14 must be blank.
TEST_F(ConsoleTest, LineInputEchoesBackspacesAndEndsOnTheNextRow) {
    con.clear();
    con.locate(12, 4);
    m.backend.type("Bobx");
    m.backend.press(characterKey(8));
    m.backend.typeLine("!");
    EXPECT_EQ(con.lineInput("Name: "), "Bob!");
    EXPECT_EQ(m.text(12, 4, 14), "Name: Bob! ");
    EXPECT_EQ(con.screen().cursorRow, 13);
    EXPECT_EQ(con.screen().cursorColumn, 1);
}

TEST_F(ConsoleTest, InputFieldTakesTheFirstFieldEscEmptiesAndLeftErases) {
    struct Case {
        std::vector<KeyPress> keys;
        std::string result;
    };
    auto keysOf = [](std::string_view s) {
        std::vector<KeyPress> keys;
        for (unsigned char c : s) keys.push_back(characterKey(c));
        return keys;
    };
    // An unquoted field ends at the comma, while blanks inside it stay and blanks or tabs before
    // it go. A quoted field ends at its closing quote, so the rest of the line is dropped.
    std::vector<Case> cases = {
        {keysOf("12/25/88,1\r"), "12/25/88"},
        {keysOf("  \t1/1/88 and more\r"), "1/1/88 and more"},
        {keysOf("\"a,b\" rest\r"), "a,b"},
    };
    auto esc = keysOf("junk");
    esc.push_back(characterKey(27));
    for (auto& k : keysOf("1/2/90\r")) esc.push_back(k);
    cases.push_back({esc, "1/2/90"});
    // Left removes the final 1 of 1/2/91 and the 0 typed next takes its place, giving 1/2/90.
    auto left = keysOf("1/2/91");
    left.push_back(extendedKey(ScanCode::Left));
    for (auto& k : keysOf("0\r")) left.push_back(k);
    cases.push_back({left, "1/2/90"});
    for (const Case& c : cases) {
        HeadlessMachine local{std::filesystem::temp_directory_path()};
        for (const auto& k : c.keys) local.backend.press(k);
        EXPECT_EQ(local.console.inputField("Date "), c.result);
    }
}

TEST_F(ConsoleTest, SleepEndsOnAKeyThatStaysAndPauseIgnoresKeys) {
    // 1 second is 18 ticks, about 989 ms.
    auto start = m.backend.nowMs();
    con.sleep(1);
    EXPECT_NEAR(m.backend.nowMs() - start, 989, 2);

    // The second argument is a point on the backend's clock, not a delay, hence the addition to
    // nowMs.
    m.backend.pressAll({characterKey('k')}, m.backend.nowMs() + 300);
    start = m.backend.nowMs();
    con.sleep(5);
    // The sleep ends at the moment the key arrives, without rounding up to a tick, and leaves the
    // key for readKey.
    EXPECT_EQ(m.backend.nowMs() - start, 300);
    EXPECT_EQ(con.readKey(), "k");

    m.backend.pressAll({characterKey('p')}, m.backend.nowMs() + 100);
    start = m.backend.nowMs();
    // At about 18.2 ticks a second 0.53 seconds is 9.65 ticks, and the pause lasts 10, about 549
    // ms, although the key comes after 100.
    con.pause(0.53);  // 10 ticks
    EXPECT_NEAR(m.backend.nowMs() - start, 549, 2);
    EXPECT_EQ(con.readKey(), "p") << "the key pressed during the pause is still there";
}

TEST_F(ConsoleTest, SleepTickCountsFollowTheClock) {
    for (int seconds : {1, 5, 10}) {
        const auto start = con.ticks();
        con.sleep(seconds);
        // Adds the fifth of a tick per second that 18 leaves out, rounded to a whole tick: 1
        // second gives 18, 5 give 90 + 1 = 91 and 10 give 180 + 2 = 182.
        const long long expected = 18LL * seconds + (seconds + 2) / 5;
        EXPECT_NEAR(con.ticks() - start, expected, 1) << seconds;
    }
}

// Either separator is accepted, a two-digit 88 becomes 1988, and the text read back has dashes and
// a month padded to two digits. 2000 is a leap year, so February 29 must hold.
TEST_F(ConsoleTest, SetDateIsReadBackByDateText) {
    con.setDate("12/25/88");
    EXPECT_EQ(con.dateText(), "12-25-1988");
    con.setDate("2-29-2000");
    EXPECT_EQ(con.dateText(), "02-29-2000");
}

// Attempts 1 and 2 raise and attempt 3 passes, so the handler runs twice. Resuming runs the whole
// step body again, not just the call that raised.
TEST_F(ConsoleTest, AFailedStepIsRepeatedWhenTheHandlerResumes) {
    int attempts = 0;
    int handled = 0;
    con.onError([&] {
        ++handled;
        EXPECT_EQ(con.errorNumber(), 25);
        EXPECT_EQ(con.errorLocation(), 7);
        con.resumeAtFailure();
    });
    con.step(7, [&] {
        ++attempts;
        if (attempts < 3) con.raise(25);
    });
    EXPECT_EQ(attempts, 3);
    EXPECT_EQ(handled, 2);
}

TEST_F(ConsoleTest, AnErrorTheHandlerDoesNotResumeEndsTheProgramAsAFailure) {
    // This handler returns without calling resumeAtFailure, which is what turns the error into the
    // end of the program.
    con.onError([&] {});
    EXPECT_EQ(exitStatusOf([&] { con.step(3, [&] { con.raise(27); }); }), ExitStatus::Failure);
    EXPECT_EQ(exitStatusOf([&] { con.endProgram(); }), ExitStatus::Success);
}

TEST_F(ConsoleTest, TrapsAreHeldWhileTheErrorHandlerRunsAndDeliveredAfter) {
    int quits = 0;
    con.defineKey(16, 0, ScanCode::Esc);
    const console::TrapBinding quitBinding = con.onKey(16, [&] { ++quits; });
    con.keyOn(16);
    m.backend.pressAll({characterKey(27), characterKey('k')});
    con.onError([&] {
        EXPECT_EQ(con.waitKey(), "k") << "Esc is taken by its trap, not the wait";
        EXPECT_EQ(quits, 0);
        con.resumeAtFailure();
    });
    bool failed = false;
    con.step(1, [&] {
        // The flag lets the repeated step pass; without it every resume would raise again and the
        // test would not end.
        if (!failed) {
            failed = true;
            con.raise(25);
        }
    });
    // Resuming and finishing the step do not run the held trap; the next checkPoint does.
    EXPECT_EQ(quits, 0);
    con.checkPoint();
    EXPECT_EQ(quits, 1);
}

TEST_F(ConsoleTest, PrinterBreaksLinesAtItsWidthAndResendsAFailedLineWhole) {
    con.printerWidth(10);
    con.printerPrint(std::string(12, 'a'));
    con.printerNewLine();
    con.printerPrint("x");
    con.printerNumber(-3);
    con.printerTab(8);
    con.printerPrint("|");
    con.printerNewLine();
    // Twelve letters break after column 10. In the last line x and -3 fill columns 1 to 3, and the
    // tab pads with blanks up to column 7 so that the bar lands in column 8.
    EXPECT_EQ(m.printer.bytes, "aaaaaaaaaa\r\naa\r\nx-3    |\r\n");

    m.printer.bytes.clear();
    // Counted from the writes already made, so the second write from here fails, once. The step
    // then prints its line from the start again, and nothing of the failed attempt may remain in
    // front of it.
    m.printer.failAtWrite = m.printer.writes + 2;
    m.printer.failNumber = 25;
    m.printer.failCount = 1;
    con.onError([&] { con.resumeAtFailure(); });
    for (int line = 1; line <= 3; ++line) {
        con.step(line, [&] {
            con.printerPrint("line");
            con.printerNumber(line);
            con.printerNewLine();
        });
    }
    EXPECT_EQ(m.printer.bytes, "line 1 \r\nline 2 \r\nline 3 \r\n");
}

// No character comes with Alt held: the key is an extended key of its own, as the PC keyboard
// gives it, so a program that waits for "1" does not take Alt+1.
TEST_F(ConsoleTest, AKeyTypedWithAltIsReadAsItsAltKey) {
    const std::uint8_t Alt = KeyFlags::Alt;
    struct Case {
        KeyPress typed;
        std::string read;
    };
    // The expected strings are given a length of 2 because they start with a NUL, where a plain C
    // string would end.
    const Case cases[] = {
        {characterKey('1', Alt), std::string("\0\x78", 2)},
        {characterKey('!', Alt), std::string("\0\x78", 2)},  // the same key, shifted
        {characterKey('0', Alt), std::string("\0\x81", 2)},
        {characterKey('=', Alt), std::string("\0\x83", 2)},
        {characterKey('q', Alt), std::string("\0\x10", 2)},
        {characterKey('A', Alt), std::string("\0\x1e", 2)},
        {characterKey('m', Alt), std::string("\0\x32", 2)},
        {characterKey('/', Alt), std::string("\0\x35", 2)},
        {characterKey(13, Alt), std::string("\0\x1c", 2)},
        {characterKey(8, Alt), std::string("\0\x0e", 2)},
        {characterKey(27, Alt), std::string("\0\x01", 2)},
        {characterKey(' ', Alt), " "},  // Alt+Space is a blank
        {characterKey(130, Alt), ""},   // no key of the keyboard gives it with Alt
        {extendedKey(ScanCode::Up, Alt), std::string("\0\x48", 2)},
        {characterKey('1'), "1"},
    };
    for (const Case& c : cases) {
        // A plain key after each, to see a key that is dropped.
        m.backend.pressAll({c.typed, characterKey('#')});
        const std::string what = "typed " + std::to_string(static_cast<unsigned char>(c.typed.code.back()));
        // An empty expectation means the key is dropped, so the very next key read must be the
        // marker.
        if (!c.read.empty()) {
            EXPECT_EQ(con.waitKey(), c.read) << what;
        }
        EXPECT_EQ(con.waitKey(), "#") << what;
    }
}

// Counts up through character codes, not the alphabet: 40 keys from A run past Z and end at h.
std::vector<KeyPress> lettersFrom(char first, int count) {
    std::vector<KeyPress> keys;
    keys.reserve(count);
    for (int i = 0; i < count; ++i) keys.push_back(characterKey(static_cast<unsigned char>(first + i)));
    return keys;
}

// Relies on readKey returning an empty string at once when no key is left. An extended key would
// add two bytes, so the length equals the number of keys only for plain ones.
std::string readAll(Console& con) {
    std::string keys;
    for (std::string key = con.readKey(); !key.empty(); key = con.readKey()) keys += key;
    return keys;
}

TEST_F(ConsoleTest, TypeAheadKeepsFifteenKeysAndBeepsOnceForABurstOfLostOnes) {
    // Of 40 keys the first 15, A to O, are kept and the 25 later ones are lost with a single beep.
    m.backend.pressAll(lettersFrom('A', 40));
    con.waitUntilKeyWaiting();
    EXPECT_EQ(readAll(con), "ABCDEFGHIJKLMNO");
    EXPECT_EQ(m.beeps(), 1);

    // Lost again within a second of the last loss: the same burst, no beep.
    con.pause(0.5);
    m.backend.pressAll(lettersFrom('a', 20));
    con.waitUntilKeyWaiting();
    EXPECT_EQ(readAll(con), "abcdefghijklmno");
    EXPECT_EQ(m.beeps(), 1);

    // More than a second after the last loss a new burst begins, so the one key lost out of 16
    // beeps again.
    con.pause(1.1);
    m.backend.pressAll(lettersFrom('A', 16));
    con.waitUntilKeyWaiting();
    EXPECT_EQ(readAll(con).size(), TypeAhead::Capacity);
    EXPECT_EQ(m.beeps(), 2);
}

TEST_F(ConsoleTest, KeysTypedDuringAPauseFillTheSameBufferAndTrapsStillSeeThem) {
    con.defineKey(16, 0, ScanCode::Esc);
    int escapes = 0;
    const TrapBinding binding = con.onKey(16, [&] { ++escapes; });
    con.keyOn(16);
    // The 26 letters overfill the buffer by 11 before Esc arrives as the 27th key, so the trap has
    // to see Esc although there is no room to store it.
    std::vector<KeyPress> flood = lettersFrom('a', 26);
    flood.push_back(characterKey(27));
    m.backend.pressAll(flood, m.backend.nowMs() + 100);
    con.pause(1);
    con.delayMs(10);
    EXPECT_EQ(m.beeps(), 1);
    con.checkPoint();
    EXPECT_EQ(escapes, 1) << "the trap takes its key from a full buffer's flood";
    EXPECT_EQ(readAll(con), "abcdefghijklmno");
}

TEST(TypeAhead, KeepsItsOrderRoundTheRing) {
    TypeAhead buffer;
    std::string taken;
    for (int i = 0; i < 40; ++i) {
        EXPECT_TRUE(buffer.push(characterKey(static_cast<unsigned char>('a' + i % 26))));
        // Every third key stays behind, so the buffer grows slowly to 14 keys, one short of full,
        // while 40 pushes carry it round the ring. Each push must therefore succeed.
        if (i % 3 != 0) taken += buffer.take()->code;
    }
    while (auto key = buffer.take()) taken += key->code;
    std::string expected;
    for (int i = 0; i < 40; ++i) expected += static_cast<char>('a' + i % 26);
    EXPECT_EQ(taken, expected);
    // The ring is now empty but its start has moved, and it must still hold 15 keys and refuse the
    // sixteenth.
    for (int i = 0; i < 15; ++i) EXPECT_TRUE(buffer.push(characterKey('x')));
    EXPECT_FALSE(buffer.push(characterKey('y')));
    EXPECT_EQ(buffer.size(), 15u);
}

TEST_F(ConsoleTest, ControlKeysAndForeignCharactersAreKeysThatLineInputRefuses) {
    // Ctrl+@ is a one-byte NUL, never the start of an extended key.
    m.backend.pressAll({characterKey(0), characterKey(1), foreignKey()});
    EXPECT_EQ(con.waitKey(), std::string(1, '\0'));
    EXPECT_EQ(con.waitKey(), "\x01");
    EXPECT_EQ(con.waitKey(), std::string("\0\xff", 2));
    m.backend.pressAll({characterKey('a'), characterKey(0), characterKey(1), characterKey(0x1f), foreignKey(),
                        characterKey('b'), characterKey('\r')});
    EXPECT_EQ(con.lineInput(""), "ab");
}

TEST_F(ConsoleTest, AMusicStringWithANoteTooLongPlaysNothing) {
    // The A before the overlong note is valid, so an empty note list shows that the whole string
    // is checked before anything sounds.
    EXPECT_EQ(errorOf([&] { con.play("O2 A T32 L1 C" + std::string(40, '.')); }), ErrorNumber::IllegalFunctionCall);
    EXPECT_TRUE(m.sound.notes.empty());
}

TEST(PrinterLine, ATabPastTheWidthEndsOnTheNextLine) {
    struct Case {
        int width;
        std::string before;
        int column;
        std::string printed;
    };
    // A column past the width fills the current line and is reduced by whole widths: 98 at width
    // 96 becomes column 2, and 25 at width 10 becomes column 5 of the next line, not of the third.
    // Column 10 at width 10 still fits.
    const Case cases[] = {
        {96, "", 98, std::string(96, ' ') + "\r\n |"},
        {10, "abc", 25, "abc" + std::string(7, ' ') + "\r\n    |"},
        {10, "abc", 10, "abc" + std::string(6, ' ') + "|"},
        {10, std::string(10, 'x'), 12, std::string(10, 'x') + "\r\n |"},
        {0, "", 3, " \r\n|"},  // no width at all is one column
    };
    for (const Case& c : cases) {
        CapturedPrinter port;
        PrinterLine line(port);
        line.setWidth(c.width);
        line.print(c.before);
        line.tab(c.column);
        line.print("|");
        // No line end follows the bar, so the line is flushed before the bytes are compared.
        line.flush();
        EXPECT_EQ(port.bytes, c.printed) << "width " << c.width << ", tab " << c.column << " after " << c.before;
    }
}

TEST_F(ConsoleTest, RandomStaysInTheUnitInterval) {
    con.seedRandom(1);
    // The two start at the wrong ends so that the first draw replaces both. Of 100000 even draws
    // about 100 fall in each outer thousandth, enough for the limits below.
    float lowest = 1;
    float highest = 0;
    for (int i = 0; i < 100000; ++i) {
        const float r = con.random();
        ASSERT_GE(r, 0.0f);
        ASSERT_LT(r, 1.0f);
        lowest = std::min(lowest, r);
        highest = std::max(highest, r);
    }
    EXPECT_LT(lowest, 0.001f);
    EXPECT_GT(highest, 0.999f);
}

TEST(CommandTail, LeadingBlanksGoAndLettersAreUpperCased) {
    char prog[] = "corvane";
    char a[] = "  /cs";
    char b[] = "more";
    char* argv[] = {prog, a, b};
    // The arguments are joined by one blank without the program name, so a count of 1 gives an
    // empty tail.
    EXPECT_EQ(commandTailFromArgs(3, argv), "/CS MORE");
    EXPECT_EQ(commandTailFromArgs(1, argv), "");
}

}  // namespace
}  // namespace console
