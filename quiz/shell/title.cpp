/*
 * Draws the opening animation at fixed screen positions. The sketch is turned into code page 437
 * rows once, during static initialisation, and showTitle moves those rows: four come down from the
 * top, three come up from the bottom, and once they meet they are framed and lifted together. Each
 * step prints over the one before and then blanks the row left behind, so the order of prints and
 * colour changes matters.
 */
#include "quiz/shell/title.hpp"

#include <string>

#include "console/console.hpp"
#include "quiz/play/tunes.hpp"

namespace quiz {

// "#" full block (219), "v" lower half (220), "^" upper half (223); translated below so the
// letters can be read here.
namespace {

constexpr std::array<std::string_view, 7> LogoSketch = {
    "                                              ", "  v#### v###v ####v #   # v###v #v  # #####   ",
    "  #     #   # #   # #   # #   # #^v # #       ", "  #     #   # ####^ #   # ##### # ^v# ####    ",
    "  #     #   # #  ^v ^v v^ #   # #  ^# #       ", "  ^#### ^###^ #   #  ^#^  #   # #   # #####   ",
    "                                              ",
};

// The result has 46 characters whatever the length of the sketch row: substr cuts a longer one and
// resize fills a shorter one with blanks.
std::string translate(std::string_view sketch) {
    std::string row;
    for (char c : sketch.substr(0, 46)) {
        switch (c) {
            case '#': row += '\xDB'; break;
            case 'v': row += '\xDC'; break;
            case '^': row += '\xDF'; break;
            default: row += ' '; break;
        }
    }
    row.resize(46, ' ');
    return row;
}

const std::array<std::string, 7> LogoRows = [] {
    std::array<std::string, 7> rows;
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = translate(LogoSketch[i]);
    return rows;
}();

constexpr int LogoColumn = 17;
constexpr int ClosingStepPauseMs = 60;
constexpr int RisingStepPauseMs = 40;
// The shaded edge of the version box: black on blue.
constexpr int ShadowColour = 0;
constexpr int ShadowBackground = 1;

const std::string FrameBar(50, '\xDB');
const std::string BlankLine(79, ' ');

// Gives 53 characters: a bar, 51 columns of text and a bar, the width of the box's top and bottom
// edges. A text of 27 characters gets 24 blanks; one of more than 51 is cut.
std::string boxLine(std::string_view text) {
    std::string line = "\xBA";
    line += text;
    line.resize(52, ' ');
    line += '\xBA';
    return line;
}

const std::array<std::string, 6> VersionBoxLines = {
    boxLine(std::string(16, ' ') + "Version 4.0"),
    boxLine("      Copyright (C) 2026 The Corvane authors"),
    boxLine(" A Bible quiz for one to three players, at home,"),
    boxLine(" in a family or in a class. Each answer comes with"),
    boxLine(" its Bible reference: look it up and read on."),
    boxLine(" Share it freely, and let it lead you to the text."),
};

}  // namespace

// These are views into LogoRows, so this definition must stay below it: objects in one file are
// initialised in the order they are written.
const std::array<std::string_view, 7> LogoPicture = {LogoRows[0], LogoRows[1], LogoRows[2], LogoRows[3],
                                                     LogoRows[4], LogoRows[5], LogoRows[6]};

void showTitle(Quiz& quiz) {
    console::Console& con = quiz.con;
    const ColourScheme& colours = quiz.game.colours;
    auto logoColours = [&] { con.color(colours.textColour, colours.backgroundColour); };
    auto red = [&] { con.color(FrameColour, PlainBackground); };
    // pictureRow counts from 1, as the screen rows do, hence the - 1.
    auto picture = [&](int pictureRow, int screenRow) {
        con.printAt(screenRow, LogoColumn, LogoPicture[pictureRow - 1]);
    };
    // Leaves the logo colours set, so a picture call can follow without setting them again.
    auto wipe = [&](int row) {
        con.color(PlainColour, PlainBackground);
        con.printAt(row, 1, BlankLine);
        logoColours();
    };
    auto sideBars = [&](int row) {
        con.printAt(row, 15, "\xDB\xDB");
        con.printAt(row, 63, "\xDB\xDB");
    };

    con.color(PlainColour, PlainBackground);
    con.clear();
    logoColours();

    for (int r = 1; r <= 4; ++r) picture(r, r + 1);
    for (int r = 5; r <= 7; ++r) picture(r, r + 17);

    // The halves close in from the top and the bottom.
    for (int k = 1; k <= 8; ++k) {
        // Row r moves from screen row k + r to k + r + 1, which leaves only row k + 1 to wipe. At
        // k = 8 the upper rows stand on 10 to 13 and the lower ones on 14 to 16, so the logo is
        // whole and the frame fits on rows 9 to 17.
        for (int r = 4; r >= 1; --r) picture(r, k + r + 1);
        wipe(k + 1);
        picture(5, 22 - k);
        picture(6, 23 - k);
        picture(7, 24 - k);
        wipe(25 - k);
        con.delayMs(ClosingStepPauseMs);
    }

    red();
    con.printAt(9, 15, FrameBar);
    for (int row = 10; row <= 16; ++row) sideBars(row);
    con.printAt(17, 15, FrameBar);

    // The framed logo rises to the top.
    for (int k = 1; k <= 6; ++k) {
        red();
        con.printAt(9 - k, 15, FrameBar);
        logoColours();
        picture(1, 10 - k);
        red();
        // Only the row that held the frame's top edge needs new side bars; the rows below still
        // have theirs from the step before.
        sideBars(10 - k);
        logoColours();
        for (int r = 2; r <= 7; ++r) picture(r, r + 9 - k);
        red();
        con.printAt(17 - k, 15, FrameBar);
        // Erases the old bottom edge. The colours of red() are still set, and their background is
        // the plain one.
        con.printAt(18 - k, 1, BlankLine);
        con.delayMs(RisingStepPauseMs);
    }

    // The frame now covers rows 3 to 11 and columns 15 to 64. The shadow lies one row lower and
    // two columns further right, on columns 65 and 66 and on row 12.
    con.color(ShadowColour, ShadowBackground);
    for (int row = 4; row <= 11; ++row) con.printAt(row, 65, "\xB1\xB1");
    con.printAt(12, 17, std::string(50, '\xB1'));
    con.color(PlainColour, PlainBackground);

    if (quiz.game.soundOn) playRandomTune(con);
    con.sleep(1);

    logoColours();
    con.printAt(15, 14, "\xC9" + std::string(51, '\xCD') + "\xBB");
    for (int i = 0; i < 6; ++i) con.printAt(16 + i, 14, VersionBoxLines[i]);
    con.printAt(22, 14, "\xC8" + std::string(51, '\xCD') + "\xBC");
}

}  // namespace quiz
