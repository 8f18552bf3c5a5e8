/*
 * Fills the directory while it is still writable, then locks it by a read-only remount or by mode
 * bits; mounted_ tells the destructor which of the two to undo.
 */
#include "testing/read_only_dir.hpp"

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace console {

ReadOnlyDir::ReadOnlyDir(const std::filesystem::path& path,
                         const std::function<void(const std::filesystem::path&)>& fill)
    : path_(path) {
    std::filesystem::create_directories(path_);
    if (::geteuid() == 0) {
        // Root writes through a mode 0555 directory, so only a read-only mount stands for a
        // write-protected disk.
        if (::mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=4m") != 0) {
            failure_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
            return;
        }
        // Set as soon as the mount exists, so the destructor detaches it even when the remount
        // below fails.
        mounted_ = true;
        fill(path_);
        if (::mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=4m") != 0) {
            failure_ = std::string("cannot remount read-only: ") + std::strerror(errno);
        }
        return;
    }
    fill(path_);
    ::chmod(path_.c_str(), 0555);
    // The directory's mode stops creating and deleting entries but not writing to existing files,
    // so each file loses its write bits too.
    for (const auto& entry : std::filesystem::directory_iterator(path_)) ::chmod(entry.path().c_str(), 0444);
}

ReadOnlyDir::~ReadOnlyDir() {
    if (mounted_) {
        ::umount2(path_.c_str(), MNT_DETACH);
    } else {
        ::chmod(path_.c_str(), 0755);
    }
}

}  // namespace console
