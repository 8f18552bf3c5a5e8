#include "quiz/core/screen_frame.hpp"

#include <string>

#include "console/console.hpp"

namespace quiz {

void drawScreenFrame(Quiz& quiz) {
    console::Console& con = quiz.con;
    con.color(FrameColour, quiz.game.colours.backgroundColour);
    con.clear();
    for (int row = 2; row <= 24; ++row) {
        con.locate(row, 1);
        con.print("\xDB");
        con.locate(row, 80);
        con.print("\xDB");
    }
    con.locate(1, 1);
    con.print("\xDB" + std::string(78, '\xDF') + "\xDB");
    con.locate(25, 1);
    // Written without a line end: the screen must not scroll.
    con.print("\xDB" + std::string(78, '\xDC') + "\xDB");
}

}  // namespace quiz
