// The console's line input: the editing loop the three entry functions share, and the rules each
// applies to the line it reads.
#include <string>
#include <string_view>

#include "console/console.hpp"

namespace console {

namespace {

// The echo may have wrapped, so the last character can sit at the end of the row above.
void eraseLastTyped(ScreenModel& screen, std::string& text) {
    if (text.empty()) return;
    text.pop_back();
    if (screen.cursorColumn > 1) {
        --screen.cursorColumn;
    } else if (screen.cursorRow > 1) {
        --screen.cursorRow;
        screen.cursorColumn = ScreenColumns;
    }
    screen.at(screen.cursorRow, screen.cursorColumn) = Cell{' ', currentAttribute(screen)};
    ++screen.version;
}

// One byte that shows as itself: no control character, and no extended or longer key.
bool isTypedCharacter(const KeyPress& key) {
    if (key.code.size() != 1) return false;
    const auto c = static_cast<unsigned char>(key.code[0]);
    return c >= 32 && c != 127;
}

}  // namespace

std::string Console::editLine(int maxLength, bool leftErases, bool escEmpties) {
    std::string text;
    screen_.cursorVisible = true;
    ++screen_.version;
    auto eraseLast = [&] { eraseLastTyped(screen_, text); };
    for (;;) {
        KeyPress key;
        // No check point inside an entry: a trapped key is recorded and acted on once it ends.
        while (!takePendingKey(key)) waitForInput(-1);
        if (key.code == "\r") break;
        if (key.code == "\b" || (leftErases && key.isExtended() && key.scanCode == ScanCode::Left)) {
            eraseLast();
            continue;
        }
        if (key.code == "\x1b") {
            if (escEmpties) {
                while (!text.empty()) eraseLast();
            }
            continue;
        }
        if (!isTypedCharacter(key)) continue;
        const auto c = static_cast<unsigned char>(key.code[0]);
        if (static_cast<int>(text.size()) >= maxLength) continue;
        text += static_cast<char>(c);
        // Echoed character by character, wrapping like any printed text.
        const char one[1] = {static_cast<char>(c)};
        if (screen_.cursorColumn > ScreenColumns) newLine(screen_);
        printText(screen_, std::string_view(one, 1));
    }
    screen_.cursorVisible = false;
    newLine(screen_);
    return text;
}

std::string Console::lineInput(std::string_view prompt) {
    // No check point here: a trapped key typed during the entry waits until the caller has kept
    // the text.
    print(prompt);
    return editLine(255, false, false);
}

namespace {

bool hasCommaOutsideQuotes(std::string_view text) {
    bool quoted = false;
    for (char c : text) {
        if (c == '"')
            quoted = !quoted;
        else if (c == ',' && !quoted)
            return true;
    }
    return false;
}

std::string trimBlanks(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && text[begin] == ' ') ++begin;
    while (end > begin && text[end - 1] == ' ') --end;
    return std::string(text.substr(begin, end - begin));
}

}  // namespace

std::string Console::inputText(std::string_view prompt, bool questionMark) {
    for (;;) {
        print(prompt);
        if (questionMark) print("? ");
        const std::string line = editLine(255, false, false);
        checkPoint();
        if (hasCommaOutsideQuotes(line)) {
            printLine("Redo from start");
            continue;
        }
        std::string text = trimBlanks(line);
        if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
        return text;
    }
}

std::string Console::inputField(std::string_view prompt) {
    print(prompt);
    print("? ");
    const std::string line = editLine(255, true, true);
    checkPoint();
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i < line.size() && line[i] == '"') {
        const std::size_t close = line.find('"', i + 1);
        return line.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
    }
    const std::size_t comma = line.find(',', i);
    return line.substr(i, comma == std::string::npos ? std::string::npos : comma - i);
}

}  // namespace console
