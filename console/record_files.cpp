#include "console/record_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console/errors.hpp"

namespace console {
namespace {

[[noreturn]] void fail(int err, const std::filesystem::path& path) {
    throw RuntimeError(errorNumberForFileErrno(err), path.string() + ": " + std::strerror(err));
}

[[noreturn]] void refuse(const std::filesystem::path& path, const std::string& why) {
    throw RuntimeError(ErrorNumber::PathFileAccessError, path.string() + ": " + why);
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

RecordFiles::~RecordFiles() { closeAll(); }

void RecordFiles::open(const std::string& name, int fileNumber, int recordLength) {
    if (isOpen(fileNumber)) close(fileNumber);
    RecordFile f;
    f.path = directory_ / name;
    f.recordLength = recordLength > 0 ? recordLength : 128;
    f.buffer.assign(static_cast<std::size_t>(f.recordLength), '\0');
    // O_NOFOLLOW: a link is never written through, nor followed to create a file where it
    // points. O_NONBLOCK: a FIFO by that name must not hang the open; it is refused below.
    constexpr int Flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    f.descriptor.reset(::open(f.path.c_str(), O_RDWR | O_CREAT | Flags, 0644));
    int refusal = errno;
    if (!f.descriptor.isOpen() && (refusal == EACCES || refusal == EROFS)) {
        // An existing file on a read-only disk can still be read; creating or writing it cannot.
        f.descriptor.reset(::open(f.path.c_str(), O_RDONLY | Flags));
        if (!f.descriptor.isOpen() && errno == ELOOP) refusal = ELOOP;
    }
    if (!f.descriptor.isOpen() && refusal == ELOOP) {
        // A bank kept elsewhere and linked in is read there; a link to nothing creates nothing.
        f.descriptor.reset(::open(f.path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        f.throughLink = true;
        if (!f.descriptor.isOpen()) refuse(f.path, "a link to no file that can be read");
    }
    if (!f.descriptor.isOpen()) fail(refusal, f.path);
    struct stat st {};
    if (::fstat(f.descriptor.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        f.descriptor.reset();
        refuse(f.path, "not a regular file");
    }
    files_[fileNumber] = std::move(f);
}

void RecordFiles::field(int fileNumber, const std::vector<int>& widths) {
    RecordFile& f = file(fileNumber);
    f.fieldOffsets.clear();
    f.fieldWidths.clear();
    int offset = 0;
    for (int width : widths) {
        f.fieldOffsets.push_back(offset);
        f.fieldWidths.push_back(width);
        offset += width;
    }
    // Fields past the record would spill into the next record when it is written.
    if (offset > f.recordLength) throw RuntimeError(ErrorNumber::FieldOverflow, "fields longer than the record");
}

void RecordFiles::get(int fileNumber, long recordNumber) {
    RecordFile& f = file(fileNumber);
    if (recordNumber < 1) throw RuntimeError(ErrorNumber::BadRecordNumber, "record numbers start at 1");
    f.buffer.assign(static_cast<std::size_t>(f.recordLength), '\0');
    const off_t offset = static_cast<off_t>(recordNumber - 1) * f.recordLength;
    std::size_t done = 0;
    while (done < f.buffer.size()) {
        const ssize_t n = ::pread(f.descriptor.get(), f.buffer.data() + done, f.buffer.size() - done,
                                  offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail(errno, f.path);
        if (n == 0) break;  // past the end of the file: the rest stays NUL
        done += static_cast<std::size_t>(n);
    }
}

void RecordFiles::put(int fileNumber, long recordNumber) {
    RecordFile& f = file(fileNumber);
    if (recordNumber < 1) throw RuntimeError(ErrorNumber::BadRecordNumber, "record numbers start at 1");
    if (f.throughLink) refuse(f.path, "a link, which is read but never written");
    const off_t offset = static_cast<off_t>(recordNumber - 1) * f.recordLength;
    std::size_t done = 0;
    while (done < f.buffer.size()) {
        const ssize_t n = ::pwrite(f.descriptor.get(), f.buffer.data() + done, f.buffer.size() - done,
                                   offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        // EBADF: the file was opened read-only because its disk is.
        if (n < 0) fail(errno == EBADF ? EROFS : errno, f.path);
        done += static_cast<std::size_t>(n);
    }
}

void RecordFiles::setField(int fileNumber, int fieldIndex, std::string_view text) {
    RecordFile& f = file(fileNumber);
    if (fieldIndex < 0 || fieldIndex >= static_cast<int>(f.fieldWidths.size())) {
        throw RuntimeError(ErrorNumber::IllegalFunctionCall, "no such field");
    }
    const auto width = static_cast<std::size_t>(f.fieldWidths[fieldIndex]);
    std::string value(text.substr(0, width));
    value.resize(width, ' ');
    f.buffer.replace(static_cast<std::size_t>(f.fieldOffsets[fieldIndex]), width, value);
}

std::string RecordFiles::fieldText(int fileNumber, int fieldIndex) const {
    const RecordFile& f = file(fileNumber);
    if (fieldIndex < 0 || fieldIndex >= static_cast<int>(f.fieldWidths.size())) {
        throw RuntimeError(ErrorNumber::IllegalFunctionCall, "no such field");
    }
    return f.buffer.substr(static_cast<std::size_t>(f.fieldOffsets[fieldIndex]),
                           static_cast<std::size_t>(f.fieldWidths[fieldIndex]));
}

const std::string& RecordFiles::buffer(int fileNumber) const { return file(fileNumber).buffer; }

long long RecordFiles::length(int fileNumber) const {
    const RecordFile& f = file(fileNumber);
    struct stat st {};
    if (::fstat(f.descriptor.get(), &st) != 0) fail(errno, f.path);
    return static_cast<long long>(st.st_size);
}

void RecordFiles::close(int fileNumber) {
    auto it = files_.find(fileNumber);
    if (it == files_.end()) return;
    files_.erase(it);
}

void RecordFiles::closeAll() { files_.clear(); }

void RecordFiles::deleteFile(const std::string& name) {
    const std::filesystem::path path = directory_ / name;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) throw RuntimeError(ErrorNumber::FileNotFound, path.string() + ": file not found");
        fail(errno, path);
    }
    // A link is the user's own doing, however it was opened; a device is not ours to remove.
    if (!S_ISREG(st.st_mode)) refuse(path, "not a regular file");
    if (::unlink(path.c_str()) != 0) fail(errno, path);
}

bool RecordFiles::closeAndDeleteIfEmpty(int fileNumber) {
    const RecordFile& f = file(fileNumber);
    const std::filesystem::path path = f.path;
    struct stat opened {};
    struct stat named {};
    const bool empty = ::fstat(f.descriptor.get(), &opened) == 0 && opened.st_size == 0;
    // Another run may have written the file since, or put another in its place, or deleted it;
    // then what the name stands for is not this empty file, and it stays.
    const bool stillOurs =
        !f.throughLink && ::lstat(path.c_str(), &named) == 0 && S_ISREG(named.st_mode) && sameFile(opened, named);
    close(fileNumber);
    if (!empty || !stillOurs) return false;
    if (::unlink(path.c_str()) != 0) {
        if (errno == ENOENT) return false;
        fail(errno, path);
    }
    return true;
}

RecordFile& RecordFiles::file(int fileNumber) {
    auto it = files_.find(fileNumber);
    if (it == files_.end()) throw RuntimeError(ErrorNumber::BadFileNumber, "bad file number");
    return it->second;
}

const RecordFile& RecordFiles::file(int fileNumber) const {
    auto it = files_.find(fileNumber);
    if (it == files_.end()) throw RuntimeError(ErrorNumber::BadFileNumber, "bad file number");
    return it->second;
}

}  // namespace console
