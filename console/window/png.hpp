#pragma once
// Pictures to PNG files (libpng), for the README's screens and the desktop icons.
#include <filesystem>

#include "console/window/raster.hpp"

namespace console {

// 8-bit RGB. Throws std::runtime_error when the file cannot be written.
void writePng(const std::filesystem::path& file, const RgbImage& image);
// Reads an 8-bit RGB or RGBA PNG back (alpha dropped); for tests and checks of the pictures.
RgbImage readPng(const std::filesystem::path& file);

}  // namespace console
