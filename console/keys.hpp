#pragma once
// A key as the programs see it: one character, or NUL followed by a scan code for an extended key.
#include <cstdint>
#include <optional>
#include <string>

namespace console {

// Keyboard flag bits of a key press, as a trap's flags byte compares them.
namespace KeyFlags {
inline constexpr std::uint8_t RightShift = 0x01;
inline constexpr std::uint8_t LeftShift = 0x02;
inline constexpr std::uint8_t Ctrl = 0x04;
inline constexpr std::uint8_t Alt = 0x08;
}  // namespace KeyFlags

namespace ScanCode {
inline constexpr std::uint8_t Esc = 1;
inline constexpr std::uint8_t Backspace = 14;
inline constexpr std::uint8_t Tab = 15;
inline constexpr std::uint8_t Enter = 28;
inline constexpr std::uint8_t F1 = 59;  // F1..F10 are 59..68
inline constexpr std::uint8_t F2 = 60;
inline constexpr std::uint8_t F10 = 68;
inline constexpr std::uint8_t Home = 71;
inline constexpr std::uint8_t Up = 72;
inline constexpr std::uint8_t PgUp = 73;
inline constexpr std::uint8_t Left = 75;
inline constexpr std::uint8_t Right = 77;
inline constexpr std::uint8_t End = 79;
inline constexpr std::uint8_t Down = 80;
inline constexpr std::uint8_t PgDn = 81;
inline constexpr std::uint8_t Ins = 82;
inline constexpr std::uint8_t Del = 83;
}  // namespace ScanCode

struct KeyPress {
    // What readKey() hands out: one byte (a code page 437 character, 13 Enter, 27 Esc, 8 Backspace)
    // or two bytes, NUL and the scan code, for an extended key.
    std::string code;
    // The key's scan code; for ordinary characters only Esc, Enter, Backspace and Tab carry one,
    // since traps are defined on those alone.
    std::uint8_t scanCode = 0;
    std::uint8_t flags = 0;

    bool isExtended() const { return code.size() == 2 && code[0] == '\0'; }
    bool operator==(const KeyPress&) const = default;
};

KeyPress characterKey(unsigned char c, std::uint8_t flags = 0);
KeyPress extendedKey(std::uint8_t scan, std::uint8_t flags = 0);

// The key a program reads for `key`. A character typed with Alt held is no character: the PC
// keyboard gives an extended key of its own for it (Alt+1 is NUL 120, Alt+A NUL 30, Alt+Enter
// NUL 28), and nothing for a character none of its keys types. Alt+Space stays a blank.
std::optional<KeyPress> keyAsRead(const KeyPress& key);

}  // namespace console
