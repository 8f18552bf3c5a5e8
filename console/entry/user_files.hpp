#pragma once
// Where an installed program keeps its files. Started in a directory that holds any of them, a
// program works there; otherwise it works in a directory of the user's own, made on first use and
// filled with the files installed with the program.
#include <filesystem>
#include <string>
#include <vector>

namespace console {

struct ProgramFiles {
    std::string program;               // names the per-user directory
    std::vector<std::string> names;    // every file the program reads or writes beside itself
    std::vector<std::string> shipped;  // the ones installed with it, copied to a new user
};

// $XDG_DATA_HOME/<program>, or ~/.local/share/<program> when it is not set (or not absolute).
std::filesystem::path userDataDirectory(const std::string& program, const char* xdgDataHome, const char* home);

// Where the shipped files were installed: <prefix>/share/<program> beside <prefix>/bin, or for a
// game, <prefix>/share/games/<program> beside <prefix>/games when it was built so; a program
// still in its build tree has them beside itself.
std::vector<std::filesystem::path> installedDataDirectories(const std::string& program,
                                                            const std::filesystem::path& executable);

// Makes `userDirectory` if need be and brings the shipped files in from the first of `sources`
// that holds them. A file the user has changed, or one the program wrote, is never overwritten;
// a shipped copy the user left as it came is replaced by a newer one. What was copied is noted
// in a list in the directory, so a later start can tell the two apart. Two programs filling one
// directory take turns. Throws std::system_error when a copy cannot be made.
void fillUserDirectory(const ProgramFiles& files, const std::filesystem::path& userDirectory,
                       const std::vector<std::filesystem::path>& sources);

// The directory a program works in, from where it was started. Throws std::runtime_error with a
// message for the user, naming the per-user directory and why, when that directory cannot be
// made or filled; the installed files never stand in for it.
std::filesystem::path chooseFilesDirectory(const ProgramFiles& files, const std::filesystem::path& start,
                                           const std::filesystem::path& userDirectory,
                                           const std::vector<std::filesystem::path>& sources);

// chooseFilesDirectory for this process: started in the current directory, the user's directory
// from XDG_DATA_HOME or HOME, the shipped files found from where the executable lies.
std::filesystem::path filesDirectoryForThisRun(const ProgramFiles& files);

}  // namespace console
