// What a user meets around the screens of the real programs: settings refused before anything is
// shown, a window that cannot open, -h and -V, silence that is silent, SDL left unloaded, and the
// line on stderr that says where a printout went or why it did not.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "testing/file_bytes.hpp"
#include "testing/scratch_dir.hpp"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A small environment of its own: the terminal type, the locale, PATH, the sanitizers' settings
// (SDL's libdbus keeps a buffer it never frees), and the test's own entries.
std::vector<std::string> environmentWith(const std::vector<std::string>& extra) {
    std::vector<std::string> environment = {"TERM=xterm-256color", "LANG=C.UTF-8", "LC_ALL=C.UTF-8", "TZ=UTC",
                                            std::string("LSAN_OPTIONS=suppressions=") + LSAN_SUPPRESSIONS};
    if (const char* path = std::getenv("PATH")) environment.push_back(std::string("PATH=") + path);
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
        if (const char* value = std::getenv(name)) environment.push_back(std::string(name) + "=" + value);
    }
    environment.insert(environment.end(), extra.begin(), extra.end());
    return environment;
}

[[noreturn]] void execWith(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
    std::vector<std::string> args = argv;
    std::vector<std::string> env = environment;
    std::vector<char*> argp;
    std::vector<char*> envp;
    argp.reserve(args.size());
    for (std::string& a : args) argp.push_back(a.data());
    envp.reserve(env.size());
    for (std::string& e : env) envp.push_back(e.data());
    argp.push_back(nullptr);
    envp.push_back(nullptr);
    ::execve(argp[0], argp.data(), envp.data());
    ::_exit(127);
}

// A program on a pseudo-terminal of 80 x 25, its output kept raw (every byte the terminal got)
// and its standard error apart from it.
class RawRun {
public:
    RawRun(const std::vector<std::string>& argv, const fs::path& directory, const std::vector<std::string>& extra) {
        int errors[2];
        if (::pipe2(errors, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        winsize size{25, 80, 0, 0};
        pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
        if (pid_ == 0) {
            ::dup2(errors[1], 2);
            if (::chdir(directory.c_str()) != 0) ::_exit(126);
            execWith(argv, environmentWith(extra));
        }
        ::close(errors[1]);
        errors_ = errors[0];
    }
    ~RawRun() {
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(master_);
        ::close(errors_);
    }
    RawRun(const RawRun&) = delete;
    RawRun& operator=(const RawRun&) = delete;

    [[nodiscard]] pid_t pid() const { return pid_; }
    [[nodiscard]] const std::string& output() const { return output_; }
    [[nodiscard]] const std::string& errors() const { return errorText_; }
    void type(const std::string& keys) { (void)(::write(master_, keys.data(), keys.size()) < 0); }

    // Reads until `text` has come on the terminal, from `from` on.
    bool waitForOutput(const std::string& text, std::chrono::milliseconds limit, std::size_t from = 0) {
        const auto deadline = Clock::now() + limit;
        while (output_.find(text, from) == std::string::npos) {
            if (Clock::now() >= deadline || !pump(50)) return output_.find(text, from) != std::string::npos;
        }
        return true;
    }
    // Reads until nothing came for `quiet`.
    void settle(std::chrono::milliseconds quiet = 600ms) {
        for (auto last = Clock::now(); Clock::now() - last < quiet;) {
            const std::size_t before = output_.size();
            if (!pump(50)) return;
            if (output_.size() != before) last = Clock::now();
        }
    }
    // The exit status once it has ended within `limit` and closed its standard error.
    std::optional<int> waitForExit(std::chrono::milliseconds limit) {
        const auto deadline = Clock::now() + limit;
        int status = 0;
        while (!ended_) {
            if (Clock::now() >= deadline) return std::nullopt;
            pump(50);
            ended_ = ::waitpid(pid_, &status, WNOHANG) == pid_;
        }
        while (pump(0)) {
        }
        if (!WIFEXITED(status)) return std::nullopt;
        return WEXITSTATUS(status);
    }

private:
    // One wait of up to `timeoutMs` for output; false once both outputs have closed.
    bool pump(int timeoutMs) {
        pollfd p[2] = {{masterOpen_ ? master_ : -1, POLLIN, 0}, {errorsOpen_ ? errors_ : -1, POLLIN, 0}};
        if (!masterOpen_ && !errorsOpen_) return false;
        if (::poll(p, 2, timeoutMs) <= 0) return true;
        char buffer[4096];
        if (p[0].revents != 0) {
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n > 0) output_.append(buffer, static_cast<std::size_t>(n));
            if (n <= 0) masterOpen_ = false;
        }
        if (p[1].revents != 0) {
            const ssize_t n = ::read(errors_, buffer, sizeof buffer);
            if (n > 0) errorText_.append(buffer, static_cast<std::size_t>(n));
            if (n <= 0) errorsOpen_ = false;
        }
        return true;
    }

    pid_t pid_ = -1;
    int master_ = -1;
    int errors_ = -1;
    bool masterOpen_ = true;
    bool errorsOpen_ = true;
    bool ended_ = false;
    std::string output_;
    std::string errorText_;
};

// A program with no terminal: its status, standard output and standard error.
struct Ended {
    std::optional<int> status;
    std::string out;
    std::string err;
};

Ended runWithoutTerminal(const std::vector<std::string>& argv, const std::vector<std::string>& extra,
                         std::chrono::milliseconds limit = 10s) {
    int out[2];
    int err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) throw std::runtime_error("pipe");
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();  // no controlling terminal either
        const int null = ::open("/dev/null", O_RDONLY);
        ::dup2(null, 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        ::close(out[0]);
        ::close(err[0]);
        execWith(argv, environmentWith(extra));
    }
    ::close(out[1]);
    ::close(err[1]);
    Ended ended;
    const auto deadline = Clock::now() + limit;
    bool outOpen = true;
    bool errOpen = true;
    while ((outOpen || errOpen) && Clock::now() < deadline) {
        pollfd p[2] = {{outOpen ? out[0] : -1, POLLIN, 0}, {errOpen ? err[0] : -1, POLLIN, 0}};
        if (::poll(p, 2, 50) <= 0) continue;
        char buffer[4096];
        for (int i = 0; i < 2; ++i) {
            if (p[i].revents == 0) continue;
            const ssize_t n = ::read(i == 0 ? out[0] : err[0], buffer, sizeof buffer);
            if (n > 0) (i == 0 ? ended.out : ended.err).append(buffer, static_cast<std::size_t>(n));
            if (n <= 0) (i == 0 ? outOpen : errOpen) = false;
        }
    }
    int status = 0;
    if (outOpen || errOpen) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    } else if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        ended.status = WEXITSTATUS(status);
    }
    ::close(out[0]);
    ::close(err[0]);
    return ended;
}

