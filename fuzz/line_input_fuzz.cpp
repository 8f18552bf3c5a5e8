// Line entry with any keys: the three entry forms, from any place on the screen, with key traps
// on that must take their keys away from the entry.
// Input: "FORM ROW COLUMN TRAPS\nKEYS": FORM 0 lineInput, 1 inputText, 2 inputField; the entry
// starts at ROW and COLUMN; TRAPS bit 1 puts a trap on F1, bit 2 one on Esc. KEYS as in
// fuzz_support.hpp; two Enters are typed after them so every entry ends (inputText asks again
// after a line with a comma).
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "console/errors.hpp"
#include "console/headless/headless.hpp"
#include "fuzz/fuzz_support.hpp"

namespace {

constexpr int MaxEntryLength = 255;
constexpr int EscTrap = 15;

struct Header {
    int form = 0;
    int row = 1;
    int column = 1;
    bool f1Trap = false;
    bool escTrap = false;
};

Header readHeader(std::string_view& input) {
    Header h;
    long values[4] = {0, 1, 1, 0};
    for (long& value : values) {
        value = fuzz::takeNumber(input, value, 1000);
        if (!input.empty() && input.front() != '\n') input.remove_prefix(1);
    }
    const std::size_t line = input.find('\n');
    input.remove_prefix(line == std::string_view::npos ? input.size() : line + 1);
    h.form = static_cast<int>(values[0] % 3);
    h.row = static_cast<int>(values[1] % console::ScreenRows) + 1;
    h.column = static_cast<int>(values[2] % console::ScreenColumns) + 1;
    h.f1Trap = (values[3] & 1) != 0;
    h.escTrap = (values[3] & 2) != 0;
    return h;
}

bool trapped(const Header& h, const console::KeyPress& key) {
    if (h.f1Trap && key.isExtended() && key.scanCode == console::ScanCode::F1) return true;
    // A user key trap goes by the scan code and the flags alone, as a PC's keyboard reports them.
    return h.escTrap && key.scanCode == console::ScanCode::Esc && key.flags == 0;
}

// The lines the keys make, each ended by an Enter, as their user sees them edited.
std::vector<std::string> editedLines(const Header& h, const std::vector<console::KeyPress>& keys) {
    const bool field = h.form == 2;
    std::vector<std::string> lines;
    std::string text;
    for (const console::KeyPress& pressed : keys) {
        if (trapped(h, pressed)) continue;
        // As the program reads it: a key with Alt held types nothing, it is an extended key.
        const std::optional<console::KeyPress> read = console::keyAsRead(pressed);
        if (!read) continue;
        const console::KeyPress& key = *read;
        if (key.code == "\r") {
            lines.push_back(std::move(text));
            text.clear();
        } else if (key.code == "\b" || (field && key.isExtended() && key.scanCode == console::ScanCode::Left)) {
            if (!text.empty()) text.pop_back();
        } else if (key.code == "\x1b") {
            if (field) text.clear();
        } else if (key.code.size() == 1) {
            const auto c = static_cast<unsigned char>(key.code[0]);
            if (c >= 32 && c != 127 && static_cast<int>(text.size()) < MaxEntryLength) text += key.code;
        }
    }
    return lines;
}

struct TypedKeys {
    std::vector<console::KeyPress> all;   // every key of the script, then the two Enters
    std::vector<console::KeyPress> kept;  // those that reach the program
    bool mayOverrun = false;
};

TypedKeys typedKeys(const Header& h, std::string_view input) {
    TypedKeys typed;
    std::vector<console::KeyPress>& keys = typed.all;
    // What reaches the entry: a group arrives at once, so the type-ahead keeps only its first
    // keys; trapped keys never enter it.
    std::vector<console::KeyPress>& kept = typed.kept;
    // Keys released at a time of the program's clock can join keys still waiting, and then which
    // of them the full type-ahead drops is not the model's to tell.
    std::size_t timedKeys = 0;
    std::size_t largestGroup = 0;
    for (const console::KeyGroup& group : fuzz::keyGroups(input)) {
        keys.insert(keys.end(), group.keys.begin(), group.keys.end());
        std::size_t buffered = 0;
        for (const console::KeyPress& key : group.keys) {
            const bool entersBuffer = !trapped(h, key) && console::keyAsRead(key).has_value();
            if (entersBuffer && buffered == console::TypeAhead::Capacity) continue;
            if (entersBuffer) ++buffered;
            kept.push_back(key);
        }
        if (group.atMs) {
            timedKeys += buffered;
        } else {
            largestGroup = std::max(largestGroup, buffered);
        }
    }
    typed.mayOverrun = timedKeys > 0 && timedKeys + largestGroup > console::TypeAhead::Capacity;
    for (auto* list : {&keys, &kept}) {
        list->push_back(console::characterKey(13));
        list->push_back(console::characterKey(13));
    }
    return typed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input = fuzz::asText(data, size);
    const Header h = readHeader(input);
    const TypedKeys script = typedKeys(h, input);
    const std::vector<console::KeyPress>& keys = script.all;
    const std::vector<console::KeyPress>& kept = script.kept;
    const bool mayOverrun = script.mayOverrun;

    console::HeadlessMachine m{std::filesystem::temp_directory_path()};
    fuzz::scriptKeys(m.backend, input);
    m.backend.press(console::characterKey(13));
    m.backend.press(console::characterKey(13));
    m.backend.onPresent = [](const console::ScreenModel& screen) {
        FUZZ_CHECK(fuzz::cursorOnScreen(screen),
                   std::to_string(screen.cursorRow) + "," + std::to_string(screen.cursorColumn));
    };
    int trapRuns = 0;
    console::TrapBinding f1;
    console::TrapBinding esc;
    if (h.f1Trap) {
        f1 = m.console.onKey(console::TrapNumber::F1, [&] { ++trapRuns; });
        m.console.keyOn(console::TrapNumber::F1);
    }
    if (h.escTrap) {
        m.console.defineKey(EscTrap, 0, console::ScanCode::Esc);
        esc = m.console.onKey(EscTrap, [&] { ++trapRuns; });
        m.console.keyOn(EscTrap);
    }
    m.console.clear();
    m.console.locate(h.row, h.column);
    const std::uint64_t scrollsBefore = m.console.screen().scrollCount;

    std::string result;
    try {
        switch (h.form) {
            case 0: result = m.console.lineInput(""); break;
            case 1: result = m.console.inputText("Name", h.row % 2 == 0); break;
            default: result = m.console.inputField("Date"); break;
        }
    } catch (const console::ScriptExhausted&) {
        FUZZ_CHECK(false, "an entry waited for more keys after its Enter");
    }
    const console::ScreenModel& screen = m.console.screen();
    FUZZ_CHECK(fuzz::cursorOnScreen(screen), "cursor off the screen after the entry");
    FUZZ_CHECK(screen.cursorColumn == 1, "an entry ends on a new line");
    FUZZ_CHECK(!screen.cursorVisible, "the cursor is hidden again after the entry");
    FUZZ_CHECK(static_cast<int>(result.size()) <= MaxEntryLength, std::to_string(result.size()));
    for (unsigned char c : result) FUZZ_CHECK(c >= 32 && c != 127, "a control character in the entry");
    int trappedKeys = 0;
    for (const console::KeyPress& key : keys) trappedKeys += trapped(h, key) ? 1 : 0;
    FUZZ_CHECK(trapRuns <= trappedKeys, "a trap ran without its key");

    const std::vector<std::string> lines = editedLines(h, kept);
    const std::string& line = mayOverrun ? result : lines.front();
    if (h.form == 0) {
        FUZZ_CHECK(result == line, "got \"" + result + "\", typed \"" + line + "\"");
        // Without a scroll the edited line stands where the entry began, and nothing after it.
        if (screen.scrollCount == scrollsBefore) {
            const std::size_t start = static_cast<std::size_t>((h.row - 1) * console::ScreenColumns + h.column - 1);
            for (std::size_t i = start; i < screen.cells.size(); ++i) {
                const std::uint8_t want = i - start < line.size() ? static_cast<std::uint8_t>(line[i - start]) : ' ';
                FUZZ_CHECK(screen.cells[i].character == want, "cell " + std::to_string(i) + " of \"" + line + "\"");
            }
        }
    } else {
        // The other forms take a part of a line (unquoted, up to a comma); inputText asks again
        // after a line with a comma.
        bool found = result.empty() || mayOverrun;
        for (const std::string& typed : lines) found = found || typed.find(result) != std::string::npos;
        FUZZ_CHECK(found, "got \"" + result + "\", typed \"" + line + "\"");
    }
    return 0;
}
