#include "console/window/sdl_keys.hpp"

#include <array>
#include <utility>

#include "console/cp437.hpp"

namespace console {
namespace {

// The bytes of the UTF-8 character at the front (1 for a byte that starts none).
std::size_t utf8CharacterLength(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text.front());
    std::size_t length = 1;
    if ((lead & 0xE0) == 0xC0) length = 2;
    if ((lead & 0xF0) == 0xE0) length = 3;
    if ((lead & 0xF8) == 0xF0) length = 4;
    std::size_t k = 1;
    while (k < length && k < text.size() && (static_cast<unsigned char>(text[k]) & 0xC0) == 0x80) ++k;
    return k;
}

// SDL names keys by their USB usage, so the table goes by the place of the key, not its letter.
constexpr std::pair<SDL_Scancode, std::uint8_t> ScanCodes[] = {
    {SDL_SCANCODE_ESCAPE, 1},
    {SDL_SCANCODE_1, 2},
    {SDL_SCANCODE_2, 3},
    {SDL_SCANCODE_3, 4},
    {SDL_SCANCODE_4, 5},
    {SDL_SCANCODE_5, 6},
    {SDL_SCANCODE_6, 7},
    {SDL_SCANCODE_7, 8},
    {SDL_SCANCODE_8, 9},
    {SDL_SCANCODE_9, 10},
    {SDL_SCANCODE_0, 11},
    {SDL_SCANCODE_MINUS, 12},
    {SDL_SCANCODE_EQUALS, 13},
    {SDL_SCANCODE_BACKSPACE, 14},
    {SDL_SCANCODE_TAB, 15},
    {SDL_SCANCODE_Q, 16},
    {SDL_SCANCODE_W, 17},
    {SDL_SCANCODE_E, 18},
    {SDL_SCANCODE_R, 19},
    {SDL_SCANCODE_T, 20},
    {SDL_SCANCODE_Y, 21},
    {SDL_SCANCODE_U, 22},
    {SDL_SCANCODE_I, 23},
    {SDL_SCANCODE_O, 24},
    {SDL_SCANCODE_P, 25},
    {SDL_SCANCODE_LEFTBRACKET, 26},
    {SDL_SCANCODE_RIGHTBRACKET, 27},
    {SDL_SCANCODE_RETURN, 28},
    {SDL_SCANCODE_LCTRL, 29},
    {SDL_SCANCODE_A, 30},
    {SDL_SCANCODE_S, 31},
    {SDL_SCANCODE_D, 32},
    {SDL_SCANCODE_F, 33},
    {SDL_SCANCODE_G, 34},
    {SDL_SCANCODE_H, 35},
    {SDL_SCANCODE_J, 36},
    {SDL_SCANCODE_K, 37},
    {SDL_SCANCODE_L, 38},
    {SDL_SCANCODE_SEMICOLON, 39},
    {SDL_SCANCODE_APOSTROPHE, 40},
    {SDL_SCANCODE_GRAVE, 41},
    {SDL_SCANCODE_LSHIFT, 42},
    {SDL_SCANCODE_BACKSLASH, 43},
    {SDL_SCANCODE_NONUSHASH, 43},
    {SDL_SCANCODE_Z, 44},
    {SDL_SCANCODE_X, 45},
    {SDL_SCANCODE_C, 46},
    {SDL_SCANCODE_V, 47},
    {SDL_SCANCODE_B, 48},
    {SDL_SCANCODE_N, 49},
    {SDL_SCANCODE_M, 50},
    {SDL_SCANCODE_COMMA, 51},
    {SDL_SCANCODE_PERIOD, 52},
    {SDL_SCANCODE_SLASH, 53},
    {SDL_SCANCODE_RSHIFT, 54},
    {SDL_SCANCODE_KP_MULTIPLY, 55},
    {SDL_SCANCODE_LALT, 56},
    {SDL_SCANCODE_SPACE, 57},
    {SDL_SCANCODE_CAPSLOCK, 58},
    {SDL_SCANCODE_F1, 59},
    {SDL_SCANCODE_F2, 60},
    {SDL_SCANCODE_F3, 61},
    {SDL_SCANCODE_F4, 62},
    {SDL_SCANCODE_F5, 63},
    {SDL_SCANCODE_F6, 64},
    {SDL_SCANCODE_F7, 65},
    {SDL_SCANCODE_F8, 66},
    {SDL_SCANCODE_F9, 67},
    {SDL_SCANCODE_F10, 68},
    {SDL_SCANCODE_NUMLOCKCLEAR, 69},
    {SDL_SCANCODE_SCROLLLOCK, 70},
    {SDL_SCANCODE_KP_7, 71},
    {SDL_SCANCODE_KP_8, 72},
    {SDL_SCANCODE_KP_9, 73},
    {SDL_SCANCODE_KP_MINUS, 74},
    {SDL_SCANCODE_KP_4, 75},
    {SDL_SCANCODE_KP_5, 76},
    {SDL_SCANCODE_KP_6, 77},
    {SDL_SCANCODE_KP_PLUS, 78},
    {SDL_SCANCODE_KP_1, 79},
    {SDL_SCANCODE_KP_2, 80},
    {SDL_SCANCODE_KP_3, 81},
    {SDL_SCANCODE_KP_0, 82},
    {SDL_SCANCODE_KP_PERIOD, 83},
    {SDL_SCANCODE_NONUSBACKSLASH, 86},
    {SDL_SCANCODE_F11, 87},
    {SDL_SCANCODE_F12, 88},
    // The enhanced keyboard's grey keys share the codes of their keypad twins.
    {SDL_SCANCODE_KP_ENTER, 28},
    {SDL_SCANCODE_RCTRL, 29},
    {SDL_SCANCODE_KP_DIVIDE, 53},
    {SDL_SCANCODE_RALT, 56},
    {SDL_SCANCODE_HOME, 71},
    {SDL_SCANCODE_UP, 72},
    {SDL_SCANCODE_PAGEUP, 73},
    {SDL_SCANCODE_LEFT, 75},
    {SDL_SCANCODE_RIGHT, 77},
    {SDL_SCANCODE_END, 79},
    {SDL_SCANCODE_DOWN, 80},
    {SDL_SCANCODE_PAGEDOWN, 81},
    {SDL_SCANCODE_INSERT, 82},
    {SDL_SCANCODE_DELETE, 83},
};

bool isModifier(SDL_Keycode sym) {
    switch (sym) {
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
        case SDLK_LCTRL:
        case SDLK_RCTRL:
        case SDLK_LALT:
        case SDLK_RALT:
        case SDLK_LGUI:
        case SDLK_RGUI:
        case SDLK_MODE:
        case SDLK_CAPSLOCK:
        case SDLK_NUMLOCKCLEAR:
        case SDLK_SCROLLLOCK: return true;
        default: return false;
    }
}

// Keys that are extended keys whatever is held, with the codes the terminal's keys have too.
std::optional<std::uint8_t> extendedScan(SDL_Keycode sym) {
    if (sym >= SDLK_F1 && sym <= SDLK_F10) return static_cast<std::uint8_t>(ScanCode::F1 + (sym - SDLK_F1));
    switch (sym) {
        // F11 and F12 carry the enhanced keyboard's codes in the extended key.
        case SDLK_F11: return 133;
        case SDLK_F12: return 134;
        case SDLK_UP: return ScanCode::Up;
        case SDLK_DOWN: return ScanCode::Down;
        case SDLK_LEFT: return ScanCode::Left;
        case SDLK_RIGHT: return ScanCode::Right;
        case SDLK_HOME: return ScanCode::Home;
        case SDLK_END: return ScanCode::End;
        case SDLK_PAGEUP: return ScanCode::PgUp;
        case SDLK_PAGEDOWN: return ScanCode::PgDn;
        case SDLK_INSERT: return ScanCode::Ins;
        case SDLK_DELETE: return ScanCode::Del;
        default: return std::nullopt;
    }
}

// The keypad's keys: a character with Num Lock on (Shift turns it round, as on the PC), else the
// cursor key printed under it.
struct KeypadKey {
    SDL_Keycode sym;
    char character;
    std::uint8_t cursorScan;  // 0: none
};
constexpr std::array<KeypadKey, 11> KeypadKeys = {{
    {SDLK_KP_0, '0', ScanCode::Ins},
    {SDLK_KP_1, '1', ScanCode::End},
    {SDLK_KP_2, '2', ScanCode::Down},
    {SDLK_KP_3, '3', ScanCode::PgDn},
    {SDLK_KP_4, '4', ScanCode::Left},
    {SDLK_KP_5, '5', 0},
    {SDLK_KP_6, '6', ScanCode::Right},
    {SDLK_KP_7, '7', ScanCode::Home},
    {SDLK_KP_8, '8', ScanCode::Up},
    {SDLK_KP_9, '9', ScanCode::PgUp},
    {SDLK_KP_PERIOD, '.', ScanCode::Del},
}};

// The control character a terminal sends for Ctrl and the key: a letter, or one of the keys that
// xterm gives @ [ \ ] ^ _ for (Ctrl+2 and Ctrl+Space are NUL, Ctrl+6 is 30, Ctrl+- and Ctrl+/
// are 31).
std::optional<unsigned char> controlCharacter(char character) {
    if (character >= 'a' && character <= 'z') return static_cast<unsigned char>(character - 'a' + 1);
    switch (character) {
        case '@':
        case '2':
        case ' ': return 0;
        case '[': return 27;
        case '\\': return 28;
        case ']': return 29;
        case '^':
        case '6': return 30;
        case '_':
        case '-':
        case '/': return 31;
        default: return std::nullopt;
    }
}

KeyPress withScan(KeyPress key, std::uint8_t scan) {
    key.scanCode = scan;
    return key;
}

// A key that types a character: the character it would type if no text event came.
SdlKey typedKey(char character, std::uint8_t scan, std::uint8_t flags) {
    return SdlKey{withScan(characterKey(static_cast<unsigned char>(character), flags), scan), true};
}

}  // namespace

