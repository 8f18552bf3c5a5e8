// Links and other files that are not plain files, in the directory of the record files: read
// through where that is safe, never written through, never followed to create a file, never
// deleted; and the delete of a file left empty, which must spare what another run has made of it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

#include "console/record_files.hpp"
#include "testing/error_of.hpp"
#include "testing/scratch_dir.hpp"

namespace console {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> bytesOf(const fs::path& file) {
    if (!fs::exists(fs::symlink_status(file)) || !fs::is_regular_file(file)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The record files' directory, and one beside it that the files' links point into.
struct LinkedDirs {
    ScratchDir scratch{"console-links"};
    fs::path folder = scratch.path() / "folder";
    fs::path outside = scratch.path() / "outside";
    LinkedDirs() {
        fs::create_directory(folder);
        fs::create_directory(outside);
    }
};

TEST(RecordFileLinks, ALinkIsReadAtMostAndNeverWrittenFollowedToCreateOrDeleted) {
    struct Case {
        const char* what;
        std::optional<std::string> target;  // the outside file's bytes; none: no file there
        const char* pointsTo;               // when not into the outside directory
        int openError;                      // 0: opened, to be read
    };
    const Case cases[] = {
        {"to a file outside", std::string(" 12 and more"), nullptr, 0},
        {"to an empty file outside", std::string(), nullptr, 0},
        {"dangling", std::nullopt, nullptr, 75},
        {"to /dev/null", std::nullopt, "/dev/null", 75},
        {"to the folder itself", std::nullopt, ".", 75},
    };
    for (const Case& c : cases) {
        LinkedDirs dirs;
        const fs::path target = c.pointsTo != nullptr ? fs::path(c.pointsTo) : dirs.outside / "target";
        if (c.target) std::ofstream(target, std::ios::binary) << *c.target;
        fs::create_symlink(target, dirs.folder / "linked");
        RecordFiles files(dirs.folder);

        EXPECT_EQ(errorOf([&] { files.open("linked", 1, 4); }), c.openError) << c.what;
        if (c.openError == 0) {
            files.field(1, {4});
            files.get(1, 1);
            EXPECT_EQ(files.fieldText(1, 0), c.target->empty() ? std::string(4, '\0') : c.target->substr(0, 4))
                << c.what << ": read where it points";
            files.setField(1, 0, " 99 ");
            EXPECT_EQ(errorOf([&] { files.put(1, 1); }), 75) << c.what << ": writing";
            EXPECT_FALSE(files.closeAndDeleteIfEmpty(1)) << c.what;
        }
        EXPECT_EQ(errorOf([&] { files.deleteFile("linked"); }), 75) << c.what << ": deleting";

        EXPECT_TRUE(fs::is_symlink(dirs.folder / "linked")) << c.what << ": the link stays";
        if (c.pointsTo == nullptr) {
            EXPECT_EQ(bytesOf(target), c.target) << c.what << ": the outside file";
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(dirs.outside), fs::directory_iterator()), c.target ? 1 : 0)
            << c.what << ": nothing made outside";
        EXPECT_TRUE(fs::is_character_file("/dev/null"));
    }
}

TEST(RecordFileLinks, NothingButARegularFileIsOpenedOrDeleted) {
    LinkedDirs dirs;
    ASSERT_EQ(::mkfifo((dirs.folder / "fifo").c_str(), 0644), 0);
    fs::create_directory(dirs.folder / "folder");
    RecordFiles files(dirs.folder);
    // A FIFO with no writer would hang an open that waits for one.
    EXPECT_EQ(errorOf([&] { files.open("fifo", 1, 4); }), 75);
    EXPECT_EQ(errorOf([&] { files.deleteFile("fifo"); }), 75);
    EXPECT_EQ(errorOf([&] { files.open("folder", 2, 4); }), 75);
    EXPECT_TRUE(fs::is_fifo(dirs.folder / "fifo"));
    EXPECT_FALSE(files.isOpen(1) || files.isOpen(2));
}

// What a name stands for: "none", "link", or "file" and its bytes.
std::string whatIsAt(const fs::path& name) {
    const fs::file_status status = fs::symlink_status(name);
    if (!fs::exists(status)) return "none";
    if (fs::is_symlink(status)) return "link";
    return "file " + bytesOf(name).value_or("?");
}

TEST(RecordFileLinks, AnEmptyFileIsDeletedOnlyWhileItIsStillTheEmptyFileOpened) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> meanwhile;  // another run, between the open and the delete
        bool deleted;
        std::string left;
    };
    const Case cases[] = {
        {"left as it was", [](const fs::path&) {}, true, "none"},
        {"marked by another run",
         [](const fs::path& f) { std::ofstream(f, std::ios::binary | std::ios::in | std::ios::out) << " 12 "; }, false,
         "file  12 "},
        {"deleted and made anew, empty",
         [](const fs::path& f) {
             fs::remove(f);
             std::ofstream{f};
         },
         false, "file "},
        {"deleted and made anew, marked",
         [](const fs::path& f) {
             fs::remove(f);
             std::ofstream(f, std::ios::binary) << " 40 ";
         },
         false, "file  40 "},
        {"gone", [](const fs::path& f) { fs::remove(f); }, false, "none"},
        {"a link put in its place",
         [](const fs::path& f) {
             fs::remove(f);
             fs::create_symlink("/dev/null", f);
         },
         false, "link"},
    };
    for (const Case& c : cases) {
        LinkedDirs dirs;
        const fs::path marker = dirs.folder / "marker";
        RecordFiles files(dirs.folder);
        files.open("marker", 3, 4);
        c.meanwhile(marker);
        bool deleted = false;
        EXPECT_EQ(errorOf([&] { deleted = files.closeAndDeleteIfEmpty(3); }), 0) << c.what;
        EXPECT_EQ(deleted, c.deleted) << c.what;
        EXPECT_FALSE(files.isOpen(3)) << c.what << ": closed either way";
        EXPECT_EQ(whatIsAt(marker), c.left) << c.what;
    }
}

}  // namespace
}  // namespace console
