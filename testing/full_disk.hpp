#pragma once
// A small disk of its own that a test fills up: a tmpfs mounted over a directory, which needs
// root; mounted() says whether it is there (the test skips otherwise).
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace console {

class FullDisk {
public:
    explicit FullDisk(const std::filesystem::path& path) : path_(path) {
        std::filesystem::create_directories(path_);
        mounted_ = ::geteuid() == 0 && ::mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=256k") == 0;
    }
    ~FullDisk() {
        if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool mounted() const { return mounted_; }
    const std::filesystem::path& path() const { return path_; }
    // Writes the file "filler" until no byte more fits.
    void fill() const {
        std::ofstream filler(path_ / "filler", std::ios::binary);
        const std::string block(4096, 'f');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) filler.flush();
    }

private:
    std::filesystem::path path_;
    bool mounted_ = false;
};

}  // namespace console
