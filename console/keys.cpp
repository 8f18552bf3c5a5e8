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

}  // namespace console
