#include "console/key_decoder.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "testing/visible_bytes.hpp"

namespace console {

static void PrintTo(const KeyPress& key, std::ostream* os) {
    if (key.isExtended()) {
        *os << "NUL+" << int(static_cast<unsigned char>(key.code[1]));
    } else if (key.code.size() == 1) {
        *os << "chr " << int(static_cast<unsigned char>(key.code[0]));
    } else {
        *os << "code of " << key.code.size() << " bytes";
    }
    *os << " scan " << int(key.scanCode) << " flags " << int(key.flags);
}

namespace {

KeyPress ch(unsigned char c, std::uint8_t flags = 0) { return characterKey(c, flags); }
KeyPress ext(std::uint8_t scan, std::uint8_t flags = 0) { return extendedKey(scan, flags); }

const KeyPress Enter = ch(13);
const KeyPress Esc = ch(27);
const KeyPress Foreign = foreignKey();
constexpr std::uint8_t Shift = KeyFlags::LeftShift;
constexpr std::uint8_t Ctrl = KeyFlags::Ctrl;
constexpr std::uint8_t Alt = KeyFlags::Alt;

std::vector<KeyPress> drain(KeyDecoder& decoder) {
    std::vector<KeyPress> keys;
    while (decoder.hasKey()) keys.push_back(decoder.takeKey());
    return keys;
}

std::vector<KeyPress> decodeWithoutTimeout(const std::string& bytes, KeyDecoder& decoder) {
    for (unsigned char b : bytes) decoder.add(b);
    return drain(decoder);
}

// Bytes that make keys at once: nothing may wait for the Esc timeout.
struct ImmediateCase {
    std::string input;
    std::vector<KeyPress> expected;
};

const std::vector<ImmediateCase> ImmediateCases = {
    // Ordinary bytes.
    {"aZ~ ", {ch('a'), ch('Z'), ch('~'), ch(' ')}},
    {"\r", {Enter}},
    {"\n", {Enter}},
    {"\x7f", {ch(8)}},
    {"\x08", {ch(8)}},
    {"\t", {ch(9)}},
    // Control bytes are the control characters of their keys; Ctrl+@ is a lone NUL.
    {std::string("\x01\x02\x1c\x1f\0", 5), {ch(1), ch(2), ch(0x1c), ch(0x1f), ch(0)}},
    {"\x18\x1a", {ch(0x18), ch(0x1a)}},
    // UTF-8 to code page 437, or the key of a character it lacks.
    {"\xc3\xa9", {ch(130)}},
    {"\xc3\x9f", {ch(225)}},
    {"\xe2\x96\x91", {ch(176)}},
    {"\xe2\x82\xac", {Foreign}},
    {"\xe2\x98\xba", {Foreign}},
    {"\xc2\x85\xf0\x9f\x98\x80", {Foreign, Foreign}},
    {"\xc3"
     "a",
     {ch('a')}},
    {"\x80\xbf"
     "b",
     {ch('b')}},
    // Cursor keys in normal and application mode (xterm, VT220, tmux, screen).
    {"\x1b[A\x1b[B\x1b[C\x1b[D", {ext(72), ext(80), ext(77), ext(75)}},
    {"\x1bOA\x1bOB\x1bOC\x1bOD", {ext(72), ext(80), ext(77), ext(75)}},
    {"\x1b[H\x1b[F\x1bOH\x1bOF", {ext(71), ext(79), ext(71), ext(79)}},
    {"\x1b[1~\x1b[2~\x1b[3~\x1b[4~", {ext(71), ext(82), ext(83), ext(79)}},
    {"\x1b[5~\x1b[6~\x1b[7~\x1b[8~", {ext(73), ext(81), ext(71), ext(79)}},
    // Function keys: SS3 (xterm), CSI ~ (VT220, tmux), ESC [ [ (linux console).
    {"\x1bOP\x1bOQ\x1bOR\x1bOS", {ext(59), ext(60), ext(61), ext(62)}},
    {"\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~", {ext(59), ext(60), ext(61), ext(62), ext(63)}},
    {"\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", {ext(64), ext(65), ext(66), ext(67), ext(68)}},
    {"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", {ext(59), ext(60), ext(61), ext(62), ext(63)}},
    {"\x1b[23~\x1b[24~", {ext(133), ext(134)}},
    // Modifier parameters go into the flags.
    {"\x1b[1;5A", {ext(72, Ctrl)}},
    {"\x1b[1;2D", {ext(75, Shift)}},
    {"\x1b[1;3C", {ext(77, Alt)}},
    {"\x1b[1;6B", {ext(80, Shift | Ctrl)}},
    {"\x1b[1;9H", {ext(71, Alt)}},
    {"\x1b[5;5~", {ext(73, Ctrl)}},
    {"\x1b[15;2~", {ext(63, Shift)}},
    {"\x1b[1;2P\x1b[1;5S", {ext(59, Shift), ext(62, Ctrl)}},
    {"\x1bO5A\x1bO1;2Q", {ext(72, Ctrl), ext(60, Shift)}},
    {"\x1b[2$\x1b[5^", {ext(82, Shift), ext(73, Ctrl)}},
    {"\x1b[Z", {ext(15, Shift)}},
    // Keys reported by code point (CSI u).
    {"\x1b[97;5u\x1b[13;2u\x1b[27u", {ch(1, Ctrl), ch(13, Shift), Esc}},
    {"\x1b[64;5u\x1b[93;5u\x1b[49;5u\x1b[8364u", {ch(0, Ctrl), ch(0x1d, Ctrl), ch('1', Ctrl), Foreign}},
    // The keypad in application mode.
    {"\x1bOM\x1bOp\x1bOy\x1bOk", {Enter, ch('0'), ch('9'), ch('+')}},
    // Alt: ESC before a key.
    {"\x1bx", {ch('x', Alt)}},
    {"\x1b\r", {ch(13, Alt)}},
    {"\x1b\x7f", {ch(8, Alt)}},
    {"\x1b\xc3\xa9", {ch(130, Alt)}},
    {"\x1b\x1b[A", {ext(72, Alt)}},
    {"\x1b\x1bOP", {ext(59, Alt)}},
    {"\x1b\x01"
     "c",
     {ch(1, Alt), ch('c')}},
    {"\x1b\xe2\x82\xac", {foreignKey(Alt)}},
    // Sequences that are no key are swallowed whole; the byte after them is read as usual.
    {"\x1b[99~x", {ch('x')}},
    {"\x1b[200~y", {ch('y')}},
    {"\x1b[<0;10;5Mz", {ch('z')}},
    {"\x1b[I\x1b[Ow", {ch('w')}},
    {"\x1b[12;40Rv", {ch('v')}},
    {"\x1b[2Au", {ch('u')}},
    {"\x1b[?1;2ct", {ch('t')}},
    {"\x1bOzs", {ch('s')}},
    {"\x1b[[Zr", {ch('r')}},
    // A control byte breaks a sequence and counts by itself.
    {"\x1b[1\r", {Enter}},
    // A sequence longer than any key's is dropped to its final byte, however long it runs.
    {"\x1b[" + std::string(40, '1') + "Ax", {ch('x')}},
    {"\x1b[" + std::string(100000, '9') + ";5~y", {ch('y')}},
    {"\x1b\x1b[" + std::string(60, ';') + "$w", {ch('w')}},
    {"\x1bO" + std::string(50, '5') + "Pv", {ch('v')}},
    {"\x1b[" + std::string(40, '2') + "\x01" + "2", {ch(1), ch('2')}},
    {"\x1bO" + std::string(40, '3') + " 3", {ch(' '), ch('3')}},
    // Several keys in one read.
    {"ab\x1b[Bc\x1b[3~d", {ch('a'), ch('b'), ext(80), ch('c'), ext(83), ch('d')}},
};

TEST(KeyDecoder, DecodesCompleteInputWithoutWaiting) {
    for (const ImmediateCase& row : ImmediateCases) {
        KeyDecoder decoder;
        EXPECT_EQ(decodeWithoutTimeout(row.input, decoder), row.expected) << "input " << visibleBytes(row.input);
        EXPECT_FALSE(decoder.waitingForMore()) << "input " << visibleBytes(row.input);
    }
}

TEST(KeyDecoder, KeysCarryTheirScanCodes) {
    KeyDecoder decoder;
    const std::vector<KeyPress> keys = decodeWithoutTimeout(
        "\r\x7f\t"
        "a\x1b[A",
        decoder);
    ASSERT_EQ(keys.size(), 5u);
    EXPECT_EQ(keys[0].code, "\r");
    EXPECT_EQ(keys[0].scanCode, ScanCode::Enter);
    EXPECT_EQ(keys[1].code, "\b");
    EXPECT_EQ(keys[1].scanCode, ScanCode::Backspace);
    EXPECT_EQ(keys[2].code, "\t");
    EXPECT_EQ(keys[3].scanCode, 0);
    EXPECT_EQ(keys[4].code, std::string("\0H", 2));
    EXPECT_EQ(keys[4].scanCode, ScanCode::Up);
}

// Input that arrives in bursts with a pause (the Esc timeout) after each one.
struct TimedCase {
    std::vector<std::string> bursts;
    std::vector<KeyPress> expected;
};

const std::vector<TimedCase> TimedCases = {
    {{"\x1b"}, {Esc}},
    {{"\x1b\x1b"}, {Esc, Esc}},
    {{"\x1b", "\x1b"}, {Esc, Esc}},
    {{"\x1b", "x"}, {Esc, ch('x')}},
    {{"\x1b", "[A"}, {Esc, ch('['), ch('A')}},
    {{"\x1b\x1bx"}, {Esc, ch('x', Alt)}},
    {{"\x1b["}, {ch('[', Alt)}},
    {{"\x1bO"}, {ch('O', Alt)}},
    // Cut short: the part that came is dropped, not typed.
    {{"\x1b[1;5", "q"}, {ch('q')}},
    {{"\x1b[[", "q"}, {ch('q')}},
    {{"\xe2\x96", "q"}, {ch('q')}},
    {{"q\x1b"}, {ch('q'), Esc}},
    {{"\x1b[" + std::string(40, '1'), "5"}, {ch('5')}},
};

TEST(KeyDecoder, TimeoutSettlesWhatWasHeldBack) {
    for (const TimedCase& row : TimedCases) {
        std::string input;
        KeyDecoder decoder;
        std::vector<KeyPress> keys;
        for (const std::string& burst : row.bursts) {
            input += visibleBytes(burst) + " (pause) ";
            for (unsigned char b : burst) decoder.add(b);
            decoder.timeout();
            for (KeyPress& key : drain(decoder)) keys.push_back(key);
        }
        EXPECT_EQ(keys, row.expected) << "input " << input;
        EXPECT_FALSE(decoder.waitingForMore()) << "input " << input;
    }
}

TEST(KeyDecoder, LoneEscWaitsForTheTimeout) {
    KeyDecoder decoder;
    decoder.add(0x1B);
    EXPECT_FALSE(decoder.hasKey());
    EXPECT_TRUE(decoder.waitingForMore());
    decoder.add('[');
    decoder.add('1');
    EXPECT_FALSE(decoder.hasKey());
    EXPECT_TRUE(decoder.waitingForMore());
    decoder.add('~');
    ASSERT_TRUE(decoder.hasKey());
    EXPECT_EQ(decoder.takeKey(), ext(ScanCode::Home));
    EXPECT_FALSE(decoder.waitingForMore());
    // A timeout with nothing held back changes nothing.
    decoder.timeout();
    EXPECT_FALSE(decoder.hasKey());
}

}  // namespace
}  // namespace console
