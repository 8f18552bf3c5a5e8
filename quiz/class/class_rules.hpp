#pragma once
// What a class's devices may do, as pure policy: the names they bring, the keys they may send at
// a wait, the way to a picked cell, and how often a wrong join code may be tried.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/keys.hpp"
#include "quiz/core/game_news.hpp"

namespace quiz {

inline constexpr std::size_t DeviceNameLength = 14;

// A name typed on a device as the quiz may show it: its code page 437 characters that are
// printable (others dropped), cut to the length of a typed name. Empty when nothing is left.
std::string deviceName(std::string_view utf8);

// The key a device's button stands for ("a" to "d", "enter"); none for anything else.
std::optional<console::KeyPress> deviceKey(std::string_view name);

// Whether the game takes `key` now from a device of `player`: it is that player's turn and the
// game waits for this key.
bool mayPress(const GameNews& news, int player, const console::KeyPress& key);

// The next key on the way from the box's cell to `target`, by the shortest way round the board;
// Enter once the box stands on it.
console::KeyPress stepTowards(int cursor, int target);

// Wrong join codes from one address: `MaxWrong` in a `WindowMs`, then refused for `BlockMs`,
// however right the next code.
class CodeAttempts {
public:
    static constexpr int MaxWrong = 10;
    static constexpr std::int64_t WindowMs = 60'000;
    static constexpr std::int64_t BlockMs = 120'000;
    [[nodiscard]] bool allowed(std::int64_t nowMs) const { return nowMs >= blockedUntilMs_; }
    void wrong(std::int64_t nowMs);
    // Nothing left to remember: the entry may go.
    [[nodiscard]] bool forgotten(std::int64_t nowMs) const {
        return allowed(nowMs) && nowMs - windowStartMs_ >= WindowMs;
    }

private:
    std::int64_t windowStartMs_ = 0;
    int wrongCount_ = 0;
    std::int64_t blockedUntilMs_ = 0;
};

}  // namespace quiz
