#include "console/entry/user_files.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "testing/file_bytes.hpp"
#include "testing/scratch_dir.hpp"

namespace console {
namespace {

namespace fs = std::filesystem;

void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class UserFiles : public ::testing::Test {
protected:
    ScratchDir scratch{"user-files"};
    const fs::path start = scratch.path() / "start";
    const fs::path installed = scratch.path() / "share";
    const fs::path user = scratch.path() / "home" / "corvane";
    const ProgramFiles files{"corvane", {"bank.dat", "settings"}, {"bank.dat"}};

    void SetUp() override {
        fs::create_directories(start);
        fs::create_directories(installed);
        write(installed / "bank.dat", "shipped bank 1");
    }
    fs::path choose() { return chooseFilesDirectory(files, start, user, {installed}); }
};

TEST_F(UserFiles, AStartingDirectoryWithAnyOfTheFilesIsUsedAsItIs) {
    write(start / "settings", "mine");
    EXPECT_EQ(choose(), start);
    EXPECT_FALSE(fs::exists(user)) << "no per-user directory is made";
    EXPECT_FALSE(fs::exists(start / "bank.dat")) << "nothing is copied into the starting directory";
}

TEST_F(UserFiles, TheUserDirectoryIsMadeOnceFilledAndNeverOverwritesTheUsersFiles) {
    EXPECT_EQ(choose(), user);
    EXPECT_EQ(fileBytes(user / "bank.dat"), "shipped bank 1");
    EXPECT_TRUE(fs::is_empty(start));

    // A newer installed bank replaces a copy the user left as it came ...
    write(installed / "bank.dat", "shipped bank 2");
    EXPECT_EQ(choose(), user);
    EXPECT_EQ(fileBytes(user / "bank.dat"), "shipped bank 2");

    // ... but never one the user changed, nor the program's own files.
    write(user / "bank.dat", "a teacher's own bank");
    write(user / "settings", "the user's settings");
    write(installed / "bank.dat", "shipped bank 3");
    EXPECT_EQ(choose(), user);
    EXPECT_EQ(fileBytes(user / "bank.dat"), "a teacher's own bank");
    EXPECT_EQ(fileBytes(user / "settings"), "the user's settings");
    EXPECT_TRUE(fs::is_empty(start));
}

TEST_F(UserFiles, AFileThatWasThereBeforeAnyCopyIsTheUsers) {
    fs::create_directories(user);
    write(user / "bank.dat", "put there by hand");
    EXPECT_EQ(choose(), user);
    EXPECT_EQ(fileBytes(user / "bank.dat"), "put there by hand");
}

TEST_F(UserFiles, OnlyAPlainFileOfTheProgramsMakesTheStartingDirectoryItsOwn) {
    fs::create_directories(start / "settings");  // a folder that happens to share a file's name
    EXPECT_EQ(choose(), user);
    EXPECT_TRUE(fs::is_directory(start / "settings"));
}

TEST_F(UserFiles, ALinkTheUserMadeIsNeverReplacedNotEvenADanglingOne) {
    fs::create_directories(user);
    fs::create_symlink(scratch.path() / "gone" / "my-bank.dat", user / "bank.dat");
    EXPECT_EQ(choose(), user);
    EXPECT_TRUE(fs::is_symlink(user / "bank.dat"));
}

TEST_F(UserFiles, AFillCutShortStillKnowsItsCopiesAndTheInstalledFilesServeMeanwhile) {
    const ProgramFiles two{"corvane", {"bank.dat", "more.dat"}, {"bank.dat", "more.dat"}};
    write(installed / "more.dat", "shipped more 1");
    fs::create_directories(user / "more.dat.new");  // the copy of more.dat cannot be written
    EXPECT_EQ(chooseFilesDirectory(two, start, user, {installed}), installed);
    EXPECT_EQ(fileBytes(user / "bank.dat"), "shipped bank 1");

    fs::remove(user / "more.dat.new");
    write(installed / "bank.dat", "shipped bank 2");
    EXPECT_EQ(chooseFilesDirectory(two, start, user, {installed}), user);
    EXPECT_EQ(fileBytes(user / "bank.dat"), "shipped bank 2")
        << "the copy made before the failure is still the shipped one";
    EXPECT_EQ(fileBytes(user / "more.dat"), "shipped more 1");
}

TEST_F(UserFiles, AUserDirectoryThatCannotBeMadeLeavesTheInstalledFiles) {
    write(scratch.path() / "home", "a file where the home folder should be");
    EXPECT_EQ(choose(), installed);
    EXPECT_TRUE(fs::is_empty(start));
    fs::remove(installed / "bank.dat");
    EXPECT_THROW(choose(), std::runtime_error) << "nothing to work with at all";
}

TEST(UserDataDirectory, FollowsXdgDataHomeThenHome) {
    EXPECT_EQ(userDataDirectory("tolvara", "/data", "/home/ann"), fs::path("/data/tolvara"));
    EXPECT_EQ(userDataDirectory("tolvara", nullptr, "/home/ann"), fs::path("/home/ann/.local/share/tolvara"));
    EXPECT_EQ(userDataDirectory("tolvara", "relative", "/home/ann"), fs::path("/home/ann/.local/share/tolvara"))
        << "a relative XDG_DATA_HOME is ignored";
    EXPECT_EQ(installedDataDirectories("tolvara", "/usr/bin/tolvara").front(), fs::path("/usr/share/tolvara"));
}

}  // namespace
}  // namespace console
