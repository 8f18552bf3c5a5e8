/*
 * Checks where a program keeps its files: in the starting directory when one of them is already
 * there, else in a per-user directory filled from the installed files. The fixture lays out these
 * places in a scratch directory, and the tests call the chooser, then look at what is on disk. A
 * second call after some edits plays a later start of the program. What one start leaves for the
 * next lies in the per-user directory itself, with the list of copies in ".shipped".
 */
#include "console/entry/user_files.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>

#include "testing/file_bytes.hpp"
#include "testing/full_disk.hpp"
#include "testing/scratch_dir.hpp"

namespace console {
namespace {

namespace fs = std::filesystem;

// Replaces what the file held. The stream is a temporary, closed at the end of the statement, so
// the bytes can be read back at once. It makes no directories: the parent must exist.
void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class UserFiles : public ::testing::Test {
protected:
    // Declared first because members are initialised in this order and the paths below are built
    // from it.
    ScratchDir scratch{"user-files"};
    const fs::path start = scratch.path() / "start";
    const fs::path installed = scratch.path() / "share";
    const fs::path user = scratch.path() / "home" / "corvane";
    // "settings" is in the first list alone: it marks a directory as the program's but is not
    // among the files copied from the installed ones. "bank.dat" is in both.
    const ProgramFiles files{"corvane", {"bank.dat", "settings"}, {"bank.dat"}};

    // The user directory is left unmade, so a test can tell whether the choice made it.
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
    // The starting directory has to stay empty, or the next call would choose it instead of the
    // user directory.
    EXPECT_TRUE(fs::is_empty(start));

    // A newer installed bank replaces a copy the user left as it came ...
    write(installed / "bank.dat", "shipped bank 2");
    EXPECT_EQ(choose(), user);
    EXPECT_EQ(fileBytes(user / "bank.dat"), "shipped bank 2");

    // ... but never one the user changed, nor the program's own files.
    write(user / "bank.dat", "a teacher's own bank");
    write(user / "settings", "the user's settings");
    // The installed bank now differs from the user's and from the last one copied, so an overwrite
    // would show.
    write(installed / "bank.dat", "shipped bank 3");
    EXPECT_EQ(choose(), user);
    EXPECT_EQ(fileBytes(user / "bank.dat"), "a teacher's own bank");
    EXPECT_EQ(fileBytes(user / "settings"), "the user's settings");
    EXPECT_TRUE(fs::is_empty(start));
}

TEST_F(UserFiles, AFileThatWasThereBeforeAnyCopyIsTheUsers) {
    // No start has run yet, so no list of copies exists that could claim the bank as a shipped
    // one.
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
    // The folder "gone" is never made, so the link dangles. A check that follows links would find
    // nothing there and take the name for free, hence is_symlink below, which looks at the link
    // itself.
    fs::create_symlink(scratch.path() / "gone" / "my-bank.dat", user / "bank.dat");
    EXPECT_EQ(choose(), user);
    EXPECT_TRUE(fs::is_symlink(user / "bank.dat"));
}

TEST_F(UserFiles, AFillCutShortIsCompletedAndStillKnowsItsCopies) {
    const ProgramFiles two{"corvane", {"bank.dat", "more.dat"}, {"bank.dat", "more.dat"}};
    write(installed / "more.dat", "shipped more 1");
    EXPECT_EQ(chooseFilesDirectory(two, start, user, {installed}), user);
    // As a start killed after its first copy leaves it: the copy, its list and a temporary file.
    fs::remove(user / "more.dat");
    // Keeps the list up to and including its first newline, so a single entry is left. The old
    // list is read in full before write opens the file and empties it.
    write(user / ".shipped", fileBytes(user / ".shipped").substr(0, fileBytes(user / ".shipped").find('\n') + 1));
    // A child that has ended and been waited for gives a process number no longer in use; before
    // the wait it would still count as existing. With _exit the child runs no destructors, so it
    // does not remove the scratch directory it shares with the parent.
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    // Built as the temporaries are named: for process 4321 it is ".more.dat.4321-1.new".
    const std::string leftover = ".more.dat." + std::to_string(gone) + "-1.new";
    write(user / leftover, "shipped m");
    // Shares the ending with a temporary, but has neither the leading dot nor a process number.
    write(user / "notes.new", "the user's own");

    write(installed / "bank.dat", "shipped bank 2");
    EXPECT_EQ(chooseFilesDirectory(two, start, user, {installed}), user);
    EXPECT_EQ(fileBytes(user / "bank.dat"), "shipped bank 2")
        << "the copy made before the cut is still the shipped one";
    EXPECT_EQ(fileBytes(user / "more.dat"), "shipped more 1");
    EXPECT_FALSE(fs::exists(user / leftover)) << "the killed start's temporary file is cleared";
    EXPECT_EQ(fileBytes(user / "notes.new"), "the user's own");
}

// The installed files never stand in for a per-user directory, so the program never writes its
// own files beside them.
TEST_F(UserFiles, AUserDirectoryThatCannotBeHadIsReportedByNameAndTheInstalledFilesAreLeftAlone) {
    FullDisk disk(scratch.path() / "disk");
    // Filled beforehand, so that the first fill of the user directory runs out of space.
    if (disk.mounted()) disk.fill();
    const struct {
        std::string fault;
        fs::path directory;
        bool possible;
        std::string why;
    } cases[] = {
        {"HOME names a file", scratch.path() / "home-file" / "corvane", true, "Not a directory"},
        {"a full disk on the first fill", disk.path() / "corvane", disk.mounted(), "No space left on device"},
    };
    // The first case needs a directory below this name, which a plain file cannot hold.
    write(scratch.path() / "home-file", "a file where the home folder should be");
    for (const auto& c : cases) {
        if (!c.possible) continue;  // a disk of its own needs root
        try {
            chooseFilesDirectory(files, start, c.directory, {installed});
            ADD_FAILURE() << c.fault << ": no failure";
        } catch (const std::runtime_error& failure) {
            const std::string message = failure.what();
            EXPECT_NE(message.find(c.directory.string()), std::string::npos) << c.fault << ": " << message;
            EXPECT_NE(message.find(c.why), std::string::npos) << c.fault << ": " << message;
        }
        // The whole set of names is compared, so a stray temporary or list beside the installed
        // bank fails the test too.
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(installed)) names.insert(entry.path().filename().string());
        EXPECT_EQ(names, std::set<std::string>{"bank.dat"}) << c.fault;
        EXPECT_TRUE(fs::is_empty(start)) << c.fault;
    }
}

TEST(UserDataDirectory, FollowsXdgDataHomeThenHome) {
    EXPECT_EQ(userDataDirectory("tolvara", "/data", "/home/ann"), fs::path("/data/tolvara"));
    EXPECT_EQ(userDataDirectory("tolvara", nullptr, "/home/ann"), fs::path("/home/ann/.local/share/tolvara"));
    EXPECT_EQ(userDataDirectory("tolvara", "relative", "/home/ann"), fs::path("/home/ann/.local/share/tolvara"))
        << "a relative XDG_DATA_HOME is ignored";
    // The installed files are looked for relative to the program: from /usr/bin up to /usr, then
    // share/tolvara. Just the first candidate is checked.
    EXPECT_EQ(installedDataDirectories("tolvara", "/usr/bin/tolvara").front(), fs::path("/usr/share/tolvara"));
}

}  // namespace
}  // namespace console
