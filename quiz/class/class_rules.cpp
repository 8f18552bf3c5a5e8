/*
 * Decides what a device may put into the game, without touching sockets or the game itself. Names
 * and key names from a device are reduced to what the quiz can show or take, a picked cell is
 * turned into one key press at a time, and wrong join codes are counted against times the caller
 * passes in.
 */
#include "quiz/class/class_rules.hpp"

#include <algorithm>

#include "console/cp437.hpp"

namespace quiz {

std::string deviceName(std::string_view utf8) {
    std::string name;
    std::size_t i = 0;
    while (i < utf8.size() && name.size() < DeviceNameLength) {
        // One UTF-8 sequence at a time, so a bad byte drops only itself.
        std::size_t length = 1;
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead >= 0xF0) {
            length = 4;
        } else if (lead >= 0xE0) {
            length = 3;
        } else if (lead >= 0xC0) {
            length = 2;
        }
        // A sequence cut off by the end of the text is shortened, so i cannot run past the end.
        length = std::min(length, utf8.size() - i);
        const auto mapped = console::utf8ToCp437(utf8.substr(i, length));
        if (!mapped || mapped->size() != 1) {
            ++i;
            continue;
        }
        i += length;
        const auto code = static_cast<unsigned char>((*mapped)[0]);
        // What a typed name may hold: no control codes, no DEL, no blank that shows as nothing.
        if (code < 32 || code == 127 || code == 255) continue;
        name += static_cast<char>(code);
    }
    return name;
}

std::optional<console::KeyPress> deviceKey(std::string_view name) {
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'd')
        return console::characterKey(static_cast<unsigned char>(name[0]));
    if (name == "enter") return console::characterKey('\r');
    return std::nullopt;
}

bool mayPress(const GameNews& news, int player, const console::KeyPress& key) {
    // Player 0, a device that has not joined, is refused even when turnPlayer is 0 as well.
    if (player < 1 || player != news.turnPlayer) return false;
    return std::find(news.keys.begin(), news.keys.end(), key) != news.keys.end();
}

console::KeyPress stepTowards(int cursor, int target) {
    const int rowNow = (cursor - 1) / CategoryCount;
    const int rowTo = (target - 1) / CategoryCount;
    const int columnNow = (cursor - 1) % CategoryCount;
    const int columnTo = (target - 1) % CategoryCount;
    if (rowNow != rowTo) {
        // Adding LevelCount keeps the remainder from going negative: with four rows, row 3 to row
        // 0 gives 1, one step down over the edge. A tie goes down.
        const int down = (rowTo - rowNow + LevelCount) % LevelCount;
        return console::extendedKey(down * 2 <= LevelCount ? console::ScanCode::Down : console::ScanCode::Up);
    }
    if (columnNow != columnTo) {
        const int right = (columnTo - columnNow + CategoryCount) % CategoryCount;
        return console::extendedKey(right * 2 <= CategoryCount ? console::ScanCode::Right : console::ScanCode::Left);
    }
    return console::characterKey('\r');
}

void CodeAttempts::wrong(std::int64_t nowMs) {
    // The first wrong code after a window has run out opens the next window and is counted in it.
    if (nowMs - windowStartMs_ >= WindowMs) {
        windowStartMs_ = nowMs;
        wrongCount_ = 0;
    }
    if (++wrongCount_ >= MaxWrong) {
        blockedUntilMs_ = nowMs + BlockMs;
        wrongCount_ = 0;
    }
}

}  // namespace quiz
