#include "console/terminal/terminal_signals.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "console/child_groups.hpp"
#include "console/file_writing.hpp"

namespace console {
namespace {

// Every signal whose default action ends the program, so none of them leaves the terminal raw.
// SIGPIPE is ignored instead (at the program's entry): a printer that goes away is an error to
// report, not an end.
constexpr std::array<int, 18> FatalSignals = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGSEGV,   SIGBUS,
                                              SIGFPE,  SIGILL,  SIGABRT, SIGTRAP, SIGSYS,    SIGALRM,
                                              SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF};
// Signals a user or a parent sends on purpose; one that was ignored when we started stays ignored.
constexpr std::array<int, 4> RequestSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr std::array<int, 3> NoticeSignals = {SIGWINCH, SIGTSTP, SIGCONT};
constexpr std::size_t RestoreCapacity = 512;

// What the signal handlers reach: the one record of the terminal's state outside the backend,
// written by the backend and read by handlers without locks.
struct SignalRecord {
    volatile sig_atomic_t active = 0;
    int inputFd = -1;
    int outputFd = -1;
    int wakeFd = -1;
    int wakeReadFd = -1;
    termios saved{};
    termios raw{};
    // The way back (colours, cursor below the last screen, cursor shown), double-buffered so a
    // handler always sees a complete one.
    char restore[2][RestoreCapacity]{};
    volatile sig_atomic_t restoreLength[2]{};
    volatile sig_atomic_t current = 0;
    volatile sig_atomic_t resized = 0;
    volatile sig_atomic_t continued = 0;
    // The actions before ours, fatal signals first then the notices: a fatal signal is handed to
    // its own after the terminal is restored (so a sanitizer's report or a core dump still
    // happens), and all go back at the end.
    std::array<struct sigaction, FatalSignals.size() + NoticeSignals.size()> previousActions{};
};

SignalRecord signalRecord;

void restoreFromHandler() {
    if (signalRecord.active == 0) return;
    const int which = signalRecord.current;
    writeAll(signalRecord.outputFd, std::string_view(signalRecord.restore[which],
                                                     static_cast<std::size_t>(signalRecord.restoreLength[which])));
    tcsetattr(signalRecord.inputFd, TCSANOW, &signalRecord.saved);
}

void wake() {
    if (signalRecord.wakeFd < 0) return;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalRecord.wakeFd, &byte, 1);
}

void onFatalSignal(int sig) {
    // The signal raised again here is blocked until the handler returns and then goes to the
    // action that was there before ours, so the process ends as it would have without us.
    const int savedErrno = errno;
    killChildGroups();
    restoreFromHandler();
    signalRecord.active = 0;
    for (std::size_t slot = 0; slot < FatalSignals.size(); ++slot) {
        if (FatalSignals[slot] == sig) sigaction(sig, &signalRecord.previousActions[slot], nullptr);
    }
    raise(sig);
    errno = savedErrno;
}

void onWindowChange(int) {
    const int savedErrno = errno;
    signalRecord.resized = 1;
    wake();
    errno = savedErrno;
}

void onContinue(int) {
    const int savedErrno = errno;
    if ((signalRecord.active != 0) && tcgetpgrp(signalRecord.inputFd) == getpgrp()) {
        tcsetattr(signalRecord.inputFd, TCSANOW, &signalRecord.raw);
    }
    signalRecord.continued = 1;
    wake();
    errno = savedErrno;
}

void onStop(int sig) {
    // Ctrl-Z: give the shell a sane terminal, stop, and take the terminal back on SIGCONT.
    const int savedErrno = errno;
    restoreFromHandler();
    struct sigaction ours {};
    sigaction(sig, nullptr, &ours);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(sig, &standard, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, sig);
    raise(sig);
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    // Stopped until here; onContinue has run.
    sigaction(sig, &ours, nullptr);
    errno = savedErrno;
}

}  // namespace

void setSignalRestoreText(const std::string& text) {
    const int next = 1 - signalRecord.current;
    const std::size_t length = std::min(text.size(), RestoreCapacity);
    std::memcpy(signalRecord.restore[next], text.data(), length);
    signalRecord.restoreLength[next] = static_cast<sig_atomic_t>(length);
    signalRecord.current = next;
}

int installTerminalSignals(int inputFd, int outputFd, const termios& saved, const termios& raw,
                           const std::string& restoreText) {
    if (signalRecord.active != 0) throw std::runtime_error("another terminal backend already handles the signals");
    int pipeFds[2];
    if (pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0) {
        throw std::runtime_error(std::string("cannot make a wake-up pipe: ") + std::strerror(errno));
    }
    signalRecord.wakeReadFd = pipeFds[0];
    signalRecord.wakeFd = pipeFds[1];
    signalRecord.inputFd = inputFd;
    signalRecord.outputFd = outputFd;
    signalRecord.saved = saved;
    signalRecord.raw = raw;
    signalRecord.resized = 0;
    signalRecord.continued = 0;
    setSignalRestoreText(restoreText);
    // The crash handler runs on a stack of its own, so a stack overflow still restores the terminal.
    static std::array<char, 64 * 1024> alternateStack;
    stack_t altStack{};
    altStack.ss_sp = alternateStack.data();
    altStack.ss_size = alternateStack.size();
    sigaltstack(&altStack, nullptr);
    std::size_t slot = 0;
    for (int sig : FatalSignals) {
        struct sigaction action {};
        action.sa_handler = onFatalSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND | SA_ONSTACK;
        sigaction(sig, nullptr, &signalRecord.previousActions[slot]);
        const bool ignored = signalRecord.previousActions[slot].sa_handler == SIG_IGN &&
                             std::find(RequestSignals.begin(), RequestSignals.end(), sig) != RequestSignals.end();
        if (!ignored) sigaction(sig, &action, nullptr);
        ++slot;
    }
    for (int sig : NoticeSignals) {
        struct sigaction action {};
        action.sa_handler = sig == SIGWINCH ? onWindowChange : sig == SIGCONT ? onContinue : onStop;
        sigemptyset(&action.sa_mask);
        action.sa_flags = sig == SIGTSTP ? 0 : SA_RESTART;
        sigaction(sig, &action, &signalRecord.previousActions[slot]);
        ++slot;
    }
    signalRecord.active = 1;
    return signalRecord.wakeReadFd;
}

void removeTerminalSignals() {
    signalRecord.active = 0;
    std::size_t slot = 0;
    for (int sig : FatalSignals) sigaction(sig, &signalRecord.previousActions[slot++], nullptr);
    for (int sig : NoticeSignals) sigaction(sig, &signalRecord.previousActions[slot++], nullptr);
    ::close(signalRecord.wakeReadFd);
    ::close(signalRecord.wakeFd);
    signalRecord.wakeFd = -1;
    signalRecord.wakeReadFd = -1;
}

SignalNotices takeSignalNotices() {
    SignalNotices notices;
    notices.continued = signalRecord.continued != 0;
    notices.resized = signalRecord.resized != 0;
    if (notices.continued || notices.resized) {
        signalRecord.continued = 0;
        signalRecord.resized = 0;
    }
    return notices;
}

}  // namespace console