std::uint8_t pcScanCode(SDL_Scancode scancode) {
    for (const auto& [sdl, pc] : ScanCodes) {
        if (sdl == scancode) return pc;
    }
    return 0;
}

std::uint8_t keyFlags(std::uint16_t modifiers) {
    std::uint8_t flags = 0;
    if ((modifiers & KMOD_RSHIFT) != 0) flags |= KeyFlags::RightShift;
    if ((modifiers & KMOD_LSHIFT) != 0) flags |= KeyFlags::LeftShift;
    if ((modifiers & KMOD_CTRL) != 0) flags |= KeyFlags::Ctrl;
    if ((modifiers & KMOD_ALT) != 0) flags |= KeyFlags::Alt;
    return flags;
}

SdlKey mapSdlKey(const SDL_Keysym& keysym) {
    const SDL_Keycode sym = keysym.sym;
    if (isModifier(sym)) return {};
    const std::uint8_t flags = keyFlags(keysym.mod);
    const std::uint8_t scan = pcScanCode(keysym.scancode);
    const bool shift = (keysym.mod & KMOD_SHIFT) != 0;
    const bool ctrl = (keysym.mod & KMOD_CTRL) != 0;
    const bool alt = (keysym.mod & KMOD_ALT) != 0;

    if (const auto extended = extendedScan(sym)) return SdlKey{extendedKey(*extended, flags), false};
    switch (sym) {
        case SDLK_ESCAPE: return SdlKey{characterKey(27, flags), false};
        case SDLK_RETURN:
        case SDLK_RETURN2:
        case SDLK_KP_ENTER: return SdlKey{characterKey(13, flags), false};
        case SDLK_BACKSPACE: return SdlKey{characterKey(8, flags), false};
        // Shift-Tab is NUL 15 on the PC keyboard.
        case SDLK_TAB: return SdlKey{shift ? extendedKey(ScanCode::Tab, flags) : characterKey(9, flags), false};
        default: break;
    }
    for (const KeypadKey& pad : KeypadKeys) {
        if (pad.sym != sym) continue;
        const bool numbers = ((keysym.mod & KMOD_NUM) != 0) != shift;
        if (numbers && !ctrl && !alt) return typedKey(pad.character, scan, flags);
        if (pad.cursorScan == 0) return {};
        return SdlKey{extendedKey(pad.cursorScan, flags), false};
    }
    switch (sym) {
        case SDLK_KP_PLUS: return typedKey('+', scan, flags);
        case SDLK_KP_MINUS: return typedKey('-', scan, flags);
        case SDLK_KP_MULTIPLY: return typedKey('*', scan, flags);
        case SDLK_KP_DIVIDE: return typedKey('/', scan, flags);
        default: break;
    }
    if (sym < 32 || sym > 126) return {};
    const char character = static_cast<char>(sym);
    // Alt and a key types nothing: it comes as its character with the Alt flag, as from the
    // terminal, and the console reads it as the PC gives it (NUL and the key's Alt code). Ctrl and a
    // letter is its control character.
    if (alt)
        return scan != 0 ? SdlKey{withScan(characterKey(static_cast<unsigned char>(character), flags), scan), false}
                         : SdlKey{};
    if (ctrl) {
        if (const auto control = controlCharacter(character)) {
            return SdlKey{withScan(characterKey(*control, flags), scan), false};
        }
        return {};
    }
    const bool capitals = shift != ((keysym.mod & KMOD_CAPS) != 0);
    if (capitals && character >= 'a' && character <= 'z')
        return typedKey(static_cast<char>(character - 'a' + 'A'), scan, flags);
    return typedKey(character, scan, flags);
}

