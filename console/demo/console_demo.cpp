// A look at the terminal backend: every code page 437 glyph, every colour pair, and the keys as
// the decoder hands them to the programs. Esc twice or q leaves, without clearing the screen.
#include <string>
#include <vector>

#include "console/console.hpp"
#include "console/entry/program_main.hpp"

namespace {

using console::Console;

// The screen rows depend on each other: eight character lines fill 3 to 10, the colour title is at
// 12 with its lines at 13 to 20, the key title is at 22, and the farewell goes to 24, below the
// key row.
constexpr int CharacterTop = 3;
constexpr int ColourTop = 13;
constexpr int KeyRow = 23;

std::string extendedName(int scan) {
    switch (scan) {
        case 15: return "Shift-Tab";
        case 71: return "Home";
        case 72: return "Up";
        case 73: return "PgUp";
        case 75: return "Left";
        case 77: return "Right";
        case 79: return "End";
        case 80: return "Down";
        case 81: return "PgDn";
        case 82: return "Ins";
        case 83: return "Del";
        case 133: return "F11";
        case 134: return "F12";
        default: break;
    }
    // F1 to F10 have consecutive scan codes, so 59 gives F1 and 68 gives F10. F11 and F12 lie
    // elsewhere and are listed above.
    if (scan >= 59 && scan <= 68) return "F" + std::to_string(scan - 58);
    return "scan " + std::to_string(scan);
}

// "Up (NUL 72)", "a (97)", "Enter (13)": readable, and in the form the programs compare.
std::string keyName(const std::string& code) {
    // The length is tested as well, because a NUL alone is a key of one byte and not the start of
    // an extended one.
    if (code.size() == 2 && code[0] == '\0') {
        const int scan = static_cast<unsigned char>(code[1]);
        return extendedName(scan) + " (NUL " + std::to_string(scan) + ")";
    }
    if (code.size() != 1) return "?";
    const int c = static_cast<unsigned char>(code[0]);
    std::string name;
    switch (c) {
        case 8: name = "Backspace"; break;
        case 9: name = "Tab"; break;
        case 13: name = "Enter"; break;
        case 27: name = "Esc"; break;
        case 32: name = "Space"; break;
        default: name = code; break;
    }
    return name + " (" + std::to_string(c) + ")";
}

// A title across the whole row.
std::string banner(const std::string& text) { return text + std::string(80 - text.size(), ' '); }

std::string hexDigit(int value) { return std::string(1, "0123456789ABCDEF"[value & 15]); }

void drawCharacters(Console& con) {
    con.color(15, 1);
    con.locate(1, 1);
    con.print(banner(" Code page 437: all 256 characters"));
    con.color(7, 0);
    for (int line = 0; line < 8; ++line) {
        con.locate(CharacterTop + line, 1);
        const int first = line * 32;
        std::string label = std::to_string(first);
        con.color(8, 0);
        // Right-aligns the number in four columns; the largest, 224, has three digits. With two
        // blanks and 32 glyphs of two columns each, a line takes 70 columns.
        con.print(std::string(4 - label.size(), ' ') + label + "  ");
        con.color(7, 0);
        std::string glyphs;
        for (int code = first; code < first + 32; ++code) {
            glyphs += static_cast<char>(code);
            glyphs += ' ';
        }
        con.print(glyphs);
    }
}

void drawColours(Console& con) {
    con.color(15, 1);
    con.locate(ColourTop - 1, 1);
    con.print(banner(" 16 foregrounds on 8 backgrounds, and blinking"));
    for (int background = 0; background < 8; ++background) {
        con.locate(ColourTop + background, 1);
        con.color(7, 0);
        con.print("bg " + std::to_string(background) + " ");
        for (int foreground = 0; foreground < 16; ++foreground) {
            con.color(foreground, background);
            con.print(" " + hexDigit(foreground) + " ");
        }
        con.color(7, 0);
        con.print(" ");
        // Adding 16 to a foreground makes it blink, so 31 is blinking 15, bright white.
        con.color(31, background);
        con.print(" blink ");
    }
}

void drawKeyArea(Console& con) {
    con.color(15, 1);
    con.locate(KeyRow - 1, 1);
    con.print(banner(" Keys (Esc twice or q leaves)"));
    con.color(7, 0);
}

// Walks from the newest key back and stops at the first name that does not fit, so the oldest keys
// drop off the right end.
void showKey(Console& con, const std::vector<std::string>& recent) {
    std::string line;
    for (auto it = recent.rbegin(); it != recent.rend(); ++it) {
        // The 3 is the separator's length. The limit keeps the line below 80, which banner needs:
        // its padding is an unsigned subtraction that would wrap for longer text.
        if (line.size() + it->size() + 3 > 78) break;
        if (!line.empty()) line += " | ";
        line += *it;
    }
    con.locate(KeyRow, 1);
    con.color(14, 0);
    // The padding to the full row also wipes what a longer earlier list left behind.
    con.print(banner(line));
    con.color(7, 0);
}

void runDemo(Console& con) {
    // Before the first clear the demo prints where the shell left the cursor, as a program does
    // that writes a line and goes on.
    con.printLine("console demo: press a key for the full screen, q to leave now");
    if (con.waitKey() == "q") con.endProgram();
    con.clear();
    drawCharacters(con);
    drawColours(con);
    drawKeyArea(con);
    std::vector<std::string> recent;
    std::string previous;
    // The loop has no break; endProgram is the way out.
    for (;;) {
        const std::string key = con.waitKey();
        recent.push_back(keyName(key));
        // Bounds the history at 12 names, though showKey may have room for fewer.
        if (recent.size() > 12) recent.erase(recent.begin());
        showKey(con, recent);
        // Only two Esc in a row leave: previous is replaced after every key, so Esc, a, Esc goes
        // on.
        if (key == "q" || (key == "\x1b" && previous == "\x1b")) {
            con.locate(KeyRow + 1, 1);
            con.print("Goodbye.");
            con.endProgram();
        }
        previous = key;
    }
}

}  // namespace

int main(int argc, char** argv) {
    console::DeviceSettings settings;
    // Nothing in the demo plays, so it asks for no sound.
    settings.sound = "none";
    return console::runProgram(argc, argv, settings, runDemo);
}
