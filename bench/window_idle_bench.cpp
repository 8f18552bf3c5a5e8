// The window's CPU while it waits for a key on the quiz's verdict screen, whose text blinks and
// whose cursor is hidden, beside its target. The window is opened on an Xvfb of its own; the
// screen is the one the quiz shows on the headless devices after the same keys.
//   window_idle_bench DATA_DIR [seconds]
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/errors.hpp"
#include "console/keys.hpp"
#include "console/window/window_backend.hpp"
#include "testing/cpu_time.hpp"
#include "tools/screenshots/program_runs.hpp"

namespace {

constexpr double TargetPercent = 0.3;

double cpuSeconds() { return console::cpuMilliseconds() / 1000.0; }

// Xvfb on a display number it picks itself; stopped with the bench.
class XServer {
public:
    XServer() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1000x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        pollfd p{fds[0], POLLIN, 0};
        char number[16] = {};
        if (pid_ > 0 && poll(&p, 1, 10000) > 0 && read(fds[0], number, sizeof number - 1) > 0) {
            name_ = ":" + std::to_string(std::atoi(number));
        }
        close(fds[0]);
    }
    ~XServer() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    [[nodiscard]] const std::string& name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: window_idle_bench DATA_DIR [seconds]\n");
        return 2;
    }
    const double seconds = argc > 2 ? std::max(1.0, std::atof(argv[2])) : 10.0;
    // The board of a game of one, the first question, a wrong answer: the verdict.
    const ProgramRun verdict{QuizFiles,
                             [](console::HeadlessBackend& keys) {
                                 keys.type("x");
                                 keys.type("1");
                                 keys.type("1");
                                 keys.typeLine("Ann");
                                 keys.press(console::characterKey('\r'));
                                 keys.type("a");
                             },
                             runQuizProgram, std::chrono::system_clock::now()};
    const console::ScreenModel screen = screenWhenWaiting(verdict, argv[1]);
    int blinking = 0;
    for (const console::Cell& cell : screen.cells) blinking += (cell.attribute & 0x80) != 0 ? 1 : 0;

    const XServer server;
    if (server.name().empty()) {
        std::printf("Xvfb (Debian's xvfb package) did not start: the window's idle CPU is not measured\n");
        return 77;
    }
    setenv("DISPLAY", server.name().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    console::WindowBackend window(console::WindowOptions{"window idle", std::string(console::UnifontFile), 2});
    window.present(screen);
    // Settle: the window's first pictures are drawn before the measurement starts.
    window.waitForKey(500);
    const double startCpu = cpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    window.waitForKey(static_cast<std::int64_t>(seconds * 1000));
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    const double percent = 100.0 * (cpuSeconds() - startCpu) / spent.count();
    const bool ok = percent < TargetPercent;
    std::printf("the window waiting on the verdict screen (%d blinking cells, cursor %s) for %.1f s:\n", blinking,
                screen.cursorVisible ? "shown" : "hidden", spent.count());
    std::printf("  CPU %.3f%%, target under %.1f%%  %s\n", percent, TargetPercent, ok ? "ok" : "MISSED");
    return ok ? 0 : 1;
}
