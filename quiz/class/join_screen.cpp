/*
 * Draws the screen on which devices join and keeps its list of players current until the host
 * presses Enter. The fixed parts are drawn once, after the frame has cleared the screen: the QR
 * code on the left, the address and join code on the right. The roster comes through a callback
 * that is asked afresh at the start, on each RosterKey and once more after Enter. That last answer
 * decides whether the devices' names are returned or an empty set.
 */
#include "quiz/class/join_screen.hpp"

#include <qrencode.h>

#include <memory>

#include "console/console.hpp"
#include "quiz/core/screen_frame.hpp"

namespace quiz {
namespace {

constexpr int QrTop = 4;
constexpr int QrLeft = 4;
constexpr int QrMostRows = 19;
// With two quiet modules on either side, 35 columns leave room for 31 modules. QR sizes go 21, 25,
// 29, 33, so the largest that fits is 29, drawn 33 columns wide and 17 rows high.
constexpr int QrMostColumns = 35;
constexpr int TextColumn = 42;
constexpr int QuietModules = 2;
constexpr int FirstPlayerRow = 13;

struct QrFree {
    void operator()(QRcode* code) const { QRcode_free(code); }
};

// Redraws the three player rows in place, so it can run again at any time without touching the
// rest of the screen.
void drawRoster(Quiz& quiz, const ClassServer::Roster& roster) {
    console::Console& con = quiz.con;
    const ColourScheme& colours = quiz.game.colours;
    for (int p = 1; p <= 3; ++p) {
        const int row = FirstPlayerRow + p - 1;
        con.color(colours.textColour, colours.backgroundColour);
        // Blanks columns 42 to 78 first, so a shorter line leaves nothing of a longer one behind
        // and the frame in column 80 survives. Rows beyond the player count stay blank.
        con.printAt(row, TextColumn, std::string(80 - 1 - TextColumn, ' '));
        if (p > quiz.game.playerCount) continue;
        const auto i = static_cast<std::size_t>(p - 1);
        con.printAt(row, TextColumn, std::to_string(p) + "  ");
        if (roster.names[i].empty()) {
            con.color(PlainColour, colours.backgroundColour);
            con.print("waiting for a device");
            continue;
        }
        con.color(colours.highlightColour, colours.backgroundColour);
        con.print(roster.names[i]);
        con.color(PlainColour, colours.backgroundColour);
        const int devices = roster.devices[i];
        con.print("  (" + std::to_string(devices) + (devices == 1 ? " device)" : " devices)"));
    }
}

// An empty name means that no device has joined as that player. Places beyond playerCount are not
// looked at.
bool everyoneJoined(const Quiz& quiz, const ClassServer::Roster& roster) {
    for (int p = 1; p <= quiz.game.playerCount; ++p) {
        if (roster.names[static_cast<std::size_t>(p - 1)].empty()) return false;
    }
    return true;
}

}  // namespace

std::vector<std::string> qrRows(const std::string& text) {
    // Version 0 lets the library choose the smallest size that holds the text. It returns null on
    // failure, which becomes an empty list here.
    const std::unique_ptr<QRcode, QrFree> code(QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1));
    if (!code) return {};
    const int modules = code->width;
    const int side = modules + 2 * QuietModules;
    auto dark = [&](int y, int x) {
        const int my = y - QuietModules;
        const int mx = x - QuietModules;
        if (my < 0 || mx < 0 || my >= modules || mx >= modules) return false;
        // The library stores one byte per module, row after row; the lowest bit is set for a dark
        // module.
        return (code->data[my * modules + mx] & 1) != 0;
    };
    std::vector<std::string> rows;
    // Each text row covers two module rows. The side is odd, 25 for a code of 21 modules, so the
    // 13th and last row has just an upper half and its lower half counts as light.
    for (int y = 0; y < side; y += 2) {
        std::string row;
        for (int x = 0; x < side; ++x) {
            const bool top = dark(y, x);
            const bool bottom = y + 1 < side && dark(y + 1, x);
            row += top && bottom ? '\xDB' : top ? '\xDF' : bottom ? '\xDC' : ' ';
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Returns names only if every player in the game has a device; otherwise all three are empty,
// including those of players who did join, and the names are then typed.
std::array<std::string, 3> showJoinScreen(Quiz& quiz, const std::string& address, const std::string& code,
                                          const std::function<ClassServer::Roster()>& roster) {
    console::Console& con = quiz.con;
    const ColourScheme& colours = quiz.game.colours;
    drawScreenFrame(quiz);
    con.color(colours.textColour, colours.backgroundColour);
    con.printAt(2, 31, "Playing as a class");

    const std::vector<std::string> rows = qrRows(address);
    // A code that is missing or too large is left out rather than cut, since part of one could not
    // be scanned. The address printed beside it still serves.
    if (!rows.empty() && static_cast<int>(rows.size()) <= QrMostRows &&
        static_cast<int>(rows.front().size()) <= QrMostColumns) {
        // Dark modules on white, as a camera expects them.
        con.color(0, 7);
        for (std::size_t i = 0; i < rows.size(); ++i) con.printAt(QrTop + static_cast<int>(i), QrLeft, rows[i]);
    }

    con.color(colours.textColour, colours.backgroundColour);
    con.printAt(5, TextColumn, "On a phone or a laptop, open");
    con.color(colours.highlightColour, colours.backgroundColour);
    con.printAt(6, TextColumn, address);
    con.color(colours.textColour, colours.backgroundColour);
    con.printAt(8, TextColumn, "and type the join code");
    con.color(colours.highlightColour, colours.backgroundColour);
    std::string spaced;
    for (char digit : code) {
        if (!spaced.empty()) spaced += ' ';
        spaced += digit;
    }
    con.printAt(9, TextColumn, "Join code:  " + spaced);
    con.color(colours.textColour, colours.backgroundColour);
    con.printAt(11, TextColumn, "Players:");
    con.color(PlainColour, colours.backgroundColour);
    con.printAt(20, 4, "Anyone on this network who sees the code can join.");
    con.printAt(21, 4, "Enter before every player has a device: the names are typed here.");
    con.printAt(24, 21, "Enter:  Start the game.       Esc:  Quit");

    ClassServer::Roster shown = roster();
    drawRoster(quiz, shown);
    for (;;) {
        const std::string key = con.waitKey();
        // RosterKey arrives through the same wait as typed keys, so the screen is redrawn in this
        // loop and needs no second thread. Keys other than this and Enter change nothing.
        if (key == RosterKey.code) {
            shown = roster();
            drawRoster(quiz, shown);
        } else if (key == "\r") {
            break;
        }
    }
    // Asked again because a device may have joined or left since the last redraw.
    shown = roster();
    if (!everyoneJoined(quiz, shown)) return {};
    return shown.names;
}

}  // namespace quiz
