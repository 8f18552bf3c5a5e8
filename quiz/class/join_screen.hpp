#pragma once
// The screen where a class's devices join: the address to open, its QR code, the join code and
// the players who have joined.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "quiz/class/class_server.hpp"
#include "quiz/core/game_state.hpp"

namespace quiz {

// The QR code of `text` as rows of code page 437 half blocks (220, 223, 219, blank), two rows of
// modules to a row of the screen, with a quiet margin; empty when it cannot be made.
std::vector<std::string> qrRows(const std::string& text);

// Draws the screen and waits for Enter; redraws the players whenever RosterKey comes. Returns
// the names of the players who have joined.
std::array<std::string, 3> showJoinScreen(Quiz& quiz, const std::string& address, const std::string& code,
                                          const std::function<ClassServer::Roster()>& roster);

}  // namespace quiz