void SdlKeyAssembler::keyDown(const SDL_Keysym& keysym) {
    endOfEvents();
    SdlKey mapped = mapSdlKey(keysym);
    textTaken_ = false;
    if (mapped.typesText) {
        awaitingText_ = std::move(mapped.key);
        return;
    }
    if (mapped.key) keys_.push_back(std::move(*mapped.key));
    textTaken_ = true;
}

void SdlKeyAssembler::text(std::string_view utf8, std::uint16_t modifiers) {
    if (!awaitingText_ && textTaken_) return;
    const std::uint8_t scan = awaitingText_ ? awaitingText_->scanCode : 0;
    const std::uint8_t flags = awaitingText_ ? awaitingText_->flags : keyFlags(modifiers);
    awaitingText_.reset();
    textTaken_ = true;
    // A character the code page lacks is still a key, as from the terminal.
    while (!utf8.empty()) {
        std::size_t bad = utf8.size();
        const auto cp437 = utf8ToCp437(utf8, &bad);
        const std::string good = cp437 ? *cp437 : utf8ToCp437(utf8.substr(0, bad)).value_or(std::string());
        for (unsigned char c : good) {
            if (c < 32 || c == 127) continue;
            keys_.push_back(withScan(characterKey(c, flags), scan));
        }
        if (cp437) return;
        keys_.push_back(foreignKey(flags));
        utf8.remove_prefix(bad + utf8CharacterLength(utf8.substr(bad)));
    }
}

void SdlKeyAssembler::endOfEvents() {
    if (!awaitingText_) return;
    keys_.push_back(std::move(*awaitingText_));
    awaitingText_.reset();
    textTaken_ = true;
}

std::optional<KeyPress> SdlKeyAssembler::take() {
    if (keys_.empty()) return std::nullopt;
    KeyPress key = std::move(keys_.front());
    keys_.pop_front();
    return key;
}

}  // namespace console
