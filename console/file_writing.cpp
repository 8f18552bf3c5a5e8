#include "console/file_writing.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <ctime>
#include <system_error>

namespace console {
namespace fs = std::filesystem;

namespace {

// Leaves room in a name of at most 255 bytes for the dot, the process, the count and ".new".
constexpr std::size_t KeptNameBytes = 200;
constexpr const char* TemporarySuffix = ".new";
// A leftover whose process number has since been given to another process is still cleared.
constexpr std::time_t LeftoverAgeSeconds = 24 * 60 * 60;

std::string temporaryPrefix(const std::string& name) { return "." + name.substr(0, KeptNameBytes) + "."; }

// ".NAME.PID-COUNT.new": the process tells a later start whether its maker is still there, the
// count keeps two files of one process apart.
std::string temporaryName(const std::string& name) {
    static std::atomic<unsigned> count{0};
    return temporaryPrefix(name) + std::to_string(::getpid()) + "-" + std::to_string(++count) + TemporarySuffix;
}

// The maker's process number when `entry` is one of our temporaries for `name`, else 0.
pid_t makerOf(std::string_view entry, const std::string& name) {
    const std::string prefix = temporaryPrefix(name);
    const std::string_view suffix = TemporarySuffix;
    if (entry.size() <= prefix.size() + suffix.size() || !entry.starts_with(prefix) || !entry.ends_with(suffix)) {
        return 0;
    }
    const std::string_view middle = entry.substr(prefix.size(), entry.size() - prefix.size() - suffix.size());
    const std::size_t dash = middle.find('-');
    if (dash == std::string_view::npos || dash + 1 == middle.size()) return 0;
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(middle.data(), middle.data() + dash, pid);
    if (error != std::errc() || end != middle.data() + dash || pid <= 0) return 0;
    for (const char c : middle.substr(dash + 1)) {
        if (c < '0' || c > '9') return 0;
    }
    return pid;
}

bool isLeftover(pid_t maker, const struct stat& st) {
    if (maker == ::getpid() || !S_ISREG(st.st_mode)) return false;
    if (::kill(maker, 0) != 0 && errno == ESRCH) return true;
    return st.st_mtime < std::time(nullptr) - LeftoverAgeSeconds;
}

}  // namespace

int writeAll(int fd, std::string_view bytes, int busyWaitMs) noexcept {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n == 0) return EIO;
        if (errno == EINTR) continue;
        if (errno != EAGAIN) return errno;
        pollfd p{fd, POLLOUT, 0};
        // Ready or in error: the next write says which.
        const int ready = ::poll(&p, 1, busyWaitMs);
        if (ready == 0) return EAGAIN;
        if (ready < 0 && errno != EINTR) return errno;
    }
    return 0;
}

ReplacementFile::ReplacementFile(fs::path target) : target_(std::move(target)) {
    struct stat st {};
    if (::stat(target_.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) fail(EISDIR);
        keptMode_ = static_cast<int>(st.st_mode & 07777);
    } else if (errno != ENOENT) {
        fail(errno);
    }
    if (target_.filename().empty()) fail(EISDIR);
    const fs::path parent = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
    directory_.reset(::open(parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!directory_.isOpen()) fail(errno);
    // Without /proc an unnamed file could not be given its name at the end.
    if (::access("/proc/self/fd", X_OK) == 0) {
        file_.reset(::openat(directory_.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
        if (file_.isOpen()) return;
        // A file system or kernel without unnamed files.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) fail(errno);
    }
    openNamed();
}

ReplacementFile::~ReplacementFile() {
    file_.reset();
    if (!temporaryName_.empty()) ::unlinkat(directory_.get(), temporaryName_.c_str(), 0);
}

void ReplacementFile::openNamed() {
    // A name left by a process that had our number before is passed over.
    for (;;) {
        temporaryName_ = temporaryName(target_.filename().string());
        file_.reset(::openat(directory_.get(), temporaryName_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (file_.isOpen()) return;
        const int err = errno;
        temporaryName_.clear();
        if (err != EEXIST) fail(err);
    }
}

void ReplacementFile::write(std::string_view bytes) {
    if (const int err = writeAll(file_.get(), bytes); err != 0) fail(err);
}

void ReplacementFile::finish() {
    if (keptMode_ >= 0 && ::fchmod(file_.get(), static_cast<mode_t>(keptMode_)) != 0) fail(errno);
    // On the disk before the rename, so that the name never points at a file cut short.
    if (::fsync(file_.get()) != 0) fail(errno);
    if (temporaryName_.empty()) {
        // linkat cannot replace a name: the file gets a name of its own, which then replaces the
        // target's in one step.
        const std::string self = "/proc/self/fd/" + std::to_string(file_.get());
        for (;;) {
            const std::string name = temporaryName(target_.filename().string());
            if (::linkat(AT_FDCWD, self.c_str(), directory_.get(), name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                temporaryName_ = name;
                break;
            }
            if (errno != EEXIST) fail(errno);
        }
    }
    if (::close(file_.release()) != 0) fail(errno);
    if (::renameat(directory_.get(), temporaryName_.c_str(), directory_.get(), target_.filename().c_str()) != 0) {
        fail(errno);
    }
    temporaryName_.clear();
}

void ReplacementFile::fail(int err) const { throw std::system_error(err, std::generic_category(), target_.string()); }

void replaceFile(const fs::path& target, std::string_view bytes) {
    ReplacementFile file(target);
    file.write(bytes);
    file.finish();
}

void clearLeftoverTemporaries(const fs::path& directory, const std::vector<std::string>& names) {
    std::error_code error;
    for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
        const std::string entry = it->path().filename().string();
        for (const std::string& name : names) {
            const pid_t maker = makerOf(entry, name);
            struct stat st {};
            if (maker == 0 || ::lstat(it->path().c_str(), &st) != 0) continue;
            if (isLeftover(maker, st)) ::unlink(it->path().c_str());
            break;
        }
    }
}

void clearLeftoverTemporaries(const fs::path& target) {
    clearLeftoverTemporaries(target.has_parent_path() ? target.parent_path() : fs::path("."),
                             {target.filename().string()});
}

}  // namespace console
