#include <gtest/gtest.h>

#include <poll.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "console/backend.hpp"
#include "console/devices/printer_ports.hpp"
#include "console/errors.hpp"
#include "testing/error_of.hpp"
#include "testing/file_bytes.hpp"
#include "testing/scratch_dir.hpp"

namespace console {
namespace {

namespace fs = std::filesystem;

class PrinterPorts : public ::testing::Test {
protected:
    // As at a program's entry: a reader that went away is an error, not the end of the process.
    static void SetUpTestSuite() { std::signal(SIGPIPE, SIG_IGN); }

    // Gone, or a zombie that nobody has reaped yet: either way it no longer runs.
    static bool running(pid_t pid) {
        const std::string text = fileBytes("/proc/" + std::to_string(pid) + "/stat");
        const std::size_t end = text.rfind(')');
        return end != std::string::npos && end + 2 < text.size() && text[end + 2] != 'Z';
    }

    ScratchDir scratch{"printer-ports"};
    const fs::path& dir = scratch.path();
};

TEST_F(PrinterPorts, TheDefaultFileIsReplacedWhenAPrintoutIsComplete) {
    std::ofstream(dir / "corvane.prn") << "an older printout";
    {
        auto port = openPrinterPort(nullptr, dir / "corvane.prn");
        port->write("new\r\n");
        port->write("more\r\n");
        EXPECT_EQ(fileBytes(dir / "corvane.prn"), "an older printout") << "untouched until the printout is complete";
        port->finish();
    }
    EXPECT_EQ(fileBytes(dir / "corvane.prn"), "new\r\nmore\r\n");
    {
        auto cut = openPrinterPort(nullptr, dir / "corvane.prn");
        cut->write("a printout cut short\r\n");
    }
    EXPECT_EQ(fileBytes(dir / "corvane.prn"), "new\r\nmore\r\n") << "a printout that never finished replaces nothing";
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "nothing left beside it";
}

// A tmpfs of a few pages, for a disk that fills up; only root may mount one.
class SmallDisk {
public:
    explicit SmallDisk(const fs::path& path) : path_(path) {
        fs::create_directories(path_);
        if (::geteuid() != 0) {
            failure_ = "only root can mount a tmpfs";
        } else if (::mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=64k") != 0) {
            failure_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
        }
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    ~SmallDisk() {
        if (failure_.empty()) ::umount2(path_.c_str(), MNT_DETACH);
    }
    [[nodiscard]] const std::string& failure() const { return failure_; }

private:
    fs::path path_;
    std::string failure_;
};

TEST_F(PrinterPorts, AFullDiskLeavesTheOlderPrintoutWhole) {
    SmallDisk disk(dir / "disk");
    if (!disk.failure().empty()) GTEST_SKIP() << disk.failure();
    const fs::path file = dir / "disk" / "corvane.prn";
    const std::string older(1000, 'o');
    std::ofstream(file) << older;
    {
        auto port = openPrinterPort(file.c_str(), dir / "corvane.prn");
        int number = 0;
        for (int i = 0; i < 64 && number == 0; ++i) number = errorOf([&] { port->write(std::string(4096, 'n')); });
        EXPECT_EQ(number, ErrorNumber::DiskFull);
    }
    EXPECT_TRUE(fileBytes(file) == older) << "the older printout is whole";
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "disk"), fs::directory_iterator()), 1)
        << "the partial printout is gone";
}

TEST_F(PrinterPorts, DevicesThatAreNotThereOrFullGiveTheirErrors) {
    const fs::path fifo = dir / "lp";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string setting;
        int number;
    };
    const Case cases[] = {
        {fifo.string(), ErrorNumber::DeviceUnavailable},  // nobody reads it
        {"/dev/no-such-printer", ErrorNumber::DeviceUnavailable},
        {"/dev/full", ErrorNumber::OutOfPaper},
        {"|no-such-command-for-printing", ErrorNumber::DeviceUnavailable},
    };
    for (const Case& c : cases) {
        auto port = openPrinterPort(c.setting.c_str(), dir / "corvane.prn");
        EXPECT_EQ(errorOf([&] { port->write(std::string(100, 'x')); }), c.number) << c.setting;
    }
}

