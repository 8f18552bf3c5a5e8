#include "console/key_decoder.hpp"

#include <optional>
#include <vector>

#include "console/cp437.hpp"

namespace console {
namespace {

constexpr unsigned char Esc = 0x1B;
// Longer than any key sequence a terminal sends; a runaway CSI is dropped rather than held.
constexpr std::size_t MaxSequenceLength = 32;

// What one decoding step made of the front of the pending bytes.
struct Step {
    // Runaway: a sequence longer than any key's; its bytes so far are dropped and the rest of it
    // with them, as `runaway` says.
    enum class Kind { NeedMore, Key, Drop, Runaway } kind = Kind::Drop;
    std::size_t length = 1;  // bytes consumed (Key, Drop, Runaway)
    KeyPress key{};
    KeyDecoder::Runaway runaway = KeyDecoder::Runaway::None;
};

Step needMore() { return Step{Step::Kind::NeedMore, 0, {}, {}}; }
Step drop(std::size_t length) { return Step{Step::Kind::Drop, length, {}, {}}; }
Step keyStep(std::size_t length, KeyPress key) { return Step{Step::Kind::Key, length, std::move(key), {}}; }
Step runaway(std::size_t length, KeyDecoder::Runaway kind) { return Step{Step::Kind::Runaway, length, {}, kind}; }

// xterm's modifier parameter is 1 + a bit set: 1 Shift, 2 Alt, 4 Ctrl, 8 Meta.
std::uint8_t modifierFlags(int parameter) {
    if (parameter < 2) return 0;
    const int bits = parameter - 1;
    std::uint8_t flags = 0;
    // A terminal does not say which Shift key; the left one stands for both.
    if ((bits & 1) != 0) flags |= KeyFlags::LeftShift;
    if ((bits & (2 | 8)) != 0) flags |= KeyFlags::Alt;
    if ((bits & 4) != 0) flags |= KeyFlags::Ctrl;
    return flags;
}

// Keys named by a letter after CSI or SS3: arrows, Home/End, F1-F4, Shift-Tab.
std::optional<KeyPress> letterKey(unsigned char letter, std::uint8_t flags) {
    switch (letter) {
        case 'A': return extendedKey(ScanCode::Up, flags);
        case 'B': return extendedKey(ScanCode::Down, flags);
        case 'C': return extendedKey(ScanCode::Right, flags);
        case 'D': return extendedKey(ScanCode::Left, flags);
        case 'H': return extendedKey(ScanCode::Home, flags);
        case 'F': return extendedKey(ScanCode::End, flags);
        case 'P': return extendedKey(ScanCode::F1, flags);
        case 'Q': return extendedKey(ScanCode::F1 + 1, flags);
        case 'R': return extendedKey(ScanCode::F1 + 2, flags);
        case 'S': return extendedKey(ScanCode::F1 + 3, flags);
        // Shift-Tab is NUL 15 on the PC keyboard.
        case 'Z': return extendedKey(ScanCode::Tab, flags | KeyFlags::LeftShift);
        default: return std::nullopt;
    }
}

// The VT220 "CSI n ~" keys (and rxvt's spellings of Home/End as 7/8).
std::optional<KeyPress> tildeKey(int number, std::uint8_t flags) {
    switch (number) {
        case 1:
        case 7: return extendedKey(ScanCode::Home, flags);
        case 2: return extendedKey(ScanCode::Ins, flags);
        case 3: return extendedKey(ScanCode::Del, flags);
        case 4:
        case 8: return extendedKey(ScanCode::End, flags);
        case 5: return extendedKey(ScanCode::PgUp, flags);
        case 6: return extendedKey(ScanCode::PgDn, flags);
        case 11:
        case 12:
        case 13:
        case 14:
        case 15: return extendedKey(static_cast<std::uint8_t>(ScanCode::F1 + number - 11), flags);
        case 17:
        case 18:
        case 19:
        case 20:
        case 21: return extendedKey(static_cast<std::uint8_t>(ScanCode::F1 + 5 + number - 17), flags);
        // F11 and F12 carry the enhanced keyboard's scan codes.
        case 23: return extendedKey(133, flags);
        case 24: return extendedKey(134, flags);
        default: return std::nullopt;
    }
}

// An ASCII byte as a key. A control byte is the control character the PC gives for its key
// (Ctrl+A 1, Ctrl+@ 0), so a wait for any key sees it; Ctrl+J and DEL are the terminal's Enter and
// Backspace.
KeyPress plainByteKey(unsigned char byte, std::uint8_t flags) {
    if (byte == '\n') return characterKey(13, flags);
    if (byte == 0x7F) return characterKey(8, flags);
    return characterKey(byte, flags);
}

// A code point typed as text; one that code page 437 lacks is still a key, though none that a
// choice or an entry takes.
KeyPress codePointKey(char32_t ch, std::uint8_t flags) {
    if (ch < 0x80) return plainByteKey(static_cast<unsigned char>(ch), flags);
    const auto code = unicodeToCp437(ch);
    if (!code) return foreignKey(flags);
    return characterKey(*code, flags);
}

// A key reported by its code point with Ctrl held: a letter or @ [ \ ] ^ _ is its control
// character, as when the terminal sends the control byte itself.
KeyPress controlledCodePointKey(char32_t ch, std::uint8_t flags) {
    if ((flags & KeyFlags::Ctrl) != 0 && ch >= '@' && ch <= 'z' && (ch <= '_' || ch >= 'a')) {
        return characterKey(static_cast<unsigned char>(ch & 0x1F), flags);
    }
    return codePointKey(ch, flags);
}

Step fromKey(std::size_t length, std::optional<KeyPress> key) {
    return key ? keyStep(length, std::move(*key)) : drop(length);
}

// A UTF-8 sequence (or a stray byte) starting at `at`.
Step decodeUtf8(const std::string& bytes, std::size_t at, bool final, std::uint8_t flags) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    int more = 0;
    char32_t ch = 0;
    if ((lead & 0xE0) == 0xC0) {
        more = 1;
        ch = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        more = 2;
        ch = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        more = 3;
        ch = lead & 0x07;
    } else {
        return drop(1);  // a continuation byte or 0xF8-0xFF without a lead
    }
    for (int k = 1; k <= more; ++k) {
        if (at + k >= bytes.size()) return final ? drop(bytes.size() - at) : needMore();
        const auto next = static_cast<unsigned char>(bytes[at + k]);
        // A broken sequence drops its lead only, so the byte that broke it is read afresh.
        if ((next & 0xC0) != 0x80) return drop(1);
        ch = (ch << 6) | (next & 0x3F);
    }
    return keyStep(static_cast<std::size_t>(more) + 1, codePointKey(ch, flags));
}

// One key that is not an escape sequence: a control byte, ASCII or UTF-8.
Step decodePlain(const std::string& bytes, std::size_t at, bool final, std::uint8_t flags) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if (byte >= 0x80) return decodeUtf8(bytes, at, final, flags);
    return keyStep(1, plainByteKey(byte, flags));
}

