// A program's entry in a child whose terminal is a pty, as a shell would start it: the status it
// ends with, and a setting that no device can use.
#include "console/entry/program_main.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "console/errors.hpp"
#include "testing/pty_terminal.hpp"
#include "testing/scratch_dir.hpp"

namespace console {
namespace {

struct Ended {
    int status = -1;
    std::string output;  // all the terminal got
    std::string unread;  // typed but never read: what the shell reads next
};

// What is waiting in the terminal's input, read as a shell would once the program has gone.
std::string unreadInput(int fd) {
    termios modes{};
    tcgetattr(fd, &modes);
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    modes.c_cc[VMIN] = 0;
    modes.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &modes);
    std::string bytes;
    char buffer[64];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<std::size_t>(n));
    return bytes;
}

// `user` acts at the terminal while the program runs; `option` is the program's one argument.
Ended runOnPty(const DeviceSettings& settings, const std::function<void(Console&)>& program,
               const std::function<void(PtyTerminal&)>& user = {}, std::string option = {}) {
    PtyTerminal pty(25, 80);
    pty.answerCursorQueries(1, 1);
    const pid_t child = fork();
    if (child == 0) {
        setenv("TERM", "xterm-256color", 1);
        for (int fd = 0; fd <= 2; ++fd) dup2(pty.slaveFd(), fd);
        char name[] = "/usr/local/bin/quizprog";
        char* argv[] = {name, option.empty() ? nullptr : option.data(), nullptr};
        _exit(runProgram(option.empty() ? 1 : 2, argv, settings, program));
    }
    Ended ended;
    if (user && child > 0) user(pty);
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) ended.status = WEXITSTATUS(status);
    ended.output = pty.takeOutput();
    ended.unread = unreadInput(pty.slaveFd());
    return ended;
}

DeviceSettings silent() {
    DeviceSettings settings;
    settings.sound = "none";
    return settings;
}

TEST(ProgramEntry, TheProgramsOwnStatusGoesToTheShell) {
    struct Case {
        const char* name;
        std::function<void(Console&)> program;
        int status;
    };
    const std::vector<Case> cases = {
        {"a normal end", [](Console& con) { con.endProgram(); }, ExitStatus::Success},
        {"a reported failure", [](Console& con) { con.endProgram(ExitStatus::Failure); }, ExitStatus::Failure},
    };
    for (const Case& c : cases) EXPECT_EQ(runOnPty(silent(), c.program).status, c.status) << c.name;
}

TEST(ProgramEntry, ASoundSettingNoOutputTakesIsRefusedBeforeTheTerminalIsTouched) {
    const std::string unwritable = "wav:/no/such/folder/out.wav";
    const char* values[] = {"bogus", unwritable.c_str()};
    for (const char* value : values) {
        ScratchDir scratch("entry-refused");
        const std::filesystem::path userFiles = scratch.path() / "user";
        DeviceSettings settings;
        settings.soundName = "QUIZ_SOUND";
        settings.sound = value;
        // As the per-user directory is made on first use.
        settings.filesDirectory = [&userFiles] {
            std::filesystem::create_directory(userFiles);
            return std::filesystem::path(userFiles);
        };
        const Ended ended = runOnPty(settings, [](Console& con) { con.print("the program ran"); });
        EXPECT_FALSE(std::filesystem::exists(userFiles)) << value << ": no directory made";
        EXPECT_EQ(ended.status, ExitStatus::BadSetting) << value;
        const std::string start = std::string("quizprog: QUIZ_SOUND=") + value + ": ";
        EXPECT_EQ(ended.output.rfind(start, 0), 0u) << value << " gave: " << ended.output;
        const std::size_t end = ended.output.find("\r\n");
        EXPECT_EQ(end + 2, ended.output.size()) << value << ": one line, and nothing else: " << ended.output;
        EXPECT_GT(end, start.size()) << "it says why";
    }
}

TEST(ProgramEntry, AFilesDirectoryThatCannotBeMadeIsOneLineAndTheProgramDoesNotRun) {
    DeviceSettings settings = silent();
    settings.filesDirectory = []() -> std::filesystem::path { throw std::runtime_error("cannot make /x/quizprog"); };
    const Ended ended = runOnPty(settings, [](Console& con) { con.print("the program ran"); });
    EXPECT_EQ(ended.status, ExitStatus::BadSetting);
    EXPECT_EQ(ended.output, "quizprog: cannot make /x/quizprog\r\n");
}

// A device SDL cannot open: the program runs on without it, or ends if it is the window, and
// SDL's reason is the last line, after the terminal has been given back.
TEST(ProgramEntry, SdlsReasonForAMissingDeviceIsTheLastLine) {
    struct Case {
        const char* name;
        const char* variable;
        const char* option;
        int status;
        const char* line;
    };
    const Case cases[] = {
        {"no sound driver", "SDL_AUDIODRIVER", "", ExitStatus::Success,
         "quizprog: cannot open the sound device: Audio target 'nonexistent' not available\r\n"},
        {"no video driver", "SDL_VIDEODRIVER", "--window", ExitStatus::BadSetting,
         "quizprog: cannot open a window: nonexistent not available\r\n"},
    };
    for (const Case& c : cases) {
        DeviceSettings settings;
        settings.sound = "auto";
        ::setenv(c.variable, "nonexistent", 1);
        const Ended ended = runOnPty(
            settings,
            [](Console& con) {
                con.play("MB T255 L64 C");
                con.endProgram();
            },
            {}, c.option);
        ::unsetenv(c.variable);
        EXPECT_EQ(ended.status, c.status) << c.name;
        const std::string line = c.line;
        ASSERT_GE(ended.output.size(), line.size()) << c.name << " gave: " << ended.output;
        EXPECT_EQ(ended.output.substr(ended.output.size() - line.size()), line) << c.name << " gave: " << ended.output;
    }
}

// The last screen of a program that ends on a key: the key ends the wait, yet it is still there
// for the shell, as typed, once the terminal is given back.
TEST(ProgramEntry, TheKeyThatEndsALastWaitIsLeftForTheShell) {
    for (const std::string key : {"k", "\x1b[A"}) {
        const Ended ended = runOnPty(
            silent(),
            [](Console& con) {
                con.print("Press any key to end program.");
                con.waitForUnreadKey();
                con.endProgram(ExitStatus::Failure);
            },
            [&key](PtyTerminal& pty) {
                pty.takeOutputThrough("Press any key to end program.");
                pty.type(key);
            });
        EXPECT_EQ(ended.status, ExitStatus::Failure) << "the key ended the wait";
        EXPECT_EQ(ended.unread, key);
    }
}

}  // namespace
}  // namespace console
