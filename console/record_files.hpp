#pragma once
// Numbered files of fixed-length records with a field layout over the record buffer.
// Only regular files in the directory are created, written or deleted; a link to a regular file is
// read, and any other link, or anything but a regular file, is error 75.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "console/file_descriptor.hpp"

namespace console {

struct RecordFile {
    FileDescriptor descriptor;
    std::filesystem::path path;
    int recordLength = 128;
    // Opened through a link: read where it points, never written there.
    bool throughLink = false;
    std::string buffer;             // recordLength bytes
    std::vector<int> fieldOffsets;  // laid out by field()
    std::vector<int> fieldWidths;
};

class RecordFiles {
public:
    explicit RecordFiles(std::filesystem::path directory) : directory_(std::move(directory)) {}
    ~RecordFiles();
    RecordFiles(const RecordFiles&) = delete;
    RecordFiles& operator=(const RecordFiles&) = delete;

    void open(const std::string& name, int fileNumber, int recordLength = 128);
    void field(int fileNumber, const std::vector<int>& widths);
    void get(int fileNumber, long recordNumber);
    void put(int fileNumber, long recordNumber);
    void setField(int fileNumber, int fieldIndex, std::string_view text);
    [[nodiscard]] std::string fieldText(int fileNumber, int fieldIndex) const;
    [[nodiscard]] const std::string& buffer(int fileNumber) const;
    [[nodiscard]] long long length(int fileNumber) const;
    void close(int fileNumber);
    void closeAll();
    void deleteFile(const std::string& name);
    // Closes the file, and deletes it when it is still empty and its name still stands for it.
    // Returns whether it was deleted.
    bool closeAndDeleteIfEmpty(int fileNumber);
    [[nodiscard]] bool isOpen(int fileNumber) const { return files_.count(fileNumber) != 0; }
    [[nodiscard]] const std::filesystem::path& directory() const { return directory_; }

private:
    RecordFile& file(int fileNumber);
    [[nodiscard]] const RecordFile& file(int fileNumber) const;
    std::filesystem::path directory_;
    std::map<int, RecordFile> files_;
};

}  // namespace console