TEST_F(PrinterPorts, ACommandGetsTheBytesAndMustSucceed) {
    const std::string out = (dir / "spooled").string();
    {
        const std::string setting = "|cat > " + out;
        auto port = openPrinterPort(setting.c_str(), dir / "corvane.prn");
        port->write(
            "\x1B"
            "E");
        port->write("line\r\n");
        port->finish();
    }
    EXPECT_EQ(fileBytes(out),
              "\x1B"
              "Eline\r\n");

    auto failing = openPrinterPort("|cat > /dev/null; exit 3", dir / "corvane.prn");
    failing->write("line\r\n");
    EXPECT_EQ(errorOf([&] { failing->finish(); }), ErrorNumber::DeviceIoError) << "a spooler that failed";
}

// A command that stops reading is a printer to see to, as one that is not ready: the user gets the
// printer screen, and the retry starts the command afresh.
TEST_F(PrinterPorts, AReaderThatGoesAwayIsAPrinterToSeeToAndTheNextTryStartsAfresh) {
    const std::string out = (dir / "second").string();
    const std::string setting = "|head -c 10 > /dev/null";
    auto port = openPrinterPort(setting.c_str(), dir / "corvane.prn");
    int number = 0;
    for (int i = 0; i < 50 && number == 0; ++i) number = errorOf([&] { port->write(std::string(64 * 1024, 'x')); });
    EXPECT_EQ(number, ErrorNumber::DeviceFault);
    EXPECT_EQ(errorOf([&] { port->write("again\r\n"); }), 0) << "a new command takes the retried line";
}

TEST_F(PrinterPorts, ACommandThatDoesNotEndIsStoppedWithEverythingItStarted) {
    // Deaf to SIGTERM, and with a child of its own that is too.
    const fs::path pidFile = dir / "child";
    const std::string command = "trap '' TERM; sleep 1000 & echo $! > " + pidFile.string() + "; wait";
    auto port = openCommandPrinter(command, CommandWaits{200, 200});
    port->write("line\r\n");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(errorOf([&] { port->finish(); }), ErrorNumber::DeviceIoError);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));

    pid_t child = 0;
    std::ifstream(pidFile) >> child;
    ASSERT_GT(child, 0);
    // SIGKILL is not instant: give the child a moment to go.
    for (int i = 0; i < 200 && running(child); ++i) ::usleep(10000);
    EXPECT_FALSE(running(child)) << "the command's own child is stopped with it";
}

TEST_F(PrinterPorts, ASlowCommandSucceedsWhenItEndsWithinTheWait) {
    struct Case {
        int exitMs;
        int number;
    };
    const Case cases[] = {
        {5000, 0}, {100, ErrorNumber::DeviceIoError},  // stopped before it got to the bytes
    };
    for (const Case& c : cases) {
        const fs::path out = dir / ("slow-" + std::to_string(c.exitMs));
        auto port = openCommandPrinter("sleep 0.5; cat > " + out.string(), CommandWaits{c.exitMs, 200});
        port->write("line\r\n");
        EXPECT_EQ(errorOf([&] { port->finish(); }), c.number) << "wait " << c.exitMs << " ms";
        if (c.number == 0) {
            EXPECT_EQ(fileBytes(out), "line\r\n");
        }
    }
}

