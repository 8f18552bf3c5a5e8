#pragma once
// The devices' page, built into the program from page/ (nothing to install, nothing fetched).
#include <array>
#include <string_view>

namespace quiz {

struct PageFile {
    std::string_view path;
    std::string_view type;
    std::string_view text;
};

extern const std::array<PageFile, 3> PageFiles;

}  // namespace quiz
