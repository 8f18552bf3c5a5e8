#pragma once
// Golden screens: an 80 x 25 capture as a text file a reader can check by eye. The glyphs come
// first, each row between bars so trailing blanks show; then the colours, one letter a cell,
// with a legend giving each letter's attribute in hex (background, foreground: "1F" is bright
// white on blue, "87" blinking grey on black; a blank is given by its background alone); and the
// cursor, where it is shown.
#include <filesystem>
#include <optional>
#include <string>

#include "testing/program_pty.hpp"

namespace e2e {

std::string goldenText(const ScreenCapture& screen);

// The golden file of a name, in the source tree; nullopt when there is none.
std::filesystem::path goldenPath(const std::string& name);
std::optional<std::string> readGolden(const std::string& name);
void writeGolden(const std::string& name, const std::string& text);

// The rows in which two golden texts differ, for a failure message.
std::string goldenDifferences(const std::string& expected, const std::string& actual);

}  // namespace e2e