TEST_F(PrinterPorts, APrintoutNeverFinishedIsAbandonedAtOnceNotHandedOver) {
    // A spooler that would take whatever it got once its input ends.
    const fs::path spooled = dir / "spooled";
    const std::string command = "cat > /dev/null && echo taken > " + spooled.string();
    const auto start = std::chrono::steady_clock::now();
    {
        auto port = openCommandPrinter(command);  // the default 30 s wait
        port->write("half a printout\r\n");
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "not waited on for 30 s";
    ::usleep(100000);
    EXPECT_FALSE(fs::exists(spooled)) << "the command was stopped before its input ended";
}

// A command that says when its input has ended and then never ends by itself; its process group
// is the shell's pid, written to `pidFile`.
std::string lingeringCommand(const fs::path& pidFile, const std::string& afterInput) {
    return "echo $$ > " + pidFile.string() + "; cat > /dev/null; " + afterInput + "; exec sleep 60";
}

// What the command started may still be dying, or be a zombie waiting for init, a moment after
// the command itself was reaped.
bool groupGone(pid_t group) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
        if (::kill(-group, 0) != 0 && errno == ESRCH) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

TEST_F(PrinterPorts, ASignalSentToEndTheProgramInTheWaitStopsTheCommandFirst) {
    for (const int sig : {SIGTERM, SIGHUP, SIGINT}) {
        const fs::path pidFile = dir / ("group-" + std::to_string(sig));
        // The command itself sends the signal, once the printout is out and the wait has begun.
        auto port = openCommandPrinter(lingeringCommand(pidFile, "kill -" + std::to_string(sig) + " $PPID"));
        port->write("line\r\n");
        const auto start = std::chrono::steady_clock::now();
        try {
            port->finish();
            ADD_FAILURE() << "signal " << sig << ": the printout counted as taken";
        } catch (const ProgramExit& exit) {
            EXPECT_EQ(exit.signal, sig);
            EXPECT_EQ(exit.status, 128 + sig);
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "signal " << sig;
        pid_t group = 0;
        std::ifstream(pidFile) >> group;
        ASSERT_GT(group, 0);
        EXPECT_TRUE(groupGone(group)) << "signal " << sig << ": the command's process group still runs";
        struct sigaction now {};
        ::sigaction(sig, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_DFL) << "signal " << sig << ": its action is put back";
    }
}

// A window that sleeps on the descriptors as asked, or one that is closed during the wait.
class FakeWindow : public DeviceWait {
public:
    explicit FakeWindow(bool closes) : closes_(closes) {}
    bool waitForReadable(std::span<const int> fds, std::int64_t timeoutMs) override {
        ++waits;
        if (closes_) throw ProgramExit{ExitStatus::HungUp};
        std::vector<pollfd> set;
        for (int fd : fds) set.push_back({fd, POLLIN, 0});
        return ::poll(set.data(), set.size(), static_cast<int>(timeoutMs)) > 0;
    }
    int waits = 0;

private:
    bool closes_;
};

TEST_F(PrinterPorts, TheWaitForACommandSleepsThroughTheWindowAndAClosedWindowStopsIt) {
    {
        const fs::path out = dir / "taken";
        FakeWindow window(false);
        auto port = openCommandPrinter("sleep 0.2; cat > " + out.string());
        port->waitThrough(&window);
        port->write("line\r\n");
        EXPECT_EQ(errorOf([&] { port->finish(); }), 0);
        EXPECT_GT(window.waits, 0) << "the window was not asked to sleep";
        EXPECT_EQ(fileBytes(out), "line\r\n");
    }
    const fs::path pidFile = dir / "group";
    FakeWindow window(true);
    auto port = openCommandPrinter(lingeringCommand(pidFile, "true"));
    port->waitThrough(&window);
    port->write("line\r\n");
    try {
        port->finish();
        ADD_FAILURE() << "the printout counted as taken";
    } catch (const ProgramExit& exit) {
        EXPECT_EQ(exit.status, ExitStatus::HungUp);
        EXPECT_EQ(exit.signal, 0);
    }
    pid_t group = 0;
    std::ifstream(pidFile) >> group;
    ASSERT_GT(group, 0);
    EXPECT_TRUE(groupGone(group)) << "the command's process group still runs";
}

}  // namespace
}  // namespace console