struct Parameters {
    std::vector<int> values;
    bool privateMarker = false;  // '<', '=', '>' or '?' first: mouse reports, replies
};

Parameters parseParameters(const std::string& bytes, std::size_t from, std::size_t to) {
    Parameters p;
    int value = 0;
    bool any = false;
    for (std::size_t i = from; i < to; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c >= '0' && c <= '9') {
            if (value < 100000) value = value * 10 + (c - '0');
            any = true;
        } else if (c == ';' || c == ':') {
            p.values.push_back(any ? value : 0);
            value = 0;
            any = false;
            // Sub-parameters after ':' (kitty's event types) do not matter here; keep counting.
        } else {
            p.privateMarker = true;
        }
    }
    if (any || !p.values.empty()) p.values.push_back(any ? value : 0);
    return p;
}

int parameterAt(const Parameters& p, std::size_t index, int fallback) {
    return index < p.values.size() && p.values[index] != 0 ? p.values[index] : fallback;
}

// The key a complete CSI sequence names; nullopt for the ones that name none.
std::optional<KeyPress> csiKey(const Parameters& p, unsigned char intermediate, unsigned char final,
                               std::uint8_t extraFlags) {
    if (p.privateMarker || intermediate != 0) return std::nullopt;
    const std::uint8_t flags = static_cast<std::uint8_t>(modifierFlags(parameterAt(p, 1, 1)) | extraFlags);
    if (final == '~') return tildeKey(parameterAt(p, 0, 0), flags);
    // rxvt marks Shift, Ctrl and both by the final byte of its tilde keys.
    if (final == '$') return tildeKey(parameterAt(p, 0, 0), extraFlags | KeyFlags::LeftShift);
    if (final == '^') return tildeKey(parameterAt(p, 0, 0), extraFlags | KeyFlags::Ctrl);
    if (final == '@') {
        return tildeKey(parameterAt(p, 0, 0), extraFlags | KeyFlags::Ctrl | KeyFlags::LeftShift);
    }
    if (final == 'u') {
        // CSI code ; modifiers u: a key reported by its code point (fixterms, kitty, tmux).
        const int code = parameterAt(p, 0, 0);
        if (code <= 0) return std::nullopt;
        return controlledCodePointKey(static_cast<char32_t>(code), flags);
    }
    if (final == 'R' && p.values.size() >= 2 && parameterAt(p, 0, 1) != 1) {
        // A cursor position report that came in late, not F3.
        return std::nullopt;
    }
    if (p.values.size() > 2) return std::nullopt;
    if (p.values.size() == 1 && final != 'Z') {
        // "CSI 2 A" moves a cursor; no key looks like that except the old "CSI 1 ; m X" forms.
        if (parameterAt(p, 0, 1) != 1) return std::nullopt;
    }
    return letterKey(final, flags);
}

