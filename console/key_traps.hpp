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
};

inline constexpr int TrapCount = 25;  // 1-10 F1-F10, 11-14 arrows, 15 on user keys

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
bool anyEventPending(const KeyTrapTable& table);
// The next trap whose event may run now (on, with an event); 0 when none.
int nextDispatchableTrap(const KeyTrapTable& table);
void holdAllTraps(KeyTrapTable& table);
void releaseAllTraps(KeyTrapTable& table);

}  // namespace console
