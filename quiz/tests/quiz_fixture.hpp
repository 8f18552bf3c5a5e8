/*
 * Gives each test a bank directory that lasts as long as its QuizDirectory object, and helpers to
 * cut and pad printed text for comparison.
 */
#pragma once
// A directory holding the fixture bank, for running the whole quiz in-process.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace quiz::testing {

class QuizDirectory {
public:
    explicit QuizDirectory(const std::string& name) {
        // The process id keeps test processes apart; within one process, objects alive together
        // need different names, or the second empties the directory of the first.
        path_ = std::filesystem::temp_directory_path() / ("quiz-" + name + "-" + std::to_string(::getpid()));
        // Leftovers must go first, because copy_file throws when the target already exists.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
        for (int c = 1; c <= 5; ++c) {
            const std::string file = "cat" + std::to_string(c) + ".dat";
            std::filesystem::copy_file(std::filesystem::path(QUIZ_FIXTURE_DIR) / file, path_ / file);
        }
    }
    ~QuizDirectory() { std::filesystem::remove_all(path_); }
    const std::filesystem::path& path() const { return path_; }

    // A file that is missing or cannot be opened reads as an empty string.
    std::string read(const std::string& name) const {
        std::ifstream in(path_ / name, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path_ / name, std::ios::binary | std::ios::trunc) << bytes;
    }

private:
    std::filesystem::path path_;
};

// Splits printed bytes into lines at CR LF (the last element is what follows the last line end).
inline std::vector<std::string> printedLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = bytes.find("\r\n", start);
        // "a\r\n" gives "a" and an empty string, and empty input gives one empty string, so the
        // result is never empty.
        if (end == std::string::npos) {
            lines.push_back(bytes.substr(start));
            return lines;
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
}

// Also cuts: a text longer than width loses its end.
inline std::string padded(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

}  // namespace quiz::testing
