#pragma once
// A directory whose files can be read but not created, written or deleted, also for root: a
// read-only tmpfs mount when the tests run as root, a mode 0555 directory otherwise.
#include <filesystem>
#include <functional>
#include <string>

namespace console {

class ReadOnlyDir {
public:
    // `fill` writes the directory's files before it is made read-only.
    ReadOnlyDir(const std::filesystem::path& path, const std::function<void(const std::filesystem::path&)>& fill);
    ~ReadOnlyDir();
    ReadOnlyDir(const ReadOnlyDir&) = delete;
    ReadOnlyDir& operator=(const ReadOnlyDir&) = delete;

    // Empty when it worked; otherwise why not (the test then skips).
    const std::string& failure() const { return failure_; }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    bool mounted_ = false;
    std::string failure_;
};

}  // namespace console
