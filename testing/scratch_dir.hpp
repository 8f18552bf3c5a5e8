/*
 * Joins the given name, the process id and a counter into a path under the system's temporary
 * directory, so parallel processes and several objects in one test stay apart.
 */
#pragma once
// An empty directory of its own for one test, removed afterwards.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace console {

class ScratchDir {
public:
    explicit ScratchDir(const std::string& name = "test") {
        static int count = 0;
        path_ = std::filesystem::temp_directory_path() /
                (name + "-" + std::to_string(::getpid()) + "-" + std::to_string(++count));
        // Process ids recur, so an earlier run that was killed may have left files here.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() {
        // With an error code a failed removal is ignored instead of throwing out of the
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace console
