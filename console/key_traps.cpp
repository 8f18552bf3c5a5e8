/*
 * Matches keys to traps and keeps their states and pending events; no handler is called here.
 * catchKey marks an event on a trap that is on or held, and nextDispatchableTrap reports it only
 * once the trap is on, lowest number first. The event stays set until the caller clears it or the
 * trap goes off. Between holdAllTraps and releaseAllTraps, savedStates being set makes switchTrap
 * write to the saved copy as well.
 */
#include "console/key_traps.hpp"

namespace console {
namespace {

// Scan codes of the arrow traps, from TrapNumber::Up on.
constexpr std::uint8_t ArrowTrapScan[] = {ScanCode::Up, ScanCode::Left, ScanCode::Right, ScanCode::Down};

}  // namespace

int trapForKey(const KeyTrapTable& table, const KeyPress& key) {
    if (key.isExtended()) {
        if (key.scanCode >= ScanCode::F1 && key.scanCode <= ScanCode::F10) {
            // F3 has scan code 61, so 61 - 59 + 1 gives trap 3.
            return key.scanCode - ScanCode::F1 + TrapNumber::F1;
        }
        // The array order must follow TrapNumber: Down sits at index 3, and 11 + 3 is trap 14.
        for (int i = 0; i < 4; ++i) {
            if (key.scanCode == ArrowTrapScan[i]) return TrapNumber::Up + i;
        }
    }
    for (int trap = TrapNumber::FirstUserKey; trap <= TrapCount; ++trap) {
        const KeyTrap& t = table.traps[trap];
        // Ordinary characters carry scan code 0 as well, so without the first test a plain letter
        // would match an undefined user trap.
        if (t.scanCode != 0 && t.scanCode == key.scanCode && t.flags == key.flags) return trap;
    }
    return 0;
}

bool catchKey(KeyTrapTable& table, const KeyPress& key) {
    const int trap = trapForKey(table, key);
    if (trap == 0) return false;
    KeyTrap& t = table.traps[trap];
    if (t.state == TrapState::Off) return false;
    t.eventPending = true;
    return true;
}

void switchTrap(KeyTrapTable& table, int trap, TrapState state) {
    if (trap < 1 || trap > TrapCount) return;
    if (table.savedStates) {
        // The error handler holds every trap; a switch meanwhile takes effect when it ends.
        (*table.savedStates)[trap] = state;
        // Off stops the catching at once, while On becomes Held, so keys are recorded but wait for
        // the release.
        if (state == TrapState::Off)
            table.traps[trap].state = TrapState::Off;
        else
            table.traps[trap].state = TrapState::Held;
        if (state == TrapState::Off) table.traps[trap].eventPending = false;
        return;
    }
    // Switching a trap off forgets its event; holding or switching on keeps it for delivery.
    if (state == TrapState::Off) table.traps[trap].eventPending = false;
    table.traps[trap].state = state;
}

int nextDispatchableTrap(const KeyTrapTable& table) {
    for (int trap = 1; trap <= TrapCount; ++trap) {
        const KeyTrap& t = table.traps[trap];
        if (t.eventPending && t.state == TrapState::On) return trap;
    }
    return 0;
}

void holdAllTraps(KeyTrapTable& table) {
    // A second hold would save Held over the real states, and the release could not bring them
    // back.
    if (table.savedStates) return;
    std::array<TrapState, TrapCount + 1> states{};
    for (int trap = 1; trap <= TrapCount; ++trap) {
        states[trap] = table.traps[trap].state;
        if (table.traps[trap].state == TrapState::On) table.traps[trap].state = TrapState::Held;
    }
    table.savedStates = states;
}

void releaseAllTraps(KeyTrapTable& table) {
    if (!table.savedStates) return;
    for (int trap = 1; trap <= TrapCount; ++trap) table.traps[trap].state = (*table.savedStates)[trap];
    table.savedStates.reset();
}

}  // namespace console
