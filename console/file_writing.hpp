#pragma once
// Writing bytes to a descriptor, and whole files that take their target's place only once they
// are complete, for every part that writes a file: printouts, PDFs, the per-user copies, the
// compiled data files.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "console/file_descriptor.hpp"

namespace console {

// Writes every byte; 0 when it did, else the errno of the failure. A descriptor without blocking
// that is busy is given `busyWaitMs` to take more (-1: as long as it needs) before EAGAIN.
// Safe in a signal handler.
int writeAll(int fd, std::string_view bytes, int busyWaitMs = -1) noexcept;

// A file written beside its target and put in the target's place by finish(): until then, and
// when anything fails, the target stays as it was. The file has no name while it is written
// where the system allows it, so a process killed on the way leaves nothing behind; elsewhere it
// has a name of its own (see clearLeftoverTemporaries). It takes the mode of the file it
// replaces. Failures throw std::system_error with the errno and the target's path.
class ReplacementFile {
public:
    // A target that is a directory fails here (EISDIR), as does one the directory cannot take.
    explicit ReplacementFile(std::filesystem::path target);
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    void write(std::string_view bytes);
    // On the disk, then in the target's place; nothing more may be written after it.
    void finish();
    [[nodiscard]] const std::filesystem::path& target() const { return target_; }

private:
    [[noreturn]] void fail(int err) const;
    void openNamed();
    std::filesystem::path target_;
    FileDescriptor directory_;
    FileDescriptor file_;
    std::string temporaryName_;  // in directory_, while the file has a name of its own
    int keptMode_ = -1;          // the replaced file's permissions
};

// `bytes` as the whole of `target`, by way of a ReplacementFile.
void replaceFile(const std::filesystem::path& target, std::string_view bytes);

// Removes what ReplacementFiles for these file names in `directory` left there when their
// process was killed: only names of their own pattern, and only when the process that made them
// is gone or they are a day old.
void clearLeftoverTemporaries(const std::filesystem::path& directory, const std::vector<std::string>& names);
// The same for one target file.
void clearLeftoverTemporaries(const std::filesystem::path& target);

}  // namespace console
