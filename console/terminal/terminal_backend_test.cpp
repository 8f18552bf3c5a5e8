// The backend on a pseudo-terminal: keys in, terminal modes, errors, and the way back after a
// fatal signal. What the screen shows is read back in terminal_screen_test.cpp.
#include "console/terminal/terminal_backend.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "console/child_groups.hpp"
#include "console/console.hpp"
#include "console/entry/program_main.hpp"
#include "console/errors.hpp"
#include "testing/pty_terminal.hpp"

namespace console {
namespace {

// The flags start zeroed, so a failed tcgetattr reads as every mode being off.
termios modesOf(int fd) {
    termios t{};
    tcgetattr(fd, &t);
    return t;
}

TEST(TerminalBackend, TypedBytesBecomeKeys) {
    PtyTerminal pty(25, 80);
    auto backend = TerminalBackend::open(ptyOptions(pty));
    // Nothing has been typed yet: the wait must run out after 20 ms and say so, and takeKey must
    // give an empty result, not block.
    EXPECT_FALSE(backend->waitForKey(20));
    EXPECT_FALSE(backend->takeKey().has_value());

    // Six bytes, three keys: the letter, the three-byte sequence for cursor up, and the two UTF-8
    // bytes of é, which is 130 in code page 437.
    pty.type("a\x1b[A\xc3\xa9");
    // A lost key ends the loop at the first 5 s wait without one, so the comparison fails and
    // nothing hangs. takeKey is dereferenced only after waitForKey has returned true.
    std::vector<KeyPress> keys;
    while (keys.size() < 3 && backend->waitForKey(5000)) keys.push_back(*backend->takeKey());
    EXPECT_EQ(keys, (std::vector<KeyPress>{characterKey('a'), extendedKey(ScanCode::Up), characterKey(130)}));

    // A lone Esc is told from a sequence by the time that passes after it.
    pty.type("\x1b");
    ASSERT_TRUE(backend->waitForKey(5000));
    EXPECT_EQ(backend->takeKey(), characterKey(27));

    // Keys that come during a sleep stay queued.
    pty.type("z");
    // The key is typed before the sleep begins, so the sleep meets it and must neither swallow it
    // nor lose it.
    backend->sleepMs(50);
    ASSERT_TRUE(backend->waitForKey(5000));
    EXPECT_EQ(backend->takeKey(), characterKey('z'));
}

// The wait that leaves a key for the shell: what is typed under the request to enlarge is taken
// and dropped, and the first key typed on the screen ends it, still unread.
TEST(TerminalBackend, TheUnreadWaitDropsKeysTypedUnderTheEnlargeRequest) {
    // One row short of the 25 the screen needs, so the backend asks for a larger terminal.
    PtyTerminal pty(24, 80);
    TerminalOptions options = ptyOptions(pty);
    // The test depends on this: the growth is made known to the backend by SIGWINCH.
    options.handleSignals = true;
    auto backend = TerminalBackend::open(options);
    ScreenModel screen;
    printText(screen, "the stop screen");
    backend->present(screen);
    // Empties what was written so far, so that the text the other thread waits for comes from the
    // redraw after the growth.
    pty.takeOutput();
    pty.type(" ");
    // A second thread plays the user, because waitUntilTyped blocks this one until the key
    // arrives.
    std::thread user([&pty] {
        // Once the backend has taken the blank, the terminal grows, and a key follows the redraw.
        int waiting = 1;
        // FIONREAD gives the number of bytes still unread on the terminal's input side. It drops
        // from 1 to 0 when the backend has taken the blank; the loop allows about 5 s for that.
        for (int ms = 0; waiting > 0 && ms < 5000; ++ms) {
            ioctl(pty.slaveFd(), FIONREAD, &waiting);
            if (waiting > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (waiting > 0) return;
        pty.resize(25, 80);
        // In a threaded process raise signals the calling thread, so the wait in the main thread
        // cannot count on its own system call being interrupted.
        raise(SIGWINCH);
        // The k must not be typed before the real screen is back, or it would be dropped like the
        // blank.
        pty.takeOutputThrough("the stop screen");
        pty.type("k");
    });
    backend->waitUntilTyped();
    user.join();
    // Exactly one byte left unread shows that the wait noticed the key without reading it; the
    // ordinary key calls below must then still deliver it.
    int waiting = 0;
    ioctl(pty.slaveFd(), FIONREAD, &waiting);
    EXPECT_EQ(waiting, 1) << "the k is still in the terminal";
    ASSERT_TRUE(backend->waitForKey(5000));
    EXPECT_EQ(backend->takeKey(), characterKey('k'));
    EXPECT_FALSE(backend->takeKey().has_value()) << "the blank was dropped";
}

TEST(TerminalBackend, SetsKeyModesAndPutsTheOldOnesBack) {
    PtyTerminal pty(25, 80);
    const termios before = modesOf(pty.slaveFd());
    // Line mode and echo must be on at the start, or the checks that the backend switches them off
    // would prove nothing.
    ASSERT_TRUE(before.c_lflag & ICANON);
    ASSERT_TRUE(before.c_lflag & ECHO);
    {
        // The backend lives only in this block, so its destructor has put the modes back by the
        // time they are read again.
        auto backend = TerminalBackend::open(ptyOptions(pty));
        const termios during = modesOf(pty.slaveFd());
        EXPECT_FALSE(during.c_lflag & ICANON);
        EXPECT_FALSE(during.c_lflag & ECHO);
        EXPECT_TRUE(during.c_lflag & ISIG) << "Ctrl-C must still interrupt";
        EXPECT_FALSE(during.c_iflag & IXON) << "Ctrl-S must not freeze the screen";
    }
    const termios after = modesOf(pty.slaveFd());
    // Whole flag words are compared, so a bit left changed fails even if it was not looked at
    // above.
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
}

TEST(TerminalBackend, UnusableTerminalTypesGiveAReason) {
    struct Case {
        std::string type;
        std::string reasonHas;
    };
    // The first type has no terminfo entry; the second has one, but without cursor addressing.
    // Each reason must contain the given fragment.
    const std::vector<Case> cases = {
        {"no-such-terminal-type", "no-such-terminal-type"},
        {"dumb", "cannot move its cursor"},
    };
    for (const Case& row : cases) {
        PtyTerminal pty(25, 80);
        TerminalOptions options = ptyOptions(pty);
        options.terminalType = row.type;
        // When open throws there is no object whose destructor could restore anything, so the
        // modes are compared across the failed call itself.
        const termios before = modesOf(pty.slaveFd());
        try {
            TerminalBackend::open(options);
            ADD_FAILURE() << "TERM=" << row.type << " was accepted";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(row.reasonHas), std::string::npos)
                << "TERM=" << row.type << ": " << error.what();
        }
        EXPECT_EQ(modesOf(pty.slaveFd()).c_lflag, before.c_lflag) << "TERM=" << row.type;
    }
}

// Alive and not a zombie waiting for its parent to reap it.
bool running(pid_t pid) {
    // Signal 0 delivers nothing and only tests whether the process exists. A zombie passes that
    // test too, hence the look at its state below.
    if (kill(pid, 0) != 0) return false;
    // The line begins with pid, name in parentheses and state. If the process vanishes before the
    // read, the state stays empty and counts as running; the next poll's kill then settles it.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string pidField, name, state;
    stat >> pidField >> name >> state;
    return state != "Z";
}

// A child runs the backend and dies of the signal; the terminal must be usable afterwards, and a
// process group it started (a printer command) must not outlive it.
TEST(TerminalBackend, FatalSignalsRestoreTheTerminal) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGSEGV, SIGABRT}) {
        PtyTerminal pty(25, 80);
        const termios before = modesOf(pty.slaveFd());
        // The command is the child's child, so its pid reaches this process only through the pipe.
        int groupPipe[2];
        ASSERT_EQ(pipe(groupPipe), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Stands in for the printer command: it leads a group of its own and pauses for ever,
            // so only a signal can end it.
            const pid_t command = fork();
            if (command == 0) {
                setpgid(0, 0);
                for (;;) pause();
            }
            // Both sides call setpgid, so the group exists before it is registered, whichever
            // process runs first.
            setpgid(command, command);
            keepChildGroup(command);
            (void)(write(groupPipe[1], &command, sizeof command) < 0);
            TerminalOptions options = ptyOptions(pty);
            options.handleSignals = true;
            auto backend = TerminalBackend::open(options);
            ScreenModel screen;
            // Row 3 is the last row in use, so the restored cursor belongs on row 4, which the
            // last check looks for.
            screen.at(3, 1).character = 'X';
            ++screen.version;
            backend->present(screen);
            raise(sig);
            // Reached only if the signal did not end the process; status 0 is therefore the
            // failure that the parent checks for.
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // Under a sanitizer the crash signals end in its report and exit code instead.
        EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "signal " << sig;
        pid_t command = 0;
        ASSERT_EQ(read(groupPipe[0], &command, sizeof command), static_cast<ssize_t>(sizeof command));
        close(groupPipe[0]);
        close(groupPipe[1]);
        bool stopped = false;
        // waitpid works only for direct children, so the command is polled instead, for up to 200
        // x 10 ms, about 2 s.
        for (int i = 0; i < 200 && !stopped; ++i) {
            stopped = !running(command);
            if (!stopped) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(stopped) << "signal " << sig << ": the program's command outlived it";
        // The negative pid addresses the whole group, so a failed run leaves no process behind.
        if (!stopped) kill(-command, SIGKILL);
        const termios after = modesOf(pty.slaveFd());
        EXPECT_EQ(after.c_lflag, before.c_lflag) << "signal " << sig;
        EXPECT_EQ(after.c_iflag, before.c_iflag) << "signal " << sig;
        const std::string output = pty.takeOutput();
        // These sequences show and hide the cursor. The last of each counts: the final show must
        // come after the final hide.
        const std::size_t shown = output.rfind("\x1b[?25h");
        const std::size_t hidden = output.rfind("\x1b[?25l");
        EXPECT_NE(shown, std::string::npos) << "signal " << sig << ": cursor never shown again";
        if (shown != std::string::npos && hidden != std::string::npos) {
            EXPECT_GT(shown, hidden) << "signal " << sig;
        }
        // The prompt comes up under the last screen (row 3 has the X).
        EXPECT_NE(output.find("\x1b[4;1H", hidden == std::string::npos ? 0 : hidden), std::string::npos)
            << "signal " << sig;
    }
}

// runProgram in a child whose terminal is the pty, as a shell would start a program.
TEST(TerminalProgram, ReportsHowTheProgramEndedAfterRestoringTheTerminal) {
    struct Case {
        std::string name;
        std::function<void(Console&)> program;
        int status;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"endProgram",
         [](Console& con) {
             con.print("last words");
             con.endProgram();
         },
         0, ""},
        {"return", [](Console& con) { con.print("last words"); }, 0, ""},
        {"run-time error",
         [](Console& con) {
             con.print("last words");
             throw RuntimeError(61);
         },
         1, "quizprog: run-time error 61"},
        {"exception",
         [](Console& con) {
             con.print("last words");
             throw std::runtime_error("out of cheese");
         },
         1, "quizprog: out of cheese"},
    };
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/terminal-program-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path directory = pattern;
    for (const Case& row : cases) {
        PtyTerminal pty(25, 80);
        // Set up before the fork, since this process sits in waitpid while the child runs.
        pty.answerCursorQueries(1, 1);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // 99 is none of the expected statuses, so a failed chdir cannot pass for a program's
            // result.
            if (chdir(directory.c_str()) != 0) _exit(99);
            // runProgram is handed no terminal options here, so the type has to come from the
            // environment.
            setenv("TERM", "xterm-256color", 1);
            // All three standard streams become the pty, so error messages land in the same output
            // as the screen and their order can be checked.
            for (int fd = 0; fd <= 2; ++fd) dup2(pty.slaveFd(), fd);
            // Messages are expected to start with the last part of this path, "quizprog".
            char name[] = "/usr/local/bin/quizprog";
            char* argv[] = {name, nullptr};
            DeviceSettings settings;
            settings.sound = "none";
            const std::string printer = (directory / "printer.out").string();
            settings.printer = DeviceSettings::Printer{printer.c_str(), {}};
            // _exit leaves at once with the program's status, without running the test process's
            // own exit handlers in the child.
            _exit(runProgram(1, argv, settings, row.program));
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << row.name;
        EXPECT_EQ(WEXITSTATUS(status), row.status) << row.name;
        const std::string output = pty.takeOutput();
        const std::size_t restored = output.rfind("\x1b[?25h");
        ASSERT_NE(restored, std::string::npos) << row.name << ": cursor not shown again";
        // If the text is missing, find returns npos, the largest value, so the comparison below
        // fails then too.
        const std::size_t lastWords = output.find("last words");
        EXPECT_LT(lastWords, restored) << row.name << ": the final screen was not shown before the end";
        if (row.message.empty()) {
            EXPECT_EQ(output.find("quizprog:"), std::string::npos) << row.name;
        } else {
            // The search starts at the restore point, so a message written earlier, onto the
            // program's screen, does not count.
            EXPECT_NE(output.find(row.message, restored), std::string::npos)
                << row.name << ": no \"" << row.message << "\" after the terminal was restored";
        }
    }
    std::filesystem::remove_all(directory);
}

}  // namespace
}  // namespace console