// ESC [ ... at `at`; `flags` carries an Alt from a doubled ESC.
Step decodeCsi(const std::string& bytes, std::size_t at, bool final, std::uint8_t flags) {
    const std::size_t start = at + 2;
    // The linux console's F1-F5: ESC [ [ A..E.
    if (start < bytes.size() && bytes[start] == '[') {
        if (start + 1 >= bytes.size()) return final ? drop(bytes.size() - at) : needMore();
        const auto letter = static_cast<unsigned char>(bytes[start + 1]);
        if (letter >= 'A' && letter <= 'E') {
            return keyStep(start + 2 - at, extendedKey(static_cast<std::uint8_t>(ScanCode::F1 + letter - 'A'), flags));
        }
        return drop(start + 2 - at);
    }
    std::size_t i = start;
    while (i < bytes.size() && bytes[i] >= 0x30 && bytes[i] <= 0x3F) ++i;
    std::size_t finalAt = i;
    unsigned char intermediate = 0;
    // '$' ends rxvt's shifted keys although it is an intermediate byte by the standard.
    while (finalAt < bytes.size() && bytes[finalAt] >= 0x20 && bytes[finalAt] <= 0x2F && bytes[finalAt] != '$') {
        intermediate = static_cast<unsigned char>(bytes[finalAt]);
        ++finalAt;
    }
    if (finalAt >= bytes.size()) {
        if (bytes.size() - at > MaxSequenceLength) return runaway(bytes.size() - at, KeyDecoder::Runaway::Csi);
        return final ? drop(bytes.size() - at) : needMore();
    }
    const auto f = static_cast<unsigned char>(bytes[finalAt]);
    if (f != '$' && (f < 0x40 || f > 0x7E)) {
        // A control byte inside the sequence: the sequence is broken, the byte is a key of its own.
        return drop(finalAt - at);
    }
    return fromKey(finalAt + 1 - at, csiKey(parseParameters(bytes, start, i), intermediate, f, flags));
}

// ESC O x: application-mode cursor keys, F1-F4 and the keypad.
Step decodeSs3(const std::string& bytes, std::size_t at, bool final, std::uint8_t flags) {
    std::size_t i = at + 2;
    while (i < bytes.size() && ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ';')) ++i;
    if (i >= bytes.size()) {
        if (bytes.size() - at > MaxSequenceLength) return runaway(bytes.size() - at, KeyDecoder::Runaway::Ss3);
        return final ? drop(bytes.size() - at) : needMore();
    }
    const auto f = static_cast<unsigned char>(bytes[i]);
    const Parameters p = parseParameters(bytes, at + 2, i);
    // Some terminals put the modifier alone after SS3 ("ESC O 5 A"), xterm after "1;".
    const int modifier = p.values.empty() ? 1 : p.values.back();
    const std::uint8_t keyFlags = static_cast<std::uint8_t>(modifierFlags(modifier) | flags);
    const std::size_t length = i + 1 - at;
    if (f == 'M') return keyStep(length, characterKey(13, keyFlags));
    static constexpr char KeypadLetters[] = "pqrstuvwxyjklmnoX";
    static constexpr char KeypadKeys[] = "0123456789*+,-./=";
    for (int k = 0; KeypadLetters[k] != '\0'; ++k) {
        if (KeypadLetters[k] == static_cast<char>(f)) {
            return keyStep(length, characterKey(static_cast<unsigned char>(KeypadKeys[k]), keyFlags));
        }
    }
    if (f < 0x40 || f > 0x7E) return drop(i - at);
    return fromKey(length, letterKey(f, keyFlags));
}

