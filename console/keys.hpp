#pragma once
// A key as the programs see it: one character, or NUL followed by a scan code for an extended key.
#include <array>
#include <cstddef>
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
// A character typed that code page 437 has no glyph for. No PC key has this code, so it is an
// extended key that no choice, trap or line entry takes, and yet it ends a wait for any key.
inline constexpr std::uint8_t Foreign = 255;
}  // namespace ScanCode

struct KeyPress {
    // What readKey() hands out: one byte (a code page 437 character, 13 Enter, 27 Esc, 8 Backspace,
    // a control character such as 1 for Ctrl+A or 0 for Ctrl+@) or two bytes, NUL and the scan
    // code, for an extended key. The length tells the two apart, never the first byte alone.
    std::string code;
    // The key's scan code; for ordinary characters only Esc, Enter, Backspace and Tab carry one,
    // since traps are defined on those alone.
    std::uint8_t scanCode = 0;
    std::uint8_t flags = 0;

    [[nodiscard]] bool isExtended() const { return code.size() == 2 && code[0] == '\0'; }
    bool operator==(const KeyPress&) const = default;
};

KeyPress characterKey(unsigned char c, std::uint8_t flags = 0);
KeyPress extendedKey(std::uint8_t scan, std::uint8_t flags = 0);
// A typed character that code page 437 lacks.
KeyPress foreignKey(std::uint8_t flags = 0);

// The key a program reads for `key`. A character typed with Alt held is no character: the PC
// keyboard gives an extended key of its own for it (Alt+1 is NUL 120, Alt+A NUL 30, Alt+Enter
// NUL 28), and nothing for a character none of its keys types. Alt+Space stays a blank.
std::optional<KeyPress> keyAsRead(const KeyPress& key);

// The keyboard's type-ahead buffer. The PC's held 15 keys and lost a key typed into a full one;
// so does this, so a paste or a held key cannot run on for minutes after it ends, nor answer more
// than 15 questions by itself. A fixed ring: taking a key costs the same however many wait.
class TypeAhead {
public:
    static constexpr std::size_t Capacity = 15;
    // False when the buffer is full and the key is lost.
    bool push(KeyPress key);
    std::optional<KeyPress> take();
    [[nodiscard]] bool empty() const { return count_ == 0; }
    [[nodiscard]] std::size_t size() const { return count_; }

private:
    std::array<KeyPress, Capacity> keys_{};
    std::size_t first_ = 0;
    std::size_t count_ = 0;
};

}  // namespace console
