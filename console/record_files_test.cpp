/*
 * Tests RecordFiles against real files in a scratch directory, by reading the bytes on disk or by
 * reading records back. Records count from 1, and a file is opened under a number with a record
 * length before any get or put on it. Failures are checked by the error number that errorOf
 * returns for a call. The read-only and full-disk tests need a special disk and skip themselves
 * where it cannot be set up.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "console/errors.hpp"
#include "console/record_files.hpp"
#include "testing/error_of.hpp"
#include "testing/file_bytes.hpp"
#include "testing/full_disk.hpp"
#include "testing/read_only_dir.hpp"
#include "testing/scratch_dir.hpp"

namespace console {
namespace {

namespace fs = std::filesystem;

class RecordFilesTest : public ::testing::Test {
protected:
    ScratchDir scratch{"console-files"};
    // Initialised from scratch, so scratch has to be declared first.
    const fs::path& dir = scratch.path();
};

TEST_F(RecordFilesTest, OpenCreatesAMissingFileAndReadsPastTheEndAsNul) {
    RecordFiles files(dir);
    files.open("data", 1, 20);
    EXPECT_TRUE(fs::exists(dir / "data"));
    EXPECT_EQ(files.length(1), 0);
    files.field(1, {5, 15});
    // Record 3 of length 20 would start at byte 40 of an empty file, so the whole buffer is NUL
    // and not blanks.
    files.get(1, 3);
    EXPECT_EQ(files.fieldText(1, 0), std::string(5, '\0'));
}

TEST_F(RecordFilesTest, FieldsArePaddedOrCutAndRecordsLandAtTheirOffsets) {
    {
        // The inner scope destroys this object before the bytes on disk are checked.
        RecordFiles files(dir);
        files.open("data", 2, 8);
        files.field(2, {3, 5});
        files.setField(2, 0, "ab");
        files.setField(2, 1, "toolongtext");
        files.put(2, 2);
    }
    const std::string bytes = fileBytes(dir / "data");
    // Record 2 starts at byte (2 - 1) * 8 = 8. Record 1 was never written and shows as 8 NULs;
    // "ab" is padded with a blank to 3 and the long text is cut to 5.
    EXPECT_EQ(bytes, std::string(8, '\0') + "ab toolo");

    // A fresh object has none of the earlier buffer, so the text must come from the file.
    RecordFiles files(dir);
    files.open("data", 2, 8);
    files.field(2, {3, 5});
    files.get(2, 2);
    EXPECT_EQ(files.fieldText(2, 1), "toolo");
    // A record that lies partly past the end reads its missing part as NUL.
    std::ofstream(dir / "short", std::ios::binary) << "xyz";
    files.open("short", 3, 8);
    files.get(3, 1);
    EXPECT_EQ(files.buffer(3), std::string("xyz") + std::string(5, '\0'));
}

TEST_F(RecordFilesTest, DeleteRemovesTheFile) {
    RecordFiles files(dir);
    files.open("marker", 3, 4);
    files.close(3);
    files.deleteFile("marker");
    EXPECT_FALSE(fs::exists(dir / "marker"));
}

TEST_F(RecordFilesTest, AReadOnlyDiskGivesErrorSeventy) {
    ReadOnlyDir ro(dir / "ro", [](const fs::path& p) { std::ofstream(p / "present") << "1234"; });
    if (!ro.failure().empty()) GTEST_SKIP() << ro.failure();
    RecordFiles files(ro.path());
    EXPECT_EQ(errorOf([&] { files.open("missing", 1, 4); }), 70) << "creating a file";
    // Opening an existing file succeeds here; error 70 comes only with the write or the delete.
    files.open("present", 2, 4);
    files.get(2, 1);
    EXPECT_EQ(files.buffer(2), "1234") << "reading still works";
    EXPECT_EQ(errorOf([&] { files.put(2, 1); }), 70) << "writing";
    EXPECT_EQ(errorOf([&] { files.deleteFile("present"); }), 70) << "deleting";
}

TEST_F(RecordFilesTest, OperatingSystemErrorsMapToTheirNumbers) {
    struct Case {
        int err;
        int number;
    };
    const Case cases[] = {{EROFS, 70},   {EACCES, 70},       {ENOSPC, 61}, {ENXIO, 71},
                          {ENOTDIR, 75}, {ENAMETOOLONG, 75}, {EIO, 57}};
    for (const Case& c : cases) EXPECT_EQ(errorNumberForFileErrno(c.err), c.number) << c.err;
    RecordFiles files(dir);
    std::ofstream(dir / "plain") << "x";
    // "plain" is a regular file, so using it as a directory fails with ENOTDIR, which maps to 75.
    EXPECT_EQ(errorOf([&] { files.open("plain/inside", 1, 4); }), 75);
}

TEST_F(RecordFilesTest, AFullDiskGivesErrorSixtyOne) {
    FullDisk disk(dir / "disk");
    if (!disk.mounted()) GTEST_SKIP() << "a disk of its own needs root";
    RecordFiles files(disk.path());
    // Opened before the disk is filled, so that the put is what runs out of space and not the
    // creation.
    files.open("marker", 1, 4);
    disk.fill();
    EXPECT_EQ(errorOf([&] { files.put(1, 1); }), 61);
}

}  // namespace
}  // namespace console
