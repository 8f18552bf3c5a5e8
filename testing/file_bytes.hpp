#pragma once
// The whole of a file, as the tests compare it.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace console {

// Every byte of `file`; empty when it cannot be read.
inline std::string fileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace console
