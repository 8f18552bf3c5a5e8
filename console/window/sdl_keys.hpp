#pragma once
// SDL's key events as the console's keys: the PC scan code of the key's place on the keyboard,
// the Shift, Ctrl and Alt state as the keyboard-flags byte, and the character from SDL's text
// events, which know the keyboard layout. No SDL call is made here, so a table tests it.
#include <SDL_keyboard.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>

#include "console/keys.hpp"

namespace console {

// The PC keyboard's scan code of the key at SDL's place; 0 for a key the PC keyboard lacks.
std::uint8_t pcScanCode(SDL_Scancode scancode);
// The keyboard-flags byte of SDL's modifier state. AltGr (SDL's MODE) picks characters on many
// layouts and is not taken for Alt.
std::uint8_t keyFlags(std::uint16_t modifiers);

struct SdlKey {
    // The key as it goes out if no text event follows; nothing for a key that gives no key
    // (a modifier alone, an unknown key).
    std::optional<KeyPress> key;
    // The key types a character: the text event that follows it tells which, for the layout.
    bool typesText = false;
};
SdlKey mapSdlKey(const SDL_Keysym& keysym);

// Joins a key-down event with the text event SDL sends after it: one KeyPress for each character,
// with the key's scan code and flags.
class SdlKeyAssembler {
public:
    void keyDown(const SDL_Keysym& keysym);
    // Text from SDL; `modifiers` is the state now, for text that no key-down announced.
    void text(std::string_view utf8, std::uint16_t modifiers);
    // Every event SDL had is in: a key still waiting for its text goes out as it is.
    void endOfEvents();
    std::optional<KeyPress> take();
    [[nodiscard]] bool empty() const { return keys_.empty(); }

private:
    std::deque<KeyPress> keys_;
    std::optional<KeyPress> awaitingText_;
    // The last key-down already gave its key; the text it brings is not another one.
    bool textTaken_ = false;
};

}  // namespace console