int lineCount(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

fs::path quizDirectory(const console::ScratchDir& dir) {
    for (int c = 1; c <= 5; ++c) {
        const std::string file = "cat" + std::to_string(c) + ".dat";
        fs::copy_file(fs::path(QUIZ_FIXTURE_DIR) / file, dir.path() / file);
    }
    return dir.path();
}

TEST(StartUp, APrinterSettingThatCanNeverWorkIsRefusedBeforeAnythingIsShown) {
    console::ScratchDir dir{"e2e-printer-setting"};
    const fs::path readOnly = dir.path() / "read-only";
    fs::create_directory(readOnly);
    ::chmod(readOnly.c_str(), 0555);
    // Root writes anywhere the permissions say no: then a folder of the kernel's that even root
    // cannot make files in.
    const fs::path unwritable = ::access(readOnly.c_str(), W_OK) == 0 ? fs::path("/proc/sys") : readOnly;
    struct Case {
        std::string setting;
        std::string why;
    };
    const Case cases[] = {
        {(dir.path() / "no-such-folder" / "quiz.prn").string(), "does not exist"},
        {(dir.path() / "no-such-folder" / "quiz.pdf").string(), "does not exist"},
        {(unwritable / "quiz.prn").string(), "cannot be written"},
        {"|no-such-printer-program -o raw", "no-such-printer-program is not found in PATH"},
        {"|/no/such/lp", "/no/such/lp is not there"},
        {dir.path().string(), "is a folder"},
        {"|", "no command"},
    };
    for (const Case& c : cases) {
        const Ended ended = runWithoutTerminal({CORVANE_PROGRAM}, {"CORVANE_PRINTER=" + c.setting});
        ASSERT_TRUE(ended.status) << c.setting << ": it did not end";
        EXPECT_EQ(*ended.status, 2) << c.setting << ": " << ended.err;
        EXPECT_EQ(ended.out, "") << c.setting;
        EXPECT_EQ(lineCount(ended.err), 1) << c.setting << ": " << ended.err;
        EXPECT_EQ(ended.err.rfind("corvane: CORVANE_PRINTER=" + c.setting + ": ", 0), 0u) << ended.err;
        EXPECT_NE(ended.err.find(c.why), std::string::npos) << c.setting << ": " << ended.err;
    }
    // What only the printout can tell is left to it: a shell line, a device not plugged in yet.
    for (const std::string setting : {"|exec cat >/dev/null", "|LANG=C cat", "|\"cat\"", "/dev/usb/no-such-lp"}) {
        const Ended ended = runWithoutTerminal({CORVANE_PROGRAM}, {"CORVANE_PRINTER=" + setting});
        EXPECT_EQ(ended.err.find("CORVANE_PRINTER"), std::string::npos) << setting << ": " << ended.err;
    }
}

TEST(StartUp, AWindowWithNoDisplayEndsAtOnceWithTheReason) {
    struct Case {
        const char* program;
        std::vector<std::string> environment;
    };
    const Case cases[] = {
        {CORVANE_PROGRAM, {}},
        {TOLVARA_PROGRAM, {}},
        // Named, but no display answers there.
        {CORVANE_PROGRAM, {"DISPLAY=:97"}},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.program) + (c.environment.empty() ? "" : " " + c.environment[0]);
        const auto started = Clock::now();
        const Ended ended = runWithoutTerminal({c.program, "--window"}, c.environment, 20s);
        ASSERT_TRUE(ended.status) << name << ": still running after 20 s";
        EXPECT_LT(Clock::now() - started, 10s) << name;
        EXPECT_EQ(*ended.status, 2) << name << ": " << ended.err;
        EXPECT_NE(ended.err.find(": cannot open a window: "), std::string::npos) << name << ": " << ended.err;
    }
}

