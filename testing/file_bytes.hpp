#pragma once
// The whole of a file, and the names in a folder, as the tests compare them.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace console {

// Every byte of `file`; empty when it cannot be read.
inline std::string fileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The names of the entries in `dir`, hidden ones included.
inline std::set<std::string> fileNames(const std::filesystem::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

}  // namespace console
