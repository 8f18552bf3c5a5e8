/*
 * Checks the key mapping and the assembler against tables of hand-built SDL events, with no window
 * and no SDL call. The first test sends single keysyms through mapSdlKey, then through keyAsRead
 * and trapForKey, so a row covers the path from a pressed key to the bytes a program reads and the
 * trap that catches it. The second test plays batches of key-down and text events into a fresh
 * SdlKeyAssembler and compares the whole list of keys that comes out. Both loop over their rows
 * and put the row's name in the failure message.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "console/key_traps.hpp"
#include "console/keys.hpp"
#include "console/window/sdl_keys.hpp"

namespace console {
namespace {

// The modifier bits have the type of SDL_Keysym's mod field, so rows can join them with | and pass
// them straight on.
constexpr std::uint16_t None = KMOD_NONE;
constexpr std::uint16_t LShift = KMOD_LSHIFT;
constexpr std::uint16_t RShift = KMOD_RSHIFT;
constexpr std::uint16_t LCtrl = KMOD_LCTRL;
constexpr std::uint16_t RCtrl = KMOD_RCTRL;
constexpr std::uint16_t LAlt = KMOD_LALT;
constexpr std::uint16_t RAlt = KMOD_RALT;
// Kept apart from RAlt because the two map differently: AltGr leaves the flags at 0 and the key
// still types text, while RAlt sets 0x08 and gives an extended code.
constexpr std::uint16_t AltGr = KMOD_MODE;
constexpr std::uint16_t Num = KMOD_NUM;
constexpr std::uint16_t Caps = KMOD_CAPS;

// Builds the event's key by hand; k{} zeroes the fields that are not set here.
SDL_Keysym keysym(SDL_Scancode scancode, SDL_Keycode sym, std::uint16_t mod) {
    SDL_Keysym k{};
    k.scancode = scancode;
    k.sym = sym;
    k.mod = mod;
    return k;
}

// An extended key's code as the program reads it: a zero byte, then one more byte. The zero is
// made by count because a "\0" literal would convert to an empty string. The second byte is often
// the scan code but not always: Alt-1 has scan code 2 and reads as ext(120).
std::string ext(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }

// The traps the programs set (Esc and Enter as user keys 15 and 16) and two with flags.
KeyTrapTable programTraps() {
    KeyTrapTable table;
    // Flags stay at their default here, and the match is on flags too: Esc is caught, Shift-Esc
    // with 0x02 is not. Num Lock has no flag, so Esc with it on is still caught.
    table.traps[15].scanCode = ScanCode::Esc;
    table.traps[16].scanCode = ScanCode::Enter;
    // Ctrl alone is 0x04, which either Ctrl key gives; Ctrl-Shift-c has 0x06 and must slip past
    // this trap.
    table.traps[17].flags = KeyFlags::Ctrl;
    table.traps[17].scanCode = 46;  // C
    // Joined, these are 0x08 | 0x02 = 0x0A, the flags of Alt-Shift-a. Ctrl-Alt-a has 0x0C and is
    // not caught, though its scan code is the same.
    table.traps[18].flags = KeyFlags::Alt | KeyFlags::LeftShift;
    table.traps[18].scanCode = 30;  // A
    return table;
}

struct KeyCase {
    const char* name;
    SDL_Keysym keysym;
    // The code before any text event. For a key that types text it is a fallback that ignores the
    // layout: Shift-1 is "1" here, and becomes "!" only once its text arrives.
    std::optional<std::string> code;  // nullopt: no key
    std::uint8_t scan;
    // Right Shift 0x01, left Shift 0x02, Ctrl 0x04, Alt 0x08; both Shifts together give 0x03. Caps
    // Lock and Num Lock add nothing, though they change the character or the key.
    std::uint8_t flags;
    bool typesText;
    // Traps 1 to 14 are expected without being set in programTraps(): F1 to F10, then Up, Left,
    // Right and Down. These match whatever the flags, as Alt-F5 and Ctrl-Left show, unlike 15 to
    // 18.
    int trap;  // the trap of programTraps() that catches it, 0 none
};

TEST(SdlKeys, EveryKeyGivesItsCodeScanCodeAndFlags) {
    // Keypad keys share scan codes with the cursor keys, so Num Lock decides: keypad 8 is "8" with
    // it on and Up (72, trap 11) with it off, and Shift turns it back to Up. Caps Lock and Shift
    // cancel out in the same way, giving "a".
    const KeyCase cases[] = {
        {"a", keysym(SDL_SCANCODE_A, SDLK_a, None), "a", 30, 0, true, 0},
        {"Shift-a", keysym(SDL_SCANCODE_A, SDLK_a, LShift), "A", 30, 0x02, true, 0},
        {"right Shift-a", keysym(SDL_SCANCODE_A, SDLK_a, RShift), "A", 30, 0x01, true, 0},
        {"both Shifts-a", keysym(SDL_SCANCODE_A, SDLK_a, LShift | RShift), "A", 30, 0x03, true, 0},
        {"Caps Lock a", keysym(SDL_SCANCODE_A, SDLK_a, Caps), "A", 30, 0, true, 0},
        {"Caps Lock Shift-a", keysym(SDL_SCANCODE_A, SDLK_a, Caps | LShift), "a", 30, 0x02, true, 0},
        {"Ctrl-c", keysym(SDL_SCANCODE_C, SDLK_c, LCtrl), "\x03", 46, 0x04, false, 17},
        {"right Ctrl-c", keysym(SDL_SCANCODE_C, SDLK_c, RCtrl), "\x03", 46, 0x04, false, 17},
        {"Ctrl-Shift-c", keysym(SDL_SCANCODE_C, SDLK_c, LCtrl | LShift), "\x03", 46, 0x06, false, 0},
        {"Alt-x", keysym(SDL_SCANCODE_X, SDLK_x, LAlt), ext(45), 45, 0x08, false, 0},
        {"right Alt-x", keysym(SDL_SCANCODE_X, SDLK_x, RAlt), ext(45), 45, 0x08, false, 0},
        {"Alt-Shift-a", keysym(SDL_SCANCODE_A, SDLK_a, LAlt | LShift), ext(30), 30, 0x0A, false, 18},
        {"Ctrl-Alt-a", keysym(SDL_SCANCODE_A, SDLK_a, LAlt | LCtrl), ext(30), 30, 0x0C, false, 0},
        {"AltGr-q types its character", keysym(SDL_SCANCODE_Q, SDLK_q, AltGr), "q", 16, 0, true, 0},
        {"y on a German keyboard", keysym(SDL_SCANCODE_Z, SDLK_y, None), "y", 44, 0, true, 0},
        {"1", keysym(SDL_SCANCODE_1, SDLK_1, None), "1", 2, 0, true, 0},
        {"Shift-1", keysym(SDL_SCANCODE_1, SDLK_1, LShift), "1", 2, 0x02, true, 0},
        {"Alt-1", keysym(SDL_SCANCODE_1, SDLK_1, LAlt), ext(120), 2, 0x08, false, 0},
        {"Alt-=", keysym(SDL_SCANCODE_EQUALS, SDLK_EQUALS, LAlt), ext(131), 13, 0x08, false, 0},
        {"Alt-space stays a blank", keysym(SDL_SCANCODE_SPACE, SDLK_SPACE, LAlt), " ", 57, 0x08, false, 0},
        {"Ctrl-1", keysym(SDL_SCANCODE_1, SDLK_1, LCtrl), std::nullopt, 0, 0, false, 0},
        // Ctrl and the keys of @ [ \ ] ^ _ give the control bytes a terminal sends for them.
        {"Ctrl-a", keysym(SDL_SCANCODE_A, SDLK_a, LCtrl), "\x01", 30, 0x04, false, 0},
        {"Ctrl-x", keysym(SDL_SCANCODE_X, SDLK_x, LCtrl), "\x18", 45, 0x04, false, 0},
        {"Ctrl-2 is Ctrl-@", keysym(SDL_SCANCODE_2, SDLK_2, LCtrl), std::string(1, '\0'), 3, 0x04, false, 0},
        {"Ctrl-space", keysym(SDL_SCANCODE_SPACE, SDLK_SPACE, LCtrl), std::string(1, '\0'), 57, 0x04, false, 0},
        {"Ctrl-[", keysym(SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, LCtrl), "\x1b", 26, 0x04, false, 0},
        {"Ctrl-\\", keysym(SDL_SCANCODE_BACKSLASH, SDLK_BACKSLASH, LCtrl), "\x1c", 43, 0x04, false, 0},
        {"Ctrl-]", keysym(SDL_SCANCODE_RIGHTBRACKET, SDLK_RIGHTBRACKET, LCtrl), "\x1d", 27, 0x04, false, 0},
        {"Ctrl-6", keysym(SDL_SCANCODE_6, SDLK_6, LCtrl), "\x1e", 7, 0x04, false, 0},
        {"Ctrl--", keysym(SDL_SCANCODE_MINUS, SDLK_MINUS, LCtrl), "\x1f", 12, 0x04, false, 0},
        {"0", keysym(SDL_SCANCODE_0, SDLK_0, None), "0", 11, 0, true, 0},
        {"space", keysym(SDL_SCANCODE_SPACE, SDLK_SPACE, None), " ", 57, 0, true, 0},
        {"F1", keysym(SDL_SCANCODE_F1, SDLK_F1, None), ext(59), 59, 0, false, 1},
        {"Shift-F2", keysym(SDL_SCANCODE_F2, SDLK_F2, LShift), ext(60), 60, 0x02, false, 2},
        {"Alt-F5", keysym(SDL_SCANCODE_F5, SDLK_F5, LAlt), ext(63), 63, 0x08, false, 5},
        {"Ctrl-F10", keysym(SDL_SCANCODE_F10, SDLK_F10, LCtrl), ext(68), 68, 0x04, false, 10},
        {"F11", keysym(SDL_SCANCODE_F11, SDLK_F11, None), ext(133), 133, 0, false, 0},
        {"F12", keysym(SDL_SCANCODE_F12, SDLK_F12, None), ext(134), 134, 0, false, 0},
        {"Up", keysym(SDL_SCANCODE_UP, SDLK_UP, None), ext(72), 72, 0, false, 11},
        {"Ctrl-Left", keysym(SDL_SCANCODE_LEFT, SDLK_LEFT, LCtrl), ext(75), 75, 0x04, false, 12},
        {"right Shift-Right", keysym(SDL_SCANCODE_RIGHT, SDLK_RIGHT, RShift), ext(77), 77, 0x01, false, 13},
        {"Alt-Down", keysym(SDL_SCANCODE_DOWN, SDLK_DOWN, LAlt), ext(80), 80, 0x08, false, 14},
        {"Ins", keysym(SDL_SCANCODE_INSERT, SDLK_INSERT, None), ext(82), 82, 0, false, 0},
        {"PgUp", keysym(SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, None), ext(73), 73, 0, false, 0},
        {"PgDn", keysym(SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, None), ext(81), 81, 0, false, 0},
        {"Home", keysym(SDL_SCANCODE_HOME, SDLK_HOME, None), ext(71), 71, 0, false, 0},
        {"End", keysym(SDL_SCANCODE_END, SDLK_END, None), ext(79), 79, 0, false, 0},
        {"Del", keysym(SDL_SCANCODE_DELETE, SDLK_DELETE, None), ext(83), 83, 0, false, 0},
        {"Esc", keysym(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, None), "\x1b", 1, 0, false, 15},
        {"Shift-Esc", keysym(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, LShift), "\x1b", 1, 0x02, false, 0},
        {"Esc with Num Lock on", keysym(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, Num), "\x1b", 1, 0, false, 15},
        {"Enter", keysym(SDL_SCANCODE_RETURN, SDLK_RETURN, None), "\r", 28, 0, false, 16},
        {"keypad Enter", keysym(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, None), "\r", 28, 0, false, 16},
        {"Ctrl-Enter", keysym(SDL_SCANCODE_RETURN, SDLK_RETURN, LCtrl), "\r", 28, 0x04, false, 0},
        {"Backspace", keysym(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, None), "\b", 14, 0, false, 0},
        {"Tab", keysym(SDL_SCANCODE_TAB, SDLK_TAB, None), "\t", 15, 0, false, 0},
        {"Shift-Tab", keysym(SDL_SCANCODE_TAB, SDLK_TAB, LShift), ext(15), 15, 0x02, false, 0},
        {"keypad 8, Num Lock on", keysym(SDL_SCANCODE_KP_8, SDLK_KP_8, Num), "8", 72, 0, true, 0},
        {"keypad 8, Num Lock off", keysym(SDL_SCANCODE_KP_8, SDLK_KP_8, None), ext(72), 72, 0, false, 11},
        {"Shift-keypad 8, Num Lock on", keysym(SDL_SCANCODE_KP_8, SDLK_KP_8, Num | LShift), ext(72), 72, 0x02, false,
         11},
        {"keypad 0, Num Lock off", keysym(SDL_SCANCODE_KP_0, SDLK_KP_0, None), ext(82), 82, 0, false, 0},
        {"keypad 5, Num Lock off", keysym(SDL_SCANCODE_KP_5, SDLK_KP_5, None), std::nullopt, 0, 0, false, 0},
        {"keypad +", keysym(SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, None), "+", 78, 0, true, 0},
        {"left Shift alone", keysym(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, LShift), std::nullopt, 0, 0, false, 0},
        {"Ctrl alone", keysym(SDL_SCANCODE_LCTRL, SDLK_LCTRL, LCtrl), std::nullopt, 0, 0, false, 0},
        {"F13, which the PC lacks", keysym(SDL_SCANCODE_F13, SDLK_F13, None), std::nullopt, 0, 0, false, 0},
    };
    const KeyTrapTable traps = programTraps();
    for (const KeyCase& c : cases) {
        const SdlKey mapped = mapSdlKey(c.keysym);
        // For a key that gives nothing, the row's remaining columns are not looked at; their zeros
        // only fill the place.
        if (!c.code) {
            EXPECT_FALSE(mapped.key.has_value()) << c.name;
            continue;
        }
        // ASSERT rather than EXPECT: the lines below dereference the key, so the test must stop
        // here if there is none.
        ASSERT_TRUE(mapped.key.has_value()) << c.name;
        // The code as the program reads it, the same from the window as from the terminal.
        const std::optional<KeyPress> read = keyAsRead(*mapped.key);
        ASSERT_TRUE(read.has_value()) << c.name;
        EXPECT_EQ(read->code, *c.code) << c.name;
        EXPECT_EQ(mapped.key->scanCode, c.scan) << c.name;
        EXPECT_EQ(mapped.key->flags, c.flags) << c.name;
        EXPECT_EQ(mapped.typesText, c.typesText) << c.name;
        EXPECT_EQ(trapForKey(traps, *mapped.key), c.trap) << c.name;
    }
}

struct Event {
    enum class Kind { Down, Text } kind;
    SDL_Keysym keysym;
    // Null for a key-down; only a Text event's pointer may be handed to the assembler.
    const char* text;
};
Event down(SDL_Scancode scancode, SDL_Keycode sym, std::uint16_t mod = None) {
    return Event{Event::Kind::Down, keysym(scancode, sym, mod), nullptr};
}
Event text(const char* utf8) { return Event{Event::Kind::Text, {}, utf8}; }

// Each inner vector is one batch, ended as the window's pump ends it. The modifiersNow state goes
// with every text event, whatever the key-down before it held.
std::vector<KeyPress> assemble(const std::vector<std::vector<Event>>& pumps, std::uint16_t modifiersNow = None) {
    SdlKeyAssembler assembler;
    std::vector<KeyPress> keys;
    for (const auto& pump : pumps) {
        for (const Event& e : pump) {
            if (e.kind == Event::Kind::Down)
                assembler.keyDown(e.keysym);
            else
                assembler.text(e.text, modifiersNow);
        }
        // Must come before the keys are taken: a key still waiting for its text is released only
        // here, so without it a "b" with no text in its batch would be missing.
        assembler.endOfEvents();
        while (auto key = assembler.take()) keys.push_back(*key);
    }
    return keys;
}

// The expected key for a character, with the scan code set by hand: the key's place, or 0 for text
// that no key-down announced.
KeyPress typed(unsigned char c, std::uint8_t scan, std::uint8_t flags = 0) {
    KeyPress key = characterKey(c, flags);
    key.scanCode = scan;
    return key;
}

TEST(SdlKeys, TextEventsGiveTheCharacterOfTheKeyBeforeThem) {
    struct Case {
        const char* name;
        std::vector<std::vector<Event>> pumps;
        std::vector<KeyPress> keys;
    };
    // The dead key gives nothing in its own batch, and the é that follows takes the scan code of
    // e, 18. A "b" released at the end of its batch is not repeated when its text turns up in the
    // next. The last literal is split before its b because \xAC would otherwise take the b as
    // another hex digit.
    const Case cases[] = {
        {"a", {{down(SDL_SCANCODE_A, SDLK_a), text("a")}}, {typed('a', 30)}},
        {"Shift-1 is the layout's !", {{down(SDL_SCANCODE_1, SDLK_1, LShift), text("!")}}, {typed('!', 2, 0x02)}},
        {"AltGr-q is @", {{down(SDL_SCANCODE_Q, SDLK_q, AltGr), text("@")}}, {typed('@', 16)}},
        {"a dead key and e make é",
         {{down(SDL_SCANCODE_LEFTBRACKET, SDLK_UNKNOWN)}, {down(SDL_SCANCODE_E, SDLK_e), text("\xC3\xA9")}},
         {typed(130, 18)}},
        {"Alt-a gives no letter besides", {{down(SDL_SCANCODE_A, SDLK_a, LAlt), text("a")}}, {typed('a', 30, 0x08)}},
        {"Enter and its text", {{down(SDL_SCANCODE_RETURN, SDLK_RETURN), text("\r")}}, {characterKey(13)}},
        {"a key whose text never comes", {{down(SDL_SCANCODE_B, SDLK_b)}, {text("b")}}, {typed('b', 48)}},
        {"keys typed fast, in one batch",
         {{down(SDL_SCANCODE_H, SDLK_h, LShift), text("H"), down(SDL_SCANCODE_I, SDLK_i), text("i"),
           down(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE)}},
         {typed('H', 35, 0x02), typed('i', 23), characterKey(27)}},
        {"text from an input method, with no key", {{text("ok")}}, {typed('o', 0, 0x02), typed('k', 0, 0x02)}},
        {"a character the code page lacks",
         {{down(SDL_SCANCODE_E, SDLK_e, AltGr), text("\xE2\x82\xAC")}},
         {foreignKey()}},
        {"text with a character the code page lacks",
         {{text("a\xE2\x82\xAC"
                "b")}},
         {typed('a', 0, 0x02), foreignKey(0x02), typed('b', 0, 0x02)}},
    };
    // Left Shift is passed as the current state for every row to show where flags come from: a
    // plain "a" keeps the 0 of its key-down, while text with no key gets 0x02.
    for (const Case& c : cases) EXPECT_EQ(assemble(c.pumps, LShift), c.keys) << c.name;
}

}  // namespace
}  // namespace console
