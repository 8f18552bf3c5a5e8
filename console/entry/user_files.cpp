#include "console/entry/user_files.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "console/file_descriptor.hpp"
#include "console/file_writing.hpp"

namespace console {
namespace fs = std::filesystem;

namespace {

// The list of shipped copies and the digest each had when it was copied.
constexpr const char* ShippedList = ".shipped";

std::string readWhole(const fs::path& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    ok = static_cast<bool>(in);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// FNV-1a: enough to tell an unchanged copy from a changed one.
std::string digestOf(const std::string& bytes) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 1099511628211ULL;
    }
    std::ostringstream text;
    text << std::hex << hash;
    return text.str();
}

std::map<std::string, std::string> readShippedList(const fs::path& directory) {
    std::map<std::string, std::string> list;
    std::ifstream in(directory / ShippedList);
    std::string name;
    std::string digest;
    while (in >> name >> digest) list[name] = digest;
    return list;
}

void writeShippedList(const fs::path& directory, const std::map<std::string, std::string>& shipped) {
    std::ostringstream list;
    for (const auto& [name, digest] : shipped) list << name << ' ' << digest << '\n';
    replaceFile(directory / ShippedList, list.str());
}

// Held while the directory is filled, so two copies of a program started together take turns:
// the second finds the copies made and the list that names them.
FileDescriptor lockDirectory(const fs::path& directory) {
    FileDescriptor fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.isOpen()) throw std::system_error(errno, std::generic_category(), directory.string());
    while (::flock(fd.get(), LOCK_EX) != 0) {
        if (errno != EINTR) throw std::system_error(errno, std::generic_category(), directory.string());
    }
    return fd;
}

bool holdsAll(const fs::path& directory, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        std::error_code error;
        if (!fs::is_regular_file(directory / name, error)) return false;
    }
    return !names.empty();
}

}  // namespace

fs::path userDataDirectory(const std::string& program, const char* xdgDataHome, const char* home) {
    if (xdgDataHome != nullptr && fs::path(xdgDataHome).is_absolute()) return fs::path(xdgDataHome) / program;
    fs::path homeDirectory;
    if (home != nullptr && *home != '\0') {
        homeDirectory = home;
    } else if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr) {
        homeDirectory = user->pw_dir;
    } else {
        throw std::runtime_error("no home directory for the user's files (HOME is not set)");
    }
    return homeDirectory / ".local" / "share" / program;
}

std::vector<fs::path> installedDataDirectories(const std::string& program, const fs::path& executable) {
    const fs::path bin = executable.parent_path();
    std::vector<fs::path> directories{(bin / CONSOLE_DATA_DIR_FROM_BIN / program).lexically_normal()};
    // The quiz may be installed as a game, with its data among the games' data.
    const fs::path asGame = (bin / CONSOLE_GAMES_DATA_DIR_FROM_BIN / program).lexically_normal();
    if (asGame != directories.front()) directories.push_back(asGame);
    directories.push_back(bin);
    return directories;
}

void fillUserDirectory(const ProgramFiles& files, const fs::path& userDirectory, const std::vector<fs::path>& sources) {
    std::error_code error;
    fs::create_directories(userDirectory, error);
    if (!error && !fs::is_directory(userDirectory, error)) error = std::make_error_code(std::errc::not_a_directory);
    if (error) throw std::system_error(error, userDirectory.string());
    const FileDescriptor lock = lockDirectory(userDirectory);
    std::vector<std::string> written = files.shipped;
    written.emplace_back(ShippedList);
    clearLeftoverTemporaries(userDirectory, written);
    std::map<std::string, std::string> shipped = readShippedList(userDirectory);
    for (const std::string& name : files.shipped) {
        std::string installed;
        bool found = false;
        for (const fs::path& source : sources) {
            // Installed into the user's own folder (a prefix of ~/.local): nothing to copy.
            if (fs::equivalent(source, userDirectory, error)) break;
            installed = readWhole(source / name, found);
            if (found) break;
        }
        if (!found) continue;
        const fs::path target = userDirectory / name;
        const std::string installedDigest = digestOf(installed);
        const fs::file_status status = fs::symlink_status(target, error);
        if (fs::exists(status)) {
            // A link, or anything but a plain file, is the user's own doing.
            if (!fs::is_regular_file(status)) continue;
            bool readable = false;
            const std::string current = readWhole(target, readable);
            const auto entry = shipped.find(name);
            // Only a copy that is still exactly as it was shipped may be brought up to date.
            const bool untouched = readable && entry != shipped.end() && entry->second == digestOf(current);
            if (!untouched || entry->second == installedDigest) continue;
        }
        replaceFile(target, installed);
        shipped[name] = installedDigest;
        // After each copy, so a start cut short still knows which copies are the shipped ones.
        writeShippedList(userDirectory, shipped);
    }
}

fs::path chooseFilesDirectory(const ProgramFiles& files, const fs::path& start, const fs::path& userDirectory,
                              const std::vector<fs::path>& sources) {
    for (const std::string& name : files.names) {
        std::error_code error;
        if (fs::is_regular_file(start / name, error)) return start;
    }
    try {
        fillUserDirectory(files, userDirectory, sources);
    } catch (const std::system_error& failure) {
        // Copies that are all there already serve when a newer one cannot replace them. The
        // installed files never do: the program would write its own files beside them.
        if (holdsAll(userDirectory, files.shipped)) return userDirectory;
        throw std::runtime_error("cannot use the per-user folder " + userDirectory.string() + ": " +
                                 failure.code().message());
    }
    return userDirectory;
}

fs::path filesDirectoryForThisRun(const ProgramFiles& files) {
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    const std::vector<fs::path> sources =
        error ? std::vector<fs::path>{} : installedDataDirectories(files.program, executable);
    const fs::path user = userDataDirectory(files.program, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    return chooseFilesDirectory(files, fs::current_path(), user, sources);
}

}  // namespace console