TEST(StartUp, DashHAndDashVAloneAreHelpAndVersion) {
    for (const char* program : {CORVANE_PROGRAM, TOLVARA_PROGRAM}) {
        const Ended help = runWithoutTerminal({program, "--help"}, {});
        const Ended version = runWithoutTerminal({program, "--version"}, {});
        ASSERT_TRUE(help.status && version.status);
        EXPECT_NE(help.out.find("Usage: "), std::string::npos);
        const Ended h = runWithoutTerminal({program, "-h"}, {});
        const Ended v = runWithoutTerminal({program, "-V"}, {});
        EXPECT_EQ(h.status, std::optional<int>(0)) << program;
        EXPECT_EQ(h.out, help.out) << program;
        EXPECT_EQ(v.status, std::optional<int>(0)) << program;
        EXPECT_EQ(v.out, version.out) << program;
        // With anything beside it, it is the command tail, and the program wants its terminal.
        for (const std::vector<std::string>& argv :
             {std::vector<std::string>{program, "-h", "s"}, std::vector<std::string>{program, "-V", "-V"}}) {
            const Ended tail = runWithoutTerminal(argv, {});
            EXPECT_EQ(tail.out, "") << program << " " << argv[1] << " " << argv[2];
            EXPECT_NE(tail.err.find("no terminal"), std::string::npos) << program << ": " << tail.err;
        }
    }
}

bool mapsSdl(pid_t pid) {
    const std::string maps = console::fileBytes("/proc/" + std::to_string(pid) + "/maps");
    return maps.find("libSDL2") != std::string::npos || maps.find("libconsole-sdl") != std::string::npos;
}

// A beep on the menu: a key it does not take.
void beepOnTheMenu(RawRun& quiz) {
    ASSERT_TRUE(quiz.waitForOutput("Press any key", 20s));
    quiz.settle();
    quiz.type("x");
    ASSERT_TRUE(quiz.waitForOutput("1) Manual", 10s));
    quiz.settle();
    const std::size_t before = quiz.output().size();
    quiz.type("9");
    ASSERT_TRUE(quiz.waitForOutput("Please type 1,2 or 3.", 10s, before));
    quiz.settle();
}

