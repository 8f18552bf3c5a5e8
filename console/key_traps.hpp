#pragma once
// Key traps as pure policy: which key a trap catches, its state, and its pending event.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "console/keys.hpp"

namespace console {

enum class TrapState { Off, On, Held };

struct KeyTrap {
    TrapState state = TrapState::Off;
    bool eventPending = false;
    std::uint8_t flags = 0;     // user keys (15 on) only
    std::uint8_t scanCode = 0;  // user keys only; 0 until defined
    std::function<void()> handler;
    unsigned bindingId = 0;  // which registration the handler came from
};

// The trap numbers with a fixed key: F1-F10 are 1-10, the arrows 11-14; user keys are 15 on.
namespace TrapNumber {
inline constexpr int F1 = 1;
inline constexpr int F2 = 2;
inline constexpr int F10 = 10;
inline constexpr int Up = 11;
inline constexpr int Left = 12;
inline constexpr int Right = 13;
inline constexpr int Down = 14;
inline constexpr int FirstUserKey = 15;
}  // namespace TrapNumber

inline constexpr int TrapCount = 25;

struct KeyTrapTable {
    std::array<KeyTrap, TrapCount + 1> traps{};  // index 0 unused
    // While the error handler runs every trap is held; the states before are kept here.
    std::optional<std::array<TrapState, TrapCount + 1>> savedStates;
};

// The trap (1..TrapCount) that would catch the key, whatever its state; 0 when none.
int trapForKey(const KeyTrapTable& table, const KeyPress& key);
// Records the event when a trap that is on or held catches the key; true when the key was taken.
bool catchKey(KeyTrapTable& table, const KeyPress& key);
void switchTrap(KeyTrapTable& table, int trap, TrapState state);
// The next trap whose event may run now (on, with an event); 0 when none.
int nextDispatchableTrap(const KeyTrapTable& table);
void holdAllTraps(KeyTrapTable& table);
void releaseAllTraps(KeyTrapTable& table);

}  // namespace console
