#pragma once
#include <array>
#include <string_view>

#include "quiz/core/game_state.hpp"

namespace quiz {

// The product name in block letters, 7 rows of 46 code page 437 characters.
extern const std::array<std::string_view, 7> LogoPicture;

// The opening animation; leaves the framed logo and the version box on screen.
void showTitle(Quiz& quiz);

}  // namespace quiz