TEST(Sound, NoneRingsNoBellAndTheDefaultLoadsNoSdlUntilANoteIsPlayed) {
    console::ScratchDir dir{"e2e-sound"};
    quizDirectory(dir);
    {
        // Without a setting there is no sound device to take the beep: the terminal's bell rings,
        // and SDL has not been loaded, neither by the title's music mode nor by the beep.
        RawRun quiz({CORVANE_PROGRAM}, dir.path(), {"SDL_AUDIODRIVER=dummy"});
        beepOnTheMenu(quiz);
        EXPECT_NE(quiz.output().find('\a'), std::string::npos) << "the control case: the bell rings";
        EXPECT_FALSE(mapsSdl(quiz.pid())) << "SDL is mapped with no note played";
    }
    for (const char* setting : {"CORVANE_AUDIO=none"}) {
        RawRun quiz({CORVANE_PROGRAM}, dir.path(), {setting});
        beepOnTheMenu(quiz);
        EXPECT_EQ(quiz.output().find('\a'), std::string::npos) << setting << ": a BEL reached the terminal";
    }
}

// Title, print, one quiz of five questions of the first kind, the default printer code.
void printOneQuiz(RawRun& quiz) {
    ASSERT_TRUE(quiz.waitForOutput("Press any key", 20s));
    for (const char* keys : {"x", "3", "1", "5\r", "1", "69\r"}) {
        quiz.settle();
        quiz.type(keys);
    }
}

TEST(Printing, ALineOnStderrSaysWhereThePrintoutWentOrWhyItFailed) {
    console::ScratchDir dir{"e2e-printed"};
    quizDirectory(dir);
    {
        RawRun quiz({CORVANE_PROGRAM}, dir.path(), {"CORVANE_AUDIO=none", "CORVANE_PRINTER=quiz.prn"});
        printOneQuiz(quiz);
        ASSERT_EQ(quiz.waitForExit(20s), std::optional<int>(0)) << quiz.errors();
        EXPECT_EQ(quiz.errors(), "corvane: 1 quiz printed to " + (dir.path() / "quiz.prn").string() + "\n");
    }
    {
        const std::string command = "|cat >/dev/null; exit 1";
        RawRun quiz({CORVANE_PROGRAM}, dir.path(), {"CORVANE_AUDIO=none", "CORVANE_PRINTER=" + command});
        printOneQuiz(quiz);
        ASSERT_TRUE(quiz.waitForOutput("Press any key to end.", 20s)) << quiz.errors();
        EXPECT_EQ(quiz.errors(), "") << "nothing on stderr while the screen is the program's";
        quiz.settle();
        quiz.type(" ");
        ASSERT_EQ(quiz.waitForExit(20s), std::optional<int>(1));
        EXPECT_EQ(quiz.errors(), "corvane: printing to '" + command + "' failed: the command exited with status 1\n");
    }
}

// A command that stops reading is a printer to see to: the screen says so, and once the user has
// seen to it (here: the command takes everything the second time) the printout comes out whole.
TEST(Printing, ACommandThatStopsReadingGivesThePrinterProblemScreenAndIsStartedAgain) {
    console::ScratchDir dir{"e2e-stops-reading"};
    quizDirectory(dir);
    const std::string command = "|if [ -e tried ]; then cat > printed; else : > tried; exec 0<&-; sleep 5; fi";
    RawRun quiz({CORVANE_PROGRAM}, dir.path(), {"CORVANE_AUDIO=none", "CORVANE_PRINTER=" + command});
    printOneQuiz(quiz);
    ASSERT_TRUE(quiz.waitForOutput("There seems to be a problem with your printer.", 20s)) << quiz.errors();
    EXPECT_EQ(quiz.output().find("Error number"), std::string::npos);
    quiz.settle();
    quiz.type(" ");
    ASSERT_EQ(quiz.waitForExit(20s), std::optional<int>(0)) << quiz.errors();
    EXPECT_EQ(quiz.errors(), "corvane: 1 quiz printed to '" + command + "'\n");
    const std::string printed = console::fileBytes(dir.path() / "printed");
    EXPECT_EQ(printed.rfind("\x1B"
                            "E",
                            0),
              0u)
        << "the printout starts with its printer code";
    EXPECT_NE(printed.find("Quiz for player"), std::string::npos);
}

}  // namespace
}  // namespace e2e
