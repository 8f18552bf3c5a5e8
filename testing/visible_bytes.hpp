#pragma once
// Terminal bytes as a test message shows them: ESC by name, other controls as \xNN.
#include <cstdio>
#include <string>
#include <string_view>

namespace console {

inline std::string visibleBytes(std::string_view bytes) {
    std::string out;
    for (const unsigned char c : bytes) {
        if (c == 0x1B) {
            out += "ESC";
        } else if (c < 0x20 || c >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace console
