#include "console/keys.hpp"

namespace console {

KeyPress characterKey(unsigned char c, std::uint8_t flags) {
    KeyPress key;
    key.code = std::string(1, static_cast<char>(c));
    key.flags = flags;
    switch (c) {
        case 27: key.scanCode = ScanCode::Esc; break;
        case 13: key.scanCode = ScanCode::Enter; break;
        case 8: key.scanCode = ScanCode::Backspace; break;
        case 9: key.scanCode = ScanCode::Tab; break;
        default: break;
    }
    return key;
}

KeyPress extendedKey(std::uint8_t scan, std::uint8_t flags) {
    KeyPress key;
    key.code = std::string(1, '\0') + static_cast<char>(scan);
    key.scanCode = scan;
    key.flags = flags;
    return key;
}

KeyPress foreignKey(std::uint8_t flags) { return extendedKey(ScanCode::Foreign, flags); }

bool TypeAhead::push(KeyPress key) {
    if (count_ == Capacity) return false;
    keys_[(first_ + count_) % Capacity] = std::move(key);
    ++count_;
    return true;
}

std::optional<KeyPress> TypeAhead::take() {
    if (count_ == 0) return std::nullopt;
    KeyPress key = std::move(keys_[first_]);
    first_ = (first_ + 1) % Capacity;
    --count_;
    return key;
}

namespace {

// The scan code of the key that types each printable ASCII character on the PC keyboard, from
// blank (0x20) to backquote (0x60); shifted characters share their key's, and the rest of ASCII
// is typed on the keys of these (see keyOfCharacter).
// clang-format off
constexpr std::uint8_t KeyOfCharacter[0x41] = {
    // blank ! " # $ % & ' ( ) * + , - . /
    57, 2, 40, 4, 5, 6, 8, 40, 10, 11, 9, 13, 51, 12, 52, 53,
    // 0-9
    11, 2, 3, 4, 5, 6, 7, 8, 9, 10,
    // : ; < = > ? @
    39, 39, 51, 13, 52, 53, 3,
    // A-Z
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50, 49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,
    // [ \ ] ^ _ `
    26, 43, 27, 7, 12, 41,
};
// clang-format on

std::uint8_t keyOfCharacter(unsigned char c) {
    // a-z on the keys of A-Z, { | } on those of [ \ ], and ~ on that of `.
    if (c >= 'a' && c <= '}') c = static_cast<unsigned char>(c - 0x20);
    if (c == '~') c = '`';
    return KeyOfCharacter[c - 0x20];
}

// Alt with a key of the top row gives 120 (1) to 131 (=) instead of the key's own scan code.
constexpr std::uint8_t altCode(std::uint8_t scan) { return scan >= 2 && scan <= 13 ? scan + 118 : scan; }

}  // namespace

std::optional<KeyPress> keyAsRead(const KeyPress& key) {
    if (((key.flags & KeyFlags::Alt) == 0) || key.isExtended() || key.code.size() != 1) return key;
    const auto c = static_cast<unsigned char>(key.code[0]);
    if (c == ' ') return key;
    switch (c) {
        case 27: return extendedKey(ScanCode::Esc, key.flags);
        case 13: return extendedKey(ScanCode::Enter, key.flags);
        case 8: return extendedKey(ScanCode::Backspace, key.flags);
        case 9: return extendedKey(165, key.flags);  // Alt+Tab
        default: break;
    }
    if (c < 0x20 || c > 0x7E) return std::nullopt;
    return extendedKey(altCode(keyOfCharacter(c)), key.flags);
}

}  // namespace console
