// The real quiz in a pseudo-terminal, printing to a command that never ends: a signal sent while
// it waits for the command stops the command's whole process group, and the quiz ends by the
// signal at once, with the terminal put back.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "testing/scratch_dir.hpp"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The quiz on a pseudo-terminal whose output is only drained, not read back: this test looks at
// processes and terminal modes, not at screens.
class QuizOnPty {
public:
    QuizOnPty(const fs::path& directory, const std::string& printer) {
        winsize size{25, 80, 0, 0};
        pid_ = forkpty(&master_, nullptr, nullptr, &size);
        if (pid_ == 0) {
            if (chdir(directory.c_str()) != 0) _exit(126);
            setenv("TERM", "xterm-256color", 1);
            setenv("CORVANE_AUDIO", "none", 1);
            setenv("CORVANE_PRINTER", printer.c_str(), 1);
            execl(CORVANE_PROGRAM, CORVANE_PROGRAM, static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~QuizOnPty() {
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
    }
    QuizOnPty(const QuizOnPty&) = delete;
    QuizOnPty& operator=(const QuizOnPty&) = delete;

    void type(const std::string& bytes) { (void)(write(master_, bytes.data(), bytes.size()) < 0); }
    [[nodiscard]] pid_t pid() const { return pid_; }
    [[nodiscard]] int master() const { return master_; }
    // Drains the output until `done` holds or `limit` passes.
    bool drainUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
        const auto deadline = Clock::now() + limit;
        while (!done()) {
            if (Clock::now() >= deadline) return false;
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, 50) > 0) {
                char buffer[4096];
                if (read(master_, buffer, sizeof buffer) <= 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        return true;
    }
    // The raw wait status once the quiz has ended within `limit`.
    std::optional<int> waitForEnd(std::chrono::milliseconds limit) {
        int status = 0;
        const bool ended = drainUntil([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, limit);
        if (!ended) return std::nullopt;
        ended_ = true;
        return status;
    }

private:
    pid_t pid_ = -1;
    int master_ = -1;
    bool ended_ = false;
};

TEST(PrinterCommandEndToEnd, ASignalInTheWaitForTheCommandStopsItAndEndsTheQuizByTheSignal) {
    for (const int sig : {SIGTERM, SIGHUP, SIGINT}) {
        const std::string name = "signal " + std::to_string(sig);
        console::ScratchDir dir{"e2e-print-wait"};
        for (int c = 1; c <= 5; ++c) {
            const std::string file = "cat" + std::to_string(c) + ".dat";
            fs::copy_file(fs::path(QUIZ_FIXTURE_DIR) / file, dir.path() / file);
        }
        // It takes the whole printout, says so, and then never ends.
        const std::string command = "|sh -c 'echo $$ > group; cat > /dev/null; echo > printed; exec sleep 60'";
        QuizOnPty quiz(dir.path(), command);
        termios before{};
        ASSERT_TRUE(quiz.drainUntil([&] { return tcgetattr(quiz.master(), &before) == 0; }, std::chrono::seconds(5)));
        // Title, print, one quiz of five questions, the first kind, the default printer code.
        for (const char* keys : {"x", "3", "1", "5\r", "1", "69\r"}) {
            // Each once the screen before it has settled, since a screen may drop keys typed ahead.
            quiz.drainUntil([] { return false; }, std::chrono::milliseconds(700));
            quiz.type(keys);
        }
        ASSERT_TRUE(quiz.drainUntil([&] { return fs::exists(dir.path() / "printed"); }, std::chrono::seconds(20)))
            << name << ": the command never got the whole printout";
        pid_t group = 0;
        std::ifstream(dir.path() / "group") >> group;
        ASSERT_GT(group, 0) << name;
        // The quiz is in its wait once the command's input has ended; give it a moment to get there.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        kill(quiz.pid(), sig);
        const std::optional<int> status = quiz.waitForEnd(std::chrono::seconds(10));
        ASSERT_TRUE(status) << name << ": the quiz still waits for the command";
        EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == sig) << name << ": wait status " << *status;
        EXPECT_TRUE(kill(-group, 0) != 0 && errno == ESRCH) << name << ": the command's process group still runs";
        termios after{};
        ASSERT_EQ(tcgetattr(quiz.master(), &after), 0);
        EXPECT_NE(after.c_lflag & ICANON, 0u) << name << ": the terminal was left raw";
        if (kill(-group, 0) == 0) kill(-group, SIGKILL);
    }
}

}  // namespace
}  // namespace e2e
