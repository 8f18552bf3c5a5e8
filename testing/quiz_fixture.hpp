#pragma once
// A directory holding the fixture bank, for running the whole quiz in-process.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testing/file_bytes.hpp"
#include "testing/scratch_dir.hpp"

namespace quiz::testing {

class QuizDirectory {
public:
    explicit QuizDirectory(const std::string& name) : scratch_("quiz-" + name) {
        for (int c = 1; c <= 5; ++c) {
            const std::string file = "cat" + std::to_string(c) + ".dat";
            std::filesystem::copy_file(std::filesystem::path(QUIZ_FIXTURE_DIR) / file, path() / file);
        }
    }
    const std::filesystem::path& path() const { return scratch_.path(); }

    std::string read(const std::string& name) const { return console::fileBytes(path() / name); }
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path() / name, std::ios::binary | std::ios::trunc) << bytes;
    }

private:
    console::ScratchDir scratch_;
};

// Splits printed bytes into lines at CR LF (the last element is what follows the last line end).
inline std::vector<std::string> printedLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(bytes.substr(start));
            return lines;
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
}

inline std::string padded(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

}  // namespace quiz::testing
