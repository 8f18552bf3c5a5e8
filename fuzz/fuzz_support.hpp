#pragma once
// What the fuzz targets share: a check that stops the run with a readable reason, the input split
// into parts, keys from bytes, and data files made from a known base with fuzzed bytes laid over.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/headless/headless.hpp"
#include "console/keys.hpp"
#include "testing/file_bytes.hpp"

// libFuzzer's entry point, which each target defines.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fuzz {

// An invariant that failed is a crash for the fuzzer, with the reason on stderr.
#define FUZZ_CHECK(condition, what)                                                                    \
    do {                                                                                               \
        if (!(condition)) {                                                                            \
            std::fprintf(stderr, "%s:%d: invariant failed: %s (%s)\n", __FILE__, __LINE__, #condition, \
                         std::string(what).c_str());                                                   \
            std::abort();                                                                              \
        }                                                                                              \
    } while (false)

inline std::string_view asText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Parts of an input are separated by a line holding only "#": "keys\n#\nsettings\n#\n...". A
// missing part is nullopt, so "no such file" and "an empty file" are both reachable.
class Parts {
public:
    explicit Parts(std::string_view data) {
        constexpr std::string_view Separator = "\n#\n";
        for (;;) {
            const std::size_t at = data.find(Separator);
            parts_.push_back(data.substr(0, at));
            if (at == std::string_view::npos) return;
            data.remove_prefix(at + Separator.size());
        }
    }
    std::optional<std::string_view> operator[](std::size_t index) const {
        if (index >= parts_.size()) return std::nullopt;
        return parts_[index];
    }
    [[nodiscard]] std::string_view text(std::size_t index) const { return (*this)[index].value_or(std::string_view{}); }

private:
    std::vector<std::string_view> parts_;
};

// A decimal number at the front of `text` (digits only), consumed; `fallback` when none.
inline long takeNumber(std::string_view& text, long fallback, long limit) {
    if (text.empty() || text.front() < '0' || text.front() > '9') return fallback;
    long value = 0;
    while (!text.empty() && text.front() >= '0' && text.front() <= '9') {
        if (value <= limit) value = value * 10 + (text.front() - '0');
        text.remove_prefix(1);
    }
    return value > limit ? limit : value;
}

// A data file as a part gives it: "OFFSET[,LENGTH]\nBYTES" lays BYTES over a copy of `base` at
// OFFSET and then cuts or pads the file to LENGTH (with blanks); an empty part is the base as it
// is, and a part without the header line is the whole file. The fuzzer finds the interesting
// records by the numbers, not by writing a year of records.
inline std::string patchedFile(const std::string& base, std::string_view part, long maxLength) {
    if (part.empty()) return base;
    std::string_view rest = part;
    const long offset = takeNumber(rest, -1, maxLength);
    if (offset < 0) return std::string(part.substr(0, static_cast<std::size_t>(maxLength)));
    long length = -1;
    if (!rest.empty() && rest.front() == ',') {
        rest.remove_prefix(1);
        length = takeNumber(rest, -1, maxLength);
    }
    if (rest.empty() || rest.front() != '\n') return std::string(part.substr(0, static_cast<std::size_t>(maxLength)));
    rest.remove_prefix(1);
    std::string file = base;
    const auto at = static_cast<std::size_t>(offset);
    const std::size_t end = std::min<std::size_t>(at + rest.size(), static_cast<std::size_t>(maxLength));
    if (file.size() < end) file.resize(end, ' ');
    if (end > at) file.replace(at, end - at, rest.substr(0, end - at));
    if (length >= 0) file.resize(static_cast<std::size_t>(length), ' ');
    return file;
}

inline std::optional<std::string> readFile(const std::filesystem::path& file) {
    if (!std::filesystem::exists(file)) return std::nullopt;
    return console::fileBytes(file);
}

inline void writeFile(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Puts a data file in place as a part says: absent (no part), or the patched base.
inline void placeFile(const std::filesystem::path& file, const std::string& base, std::optional<std::string_view> part,
                      long maxLength) {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    if (part) writeFile(file, patchedFile(base, *part, maxLength));
}

// Keys as the PC keyboard gives them to a program: a NUL and the next byte is an extended key
// (NUL 72 Up), any other byte a character (13 Enter, 27 Esc, 8 Backspace). Each key arrives on
// its own when the program waits for one, except that NUL 255 N starts a group of keys that
// arrive together: at once, as type-ahead, when N is 0, otherwise at N x 100 ms of the program's
// clock, in the middle of whatever it is doing then. NUL 254 F holds the Shift, Ctrl and Alt keys
// of the flags F (their low four bits) down for the next key. NUL 253 N types the next key
// N x 64 times in one go, a flood that overruns the type-ahead, and NUL 252 is a character code
// page 437 lacks (its extended key would be NUL 255).
// The byte after `i`, stepping onto it; `none` at the end of the input.
inline int nextByte(std::string_view bytes, std::size_t& i, int none) {
    return i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[++i]) : none;
}

inline std::vector<console::KeyGroup> keyGroups(std::string_view bytes) {
    std::vector<console::KeyGroup> groups;
    bool grouping = false;
    std::uint8_t held = 0;
    std::size_t repeat = 1;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        console::KeyPress key;
        if (byte == 0 && i + 1 < bytes.size()) {
            const auto scan = static_cast<unsigned char>(bytes[++i]);
            if (scan == 0xFE) {
                held = static_cast<std::uint8_t>(nextByte(bytes, i, 0) & 0x0F);
                continue;
            }
            if (scan == 0xFD) {
                // A count of 0, or none, types the key once.
                repeat = 64 * static_cast<std::size_t>(nextByte(bytes, i, 0));
                continue;
            }
            if (scan == 0xFF) {
                const int tenths = nextByte(bytes, i, 0);
                groups.push_back(
                    console::KeyGroup{{}, tenths == 0 ? std::nullopt : std::optional<std::int64_t>(tenths * 100)});
                grouping = true;
                continue;
            }
            key = scan == 0xFC ? console::foreignKey(held) : console::extendedKey(scan, held);
        } else {
            key = console::characterKey(byte, held);
        }
        held = 0;
        if (!grouping) groups.push_back(console::KeyGroup{{}, std::nullopt});
        for (std::size_t k = 0; k < std::max<std::size_t>(repeat, 1); ++k) groups.back().keys.push_back(key);
        repeat = 1;
    }
    return groups;
}

inline void scriptKeys(console::HeadlessBackend& backend, std::string_view bytes) {
    for (console::KeyGroup& group : keyGroups(bytes)) {
        if (!group.keys.empty()) backend.pressAll(std::move(group.keys), group.atMs);
    }
}

// The cursor of a shown screen: on a row of the screen, and on a column or just past the last
// (where a character in column 80 leaves it until the next one wraps).
inline bool cursorOnScreen(const console::ScreenModel& screen) {
    return screen.cursorRow >= 1 && screen.cursorRow <= console::ScreenRows && screen.cursorColumn >= 1 &&
           screen.cursorColumn <= console::ScreenColumns + 1;
}

}  // namespace fuzz
