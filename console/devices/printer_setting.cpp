#include "console/devices/printer_setting.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <string_view>

namespace console {
namespace {

// What /bin/sh runs without looking in PATH.
constexpr std::array<std::string_view, 33> ShellWords = {
    "!",       "{",    "}",    "[[",   "]]",     "case",  "do",       "done", "elif", "else",  "esac",
    "fi",      "for",  "if",   "in",   "then",   "until", "while",    ".",    ":",    "alias", "cd",
    "command", "eval", "exec", "exit", "export", "read",  "readonly", "set",  "test", "trap",  "ulimit",
};

bool isExecutableFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The program a shell command line starts, as far as it can be told without running a shell:
// the first word, past blanks and assignments. Empty when the line does more than a plain word
// can say (quotes, expansions, redirections first), which only the shell can judge.
std::string firstProgram(std::string_view line) {
    constexpr std::string_view Blanks = " \t";
    for (;;) {
        const std::size_t start = line.find_first_not_of(Blanks);
        if (start == std::string_view::npos) return {};
        line.remove_prefix(start);
        const std::string_view word = line.substr(0, line.find_first_of(" \t;&|()<>\n"));
        if (word.empty() || word.find_first_of("'\"`$\\*?[~") != std::string_view::npos) return {};
        const std::size_t equals = word.find('=');
        if (equals != std::string_view::npos && equals > 0 && word.find('/') > equals) {
            line.remove_prefix(word.size());
            continue;
        }
        return std::string(word);
    }
}

bool programIsFound(const std::string& program) {
    for (const std::string_view word : ShellWords) {
        if (program == word) return true;
    }
    if (program.find('/') != std::string::npos) return isExecutableFile(program);
    const char* path = std::getenv("PATH");
    std::string_view folders = path != nullptr ? path : "/usr/bin:/bin";
    for (;;) {
        const std::size_t colon = folders.find(':');
        const std::string_view folder = folders.substr(0, colon);
        if (isExecutableFile((folder.empty() ? std::string(".") : std::string(folder)) + "/" + program)) return true;
        if (colon == std::string_view::npos) return false;
        folders.remove_prefix(colon + 1);
    }
}

std::string whyCommandFails(std::string_view line) {
    if (line.find_first_not_of(" \t") == std::string_view::npos) return "no command after the |";
    const std::string program = firstProgram(line);
    if (program.empty() || programIsFound(program)) return {};
    return program.find('/') != std::string::npos ? "the program " + program + " is not there or cannot be run"
                                                  : "the program " + program + " is not found in PATH";
}

// A printout file is written beside its target and renamed over it: the folder must take files.
std::string whyFileFails(const std::filesystem::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return file.string() + " is a folder, not a file";
        // A device or a named pipe: whether it takes a printout is known only when one comes.
        if (!S_ISREG(st.st_mode)) return {};
    }
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return "the folder " + folder.string() + " does not exist";
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return "the folder " + folder.string() + " cannot be written";
    return {};
}

}  // namespace

std::string whyPrinterSettingFails(const char* setting) {
    if (setting == nullptr || *setting == '\0') return {};
    const std::string_view value = setting;
    if (value[0] == '|') return whyCommandFails(value.substr(1));
    // A printer that is not plugged in yet gets its chance when the printout comes.
    if (value.rfind("/dev/", 0) == 0) return {};
    if (value.back() == '/') return std::string(value) + " is a folder, not a file";
    return whyFileFails(value);
}

std::string printerTarget(const char* setting, const std::filesystem::path& defaultFile) {
    if (setting != nullptr && *setting == '|') return setting;
    const std::filesystem::path file = setting == nullptr || *setting == '\0' ? defaultFile : setting;
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(file, ec);
    return (ec ? file : absolute).lexically_normal().string();
}

}  // namespace console