Step decodeEscape(const std::string& bytes, std::size_t at, bool final, std::uint8_t flags) {
    if (at + 1 >= bytes.size()) {
        if (!final) return needMore();
        return keyStep(1, characterKey(27, flags));
    }
    const auto next = static_cast<unsigned char>(bytes[at + 1]);
    if (next == '[') {
        if (at + 2 >= bytes.size() && final) return keyStep(2, characterKey('[', flags | KeyFlags::Alt));
        return decodeCsi(bytes, at, final, flags);
    }
    if (next == 'O') {
        if (at + 2 >= bytes.size() && final) return keyStep(2, characterKey('O', flags | KeyFlags::Alt));
        return decodeSs3(bytes, at, final, flags);
    }
    if (next == Esc) {
        // ESC ESC [ A is Alt-Up on rxvt; ESC ESC alone is Esc pressed twice.
        if (at + 2 >= bytes.size()) {
            if (!final) return needMore();
            return keyStep(1, characterKey(27));
        }
        const auto third = static_cast<unsigned char>(bytes[at + 2]);
        if (third == '[' || third == 'O') {
            Step inner = decodeEscape(bytes, at + 1, final, KeyFlags::Alt);
            if (inner.kind == Step::Kind::NeedMore) return inner;
            inner.length += 1;
            return inner;
        }
        return keyStep(1, characterKey(27));
    }
    // ESC then a key: that key with Alt, as terminals send Meta.
    Step inner = decodePlain(bytes, at + 1, final, static_cast<std::uint8_t>(flags | KeyFlags::Alt));
    if (inner.kind == Step::Kind::NeedMore) return inner;
    inner.length += 1;
    return inner;
}

// Whether a byte still belongs to a runaway sequence; its final byte ends it.
bool swallows(KeyDecoder::Runaway& runaway, unsigned char byte) {
    const bool csi = runaway == KeyDecoder::Runaway::Csi;
    const bool parameter =
        csi ? byte >= 0x20 && byte <= 0x3F && byte != '$' : (byte >= '0' && byte <= '9') || byte == ';';
    if (parameter) return true;
    runaway = KeyDecoder::Runaway::None;
    // Anything else but a final byte breaks the sequence and is read as a key of its own.
    return byte == '$' || (byte >= 0x40 && byte <= 0x7E);
}

}  // namespace

void KeyDecoder::add(unsigned char byte) {
    if (runaway_ != Runaway::None && swallows(runaway_, byte)) return;
    pending_ += static_cast<char>(byte);
    decodePending(false);
}

void KeyDecoder::timeout() {
    // A pause ends a runaway sequence too: what comes after it is typed afresh.
    runaway_ = Runaway::None;
    decodePending(true);
}

KeyPress KeyDecoder::takeKey() {
    KeyPress key = std::move(keys_.front());
    keys_.pop_front();
    return key;
}

// Each call decodes pending_ from its start, but pending_ never holds more than one unfinished
// sequence, and a sequence longer than MaxSequenceLength is given up: a byte costs a bounded
// amount of work however long its sequence runs on.
void KeyDecoder::decodePending(bool final) {
    std::size_t at = 0;
    while (at < pending_.size()) {
        const auto byte = static_cast<unsigned char>(pending_[at]);
        const Step step = byte == Esc ? decodeEscape(pending_, at, final, 0) : decodePlain(pending_, at, final, 0);
        if (step.kind == Step::Kind::NeedMore) break;
        if (step.kind == Step::Kind::Key) keys_.push_back(step.key);
        at += step.length;
        if (step.kind == Step::Kind::Runaway) {
            // Only the sequence's own bytes are pending, so nothing after it is lost here.
            runaway_ = step.runaway;
            break;
        }
    }
    pending_.erase(0, at);
}

}  // namespace console
