#pragma once
// The messages a device sends, parsed strictly (a flat JSON object with only the fields its kind
// has), and the one message it is sent: the game as that device should show it.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "quiz/core/game_news.hpp"

namespace quiz {

inline constexpr std::size_t MaxDeviceMessageBytes = 1024;

struct JoinMessage {
    std::string code;
    int player = 0;    // 1-3
    std::string name;  // as typed, UTF-8; empty to join a player as a team member
};
struct ResumeMessage {
    std::string token;
};
struct KeyMessage {
    std::string key;  // "a" to "d", "enter"
};
struct CellMessage {
    int cell = 0;  // 1-20
};
using DeviceMessage = std::variant<JoinMessage, ResumeMessage, KeyMessage, CellMessage>;

// None for anything but one well-formed message of a known kind; the connection then goes.
std::optional<DeviceMessage> parseDeviceMessage(std::string_view text);

// Who has joined, as the devices are shown it.
struct RosterNews {
    std::array<std::string, 3> names{};  // code page 437
    std::array<int, 3> devices{};
    bool open = false;  // the join screen is up
};

// The state for one device: `player` is its own (0 before it joins); `refusal` a reason to show.
std::string stateMessage(const GameNews& news, const RosterNews& roster, int player, std::string_view refusal);
// The answer to a join or a resume: the device keeps `token` to come back as the same player.
std::string joinedMessage(int player, std::string_view token);

}  // namespace quiz
