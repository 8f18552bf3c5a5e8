/*
 * Exercises file replacement, the clearing of leftovers and writeAll against the real file system,
 * with real processes, signals and pipes. The ReplacementFile cases share a fixture holding a
 * scratch directory and one target path. They compare the target's bytes and, where a stray
 * temporary could remain, the names in the directory too. The clearing cases depend on process
 * numbers whose state is known: one ended and reaped, the test's own and its parent's.
 */
#include "console/file_writing.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <system_error>

#include "testing/file_bytes.hpp"
#include "testing/scratch_dir.hpp"

namespace console {
namespace {

namespace fs = std::filesystem;

// The number of a process that has ended and been reaped.
pid_t goneProcess() {
    const pid_t pid = ::fork();
    // The child ends by _exit() so that it runs none of the exit handlers it inherited. Until
    // waitpid() reaps it, an ended child still holds its number and would count as existing.
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

class ReplacementFileTest : public ::testing::Test {
protected:
    // The order of these members matters: dir refers into scratch, and target is built from dir.
    ScratchDir scratch{"file-writing"};
    const fs::path& dir = scratch.path();
    const fs::path target = dir / "quiz.prn";
};

TEST_F(ReplacementFileTest, TheTargetChangesOnlyAtTheFinishAndKeepsItsMode) {
    std::ofstream(target) << "earlier";
    ::chmod(target.c_str(), 0640);
    {
        ReplacementFile file(target);
        file.write("new ");
        file.write("text");
        EXPECT_EQ(fileBytes(target), "earlier");
        file.finish();
    }
    EXPECT_EQ(fileBytes(target), "new text");
    EXPECT_EQ(fileNames(dir), std::set<std::string>{"quiz.prn"});
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    {
        // Without a finish(), the destructor at the closing brace has to discard what was written.
        ReplacementFile abandoned(target);
        abandoned.write("cut short");
    }
    EXPECT_EQ(fileBytes(target), "new text") << "an abandoned file leaves the earlier one whole";
    EXPECT_EQ(fileNames(dir), std::set<std::string>{"quiz.prn"}) << "nothing left beside it";
}

TEST_F(ReplacementFileTest, ATargetNoFileCanTakeFailsAtOnceWithItsErrno) {
    fs::create_directory(dir / "folder");
    // Each target must fail in the constructor, before any write: an existing directory, a name of
    // 300 bytes where common file systems stop at 255, and a parent that does not exist.
    const struct {
        fs::path target;
        int err;
    } cases[] = {
        {dir / "folder", EISDIR},
        {dir / std::string(300, 'n'), ENAMETOOLONG},
        {dir / "missing" / "quiz.prn", ENOENT},
    };
    for (const auto& c : cases) {
        try {
            ReplacementFile file(c.target);
            ADD_FAILURE() << c.target << " was taken";
        } catch (const std::system_error& failure) {
            EXPECT_EQ(failure.code().value(), c.err) << c.target;
        }
    }
}

TEST_F(ReplacementFileTest, AProcessKilledWhileWritingLeavesOnlyTheEarlierFile) {
    std::ofstream(target) << "earlier";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ReplacementFile file(target);
        file.write(std::string(100000, 'x'));
        (void)(::write(ready[1], "w", 1) < 0);
        ::pause();
        ::_exit(0);
    }
    char byte = 0;
    // Blocks until the child has written its 100000 bytes and sent its byte. The child then pauses
    // with the file still open, so SIGKILL ends it before any destructor can tidy up.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    // Matters where the temporary had a name: the child is reaped by now, so its leftover counts
    // as abandoned.
    clearLeftoverTemporaries(target);
    EXPECT_EQ(fileBytes(target), "earlier");
    EXPECT_EQ(fileNames(dir), std::set<std::string>{"quiz.prn"});
}

TEST_F(ReplacementFileTest, OnlyLeftoversOfProcessesThatAreGoneOrOfADayAgoAreCleared) {
    const std::string gone = std::to_string(goneProcess());
    const std::string ours = std::to_string(::getpid());
    const std::string alive = std::to_string(::getppid());
    const struct {
        std::string name;
        bool cleared;
        bool dayOld = false;
    } cases[] = {
        {".quiz.prn." + gone + "-1.new", true},
        {".quiz.prn." + ours + "-1.new", false},  // still being written
        {".quiz.prn." + alive + "-1.new", false},
        {".quiz.prn." + alive + "-2.new", true, true},  // its number has since gone to another
        {".other.prn." + gone + "-1.new", false},       // not one of the names asked about
        {"quiz.prn." + gone + "-1.new", false},
        {".quiz.prn." + gone + "-1.new.bak", false},
        {".quiz.prn." + gone + ".new", false},
        {".quiz.prn.backup", false},
        {"quiz.prn.new", false},
    };
    for (const auto& c : cases) {
        std::ofstream(dir / c.name) << "x";
        if (c.dayOld) {
            const timespec times[2] = {{std::time(nullptr) - 2 * 24 * 60 * 60, 0},
                                       {std::time(nullptr) - 2 * 24 * 60 * 60, 0}};
            ::utimensat(AT_FDCWD, (dir / c.name).c_str(), times, 0);
        }
    }
    // The name fits the pattern and its process is gone, so only its being a directory spares it.
    fs::create_directory(dir / (".quiz.prn." + gone + "-2.new"));  // a directory is never ours
    clearLeftoverTemporaries(dir, {"quiz.prn"});
    for (const auto& c : cases) EXPECT_EQ(!fs::exists(dir / c.name), c.cleared) << c.name;
    EXPECT_TRUE(fs::is_directory(dir / (".quiz.prn." + gone + "-2.new")));
}

TEST(WriteAll, ABusyDescriptorGetsItsWaitAndAClosedOneItsErrno) {
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_NONBLOCK), 0);
    // 1 MiB is more than a pipe holds by default, so with a wait of 0 the write must stop partway
    // with EAGAIN.
    const std::string big(1 << 20, 'x');
    EXPECT_EQ(writeAll(fds[1], big, 0), EAGAIN) << "nobody reads the pipe";
    ::close(fds[0]);
    // Writing to a pipe without a reader raises SIGPIPE, which would end the test process before
    // EPIPE could be returned.
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    EXPECT_EQ(writeAll(fds[1], "x"), EPIPE);
    std::signal(SIGPIPE, previous);
    ::close(fds[1]);
}

}  // namespace
}  // namespace console
