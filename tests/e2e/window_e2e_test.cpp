// The programs in their windows on a real X server (Xvfb): what each window shows is compared,
// pixel by pixel, with the screen the same program shows on the headless devices after the same
// keys; keys go in through the X server as a keyboard's would (XTest), and the window is closed as
// a window manager closes it. Returns 77 (skipped) when Xvfb is not installed.
//   window_e2e CORVANE TOLVARA DATA_DIR
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "console/errors.hpp"
#include "console/window/font.hpp"
#include "console/window/raster.hpp"
#include "testing/file_bytes.hpp"
#include "testing/picture_check.hpp"
#include "testing/scratch_dir.hpp"
#include "tests/e2e/x_client.hpp"
#include "tools/screenshots/program_runs.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// main fills these three before the tests run. They are absolute because each child changes its
// directory before it starts its program, so a relative path would no longer lead anywhere.
std::string corvanePath;
std::string tolvaraPath;
fs::path dataDir;

// Splits PATH at its colons and asks of each directory whether it holds an executable file of that
// name. With "/bin:/usr/bin" (13 characters) the first round ends at 4 and the next starts at 5;
// that one ends at 13, start becomes 14 and the loop stops. An unset PATH counts as not found.
bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return false;
    std::string dirs = path;
    for (std::size_t start = 0; start <= dirs.size();) {
        std::size_t end = dirs.find(':', start);
        // The last directory has no colon after it, so it runs to the end of the string.
        if (end == std::string::npos) end = dirs.size();
        if (access((dirs.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// A child process, waited for through a pidfd so that no loop polls it.
class Child {
public:
    // Forks and runs the command in `directory`, with input from /dev/null and both outputs in
    // `log`. The settings are added to the inherited environment. `keepFd` is the one descriptor
    // above 2 that the command still finds open, for a program that reports back through a pipe.
    Child(const std::vector<std::string>& command, const fs::path& directory,
          const std::vector<std::string>& environment, int keepFd = -1, const fs::path& log = "/dev/null") {
        pid_ = fork();
        if (pid_ == 0) {
            // The child leaves with _exit, not exit, so that it runs none of the exit handlers and
            // flushes none of the buffers it has copied from the test process. The directory is
            // changed before the log is opened, so a relative log path would be taken from there.
            if (chdir(directory.c_str()) != 0) _exit(126);
            const int in = open("/dev/null", O_RDONLY);
            const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(in, 0);
            dup2(out, 1);
            dup2(out, 2);
            // Without this the child would inherit the test's other descriptors, such as its
            // connection to the X server or the ends of a pipe, and would hold them open after the
            // test has closed its own.
            for (int fd = 3; fd < 256; ++fd) {
                if (fd != keepFd) close(fd);
            }
            // putenv keeps the pointer instead of copying the text. The strings live in the
            // caller's vector, which the child's copy of memory holds until exec replaces it.
            for (const std::string& setting : environment) putenv(const_cast<char*>(setting.c_str()));
            std::vector<char*> argv;
            argv.reserve(command.size() + 1);
            for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
            // execvp finds the end of the arguments by this null pointer.
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            // Reached only when execvp fails, for example because the program does not exist; 127
            // is what a shell reports then.
            _exit(127);
        }
        // The descriptor becomes readable when the process ends, which lets waitFor use poll with
        // a time limit; waitpid alone has none.
        pidFd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() {
        // Asked first, so that Xvfb takes its lock file and socket away.
        if (!exited_ && pid_ > 0) {
            kill(pid_, SIGTERM);
            if (!waitFor(std::chrono::seconds(5))) {
                // SIGKILL cannot be caught or ignored. The second wait collects the process, so
                // that it does not stay behind as a zombie.
                kill(pid_, SIGKILL);
                waitFor(std::chrono::seconds(5));
            }
        }
        if (pidFd_ >= 0) close(pidFd_);
    }
    // The exit status, or nullopt when the child still runs after `limit`.
    std::optional<int> waitFor(std::chrono::milliseconds limit) {
        // A process can be collected by waitpid once, so later calls, the destructor's among them,
        // answer from the stored status.
        if (exited_) return status_;
        pollfd p{pidFd_, POLLIN, 0};
        // Zero means that the time ran out and a negative result that poll failed; in both cases
        // the child is not collected and a later call may try again.
        if (pidFd_ >= 0 && poll(&p, 1, static_cast<int>(limit.count())) <= 0) return std::nullopt;
        int status = 0;
        if (waitpid(pid_, &status, 0) != pid_) return std::nullopt;
        exited_ = true;
        // A death by signal is reported as a shell does, 128 plus the signal: SIGTERM, which is
        // 15, gives 143. It thus stays apart from the small statuses a program returns itself.
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return status_;
    }

private:
    pid_t pid_ = -1;
    int pidFd_ = -1;
    // Set once waitpid has collected the child; from then on pid_ may belong to another process
    // and must not be signalled.
    bool exited_ = false;
    int status_ = 0;
};

// Xvfb on a display number it picks itself, large enough for the window's scale of 2.
class XServer {
public:
    // Starts the server and waits up to ten seconds for the display number it writes into the
    // pipe. If a step fails, client_ stays empty and running() says so; nothing is thrown here for
    // that.
    XServer() {
        int fds[2];
        if (pipe(fds) != 0) return;
        // The write end goes to Xvfb twice: its number as the argument of -displayfd, and as
        // keepFd so that the descriptor survives the closing of the others.
        server_.emplace(std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                                 "1600x1000x24", "-nolisten", "tcp"},
                        "/", std::vector<std::string>{}, fds[1]);
        // The parent must give up its own write end. Only then does a server that dies early close
        // the pipe, which wakes the poll, and the read returns 0 instead of waiting out the limit.
        close(fds[1]);
        pollfd p{fds[0], POLLIN, 0};
        // One byte fewer than the array is read, so the text keeps a zero at its end for atoi.
        // "99" and a newline become ":99".
        char number[16] = {};
        if (poll(&p, 1, 10000) > 0 && read(fds[0], number, sizeof number - 1) > 0) {
            name_ = ":" + std::to_string(std::atoi(number));
            client_.emplace(name_);
        }
        close(fds[0]);
    }
    [[nodiscard]] bool running() const { return client_ && client_->connected(); }
    // Call it only after running() has returned true, since an empty optional is dereferenced
    // otherwise.
    XClient& client() { return *client_; }
    [[nodiscard]] const std::string& name() const { return name_; }

private:
    // Declared first, so the client disconnects before the server is stopped.
    std::optional<Child> server_;
    std::string name_;
    std::optional<XClient> client_;
};

// Waits until the window shows the screen in one of its blink phases; the last look fails the test.
::testing::AssertionResult windowShows(XClient& x, XClient::WindowId window, const console::ScreenModel& screen,
                                       const console::Font& font) {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    for (;;) {
        // The window is captured anew in each round and the picture's place worked out from that
        // capture, so a change of the window's size between two looks does no harm.
        const console::RgbImage shown = x.capture(window);
        const console::PicturePlace place = console::placePicture(shown.width, shown.height);
        // The window blinks by its own clock, so the capture may fall into any of the four
        // combinations of visible text and visible cursor. One match is enough.
        for (const bool text : {true, false}) {
            for (const bool cursor : {true, false}) {
                const console::BlinkPhase phase{text, cursor};
                if (console::testing::showsScreen(shown, place.x, place.y, place.scale, screen, font, phase)) {
                    return ::testing::AssertionSuccess();
                }
            }
        }
        // The deadline is looked at after the comparison, so even a slow capture is compared
        // before the wait is given up. The closing call repeats the comparison for the default
        // phase to get a message that says what differs.
        if (Clock::now() >= deadline) {
            return console::testing::showsScreen(shown, place.x, place.y, place.scale, screen, font,
                                                 console::BlinkPhase{})
                   << " (window " << shown.width << " x " << shown.height << ")";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// GoogleTest builds a new fixture for each test, so each has its own X server and its own scratch
// directory. The Child in a test's body is destroyed before these members, so the program is
// stopped while its display and its directory still exist.
struct Desktop : ::testing::Test {
    XServer server;
    console::Font font = console::loadUnifont();
    console::ScratchDir directory{"window-e2e"};

    // A fatal failure in SetUp keeps the test's body from running, which matters because the body
    // uses server.client() without asking again.
    void SetUp() override { ASSERT_TRUE(server.running()) << "Xvfb did not start"; }

    // Copies the data files into the scratch directory and starts the program there, so that what
    // it writes beside them does not touch the originals. copy_file throws when the target exists,
    // so a test can start a program with the same files only once.
    Child start(const std::string& program, const std::vector<std::string>& files) {
        for (const std::string& file : files) fs::copy_file(dataDir / file, directory.path() / file);
        // The settings lead SDL to the test's own X server, even when the tests are run from a
        // desktop session with a display of its own. Child cannot be copied; returning it as a
        // temporary builds it directly in the caller's variable.
        return Child(
            {program, "--window"}, directory.path(),
            {"DISPLAY=" + server.name(), "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=x11", "CORVANE_AUDIO=none", "NO_COLOR="},
            -1, directory.path() / "log");
    }
    [[nodiscard]] std::string log() const { return console::fileBytes(directory.path() / "log"); }
    ProgramRun headless(std::function<void(console::HeadlessBackend&)> keys,
                        std::function<void(console::Console&)> program, const std::vector<std::string>& files) {
        // Carries the same files as the windowed run and the current time. The keys given here are
        // the whole sequence from the program's start, since each headless run begins afresh.
        return ProgramRun{files, std::move(keys), std::move(program), std::chrono::system_clock::now()};
    }
};

TEST_F(Desktop, TheQuizShowsItsTitleTakesKeysFromTheWindowAndEndsWhenItIsClosed) {
    Child quiz = start(corvanePath, QuizFiles);
    const auto window = server.client().findWindow("corvane", std::chrono::seconds(10));
    ASSERT_TRUE(window) << "no window came up: " << log();

    // The headless run is the expected picture: it is taken at the point where the program waits
    // for a key, with no key pressed yet.
    const auto title = screenWhenWaiting(headless([](auto&) {}, runQuizProgram, QuizFiles), dataDir);
    EXPECT_TRUE(windowShows(server.client(), *window, title, font)) << "the title";
    server.client().pressKey(*window, "space");
    // The window gets one more key at each step, while the headless run repeats those before it:
    // first none, then " ", then " 2".
    const auto menu =
        screenWhenWaiting(headless([](auto& keys) { keys.type(" "); }, runQuizProgram, QuizFiles), dataDir);
    EXPECT_TRUE(windowShows(server.client(), *window, menu, font)) << "the menu";
    server.client().pressKey(*window, "2");
    const auto players =
        screenWhenWaiting(headless([](auto& keys) { keys.type(" 2"); }, runQuizProgram, QuizFiles), dataDir);
    EXPECT_TRUE(windowShows(server.client(), *window, players, font)) << "the question for the number of players";

    // Closing goes through the window manager's message and not through a signal, so the program
    // has to notice it and end by itself within five seconds, with the status for a lost terminal.
    server.client().closeWindow(*window);
    EXPECT_EQ(quiz.waitFor(std::chrono::seconds(5)), console::ExitStatus::HungUp) << log();
}

TEST_F(Desktop, ThePlannerShowsTheDayAndItsReadingAndEndsOnEsc) {
    Child planner = start(tolvaraPath, PlannerFiles);
    const auto window = server.client().findWindow("tolvara", std::chrono::seconds(10));
    ASSERT_TRUE(window) << "no window came up: " << log();
    const auto day = screenWhenWaiting(headless([](auto&) {}, runPlannerProgram, PlannerFiles), dataDir);
    EXPECT_TRUE(windowShows(server.client(), *window, day, font)) << "the day";
    // The window gets the X key name "Return", the headless run the character '\r'; both stand for
    // the same key.
    server.client().pressKey(*window, "Return");
    const auto reader = screenWhenWaiting(
        headless([](auto& keys) { keys.press(console::characterKey('\r')); }, runPlannerProgram, PlannerFiles),
        dataDir);
    EXPECT_TRUE(windowShows(server.client(), *window, reader, font)) << "the day's reading";
    // Escape works level by level: the first leaves the reading and must bring back the very
    // screen seen at the start, the second ends the program with status 0.
    server.client().pressKey(*window, "Escape");
    EXPECT_TRUE(windowShows(server.client(), *window, day, font)) << "the day again";
    server.client().pressKey(*window, "Escape");
    EXPECT_EQ(planner.waitFor(std::chrono::seconds(5)), 0) << log();
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest has already taken its own options out of argv, so exactly the program's name
    // and the three paths must be left.
    if (argc != 4) {
        std::fprintf(stderr, "usage: window_e2e CORVANE TOLVARA DATA_DIR\n");
        return 2;
    }
    if (!onPath("Xvfb")) {
        std::printf("Xvfb (Debian's xvfb package) is not installed: the desktop test is skipped\n");
        return 77;
    }
    corvanePath = fs::absolute(argv[1]);
    tolvaraPath = fs::absolute(argv[2]);
    dataDir = fs::absolute(argv[3]);
    return RUN_ALL_TESTS();
}
