#pragma once
// A program's screen in a window, from the SDL plug-in.
#include <memory>
#include <string>

#include "console/backend.hpp"

namespace console {

// Throws std::runtime_error with a reason for the user when the window cannot be opened.
std::unique_ptr<Backend> openWindow(const std::string& title);

}  // namespace console
