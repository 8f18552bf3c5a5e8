/*
 * Turns signals into something a poll can wait on: the constructor opens a pipe and installs a
 * handler that keeps the first signal and writes a byte, and the destructor restores the former
 * actions. A handler receives no object, so the state is one static record, and a wakeFd of -1
 * marks it as free.
 */
#include "console/devices/held_end_signals.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "console/errors.hpp"

namespace console {
namespace {

constexpr std::array<int, 4> EndSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// What the handler reaches: written before the handlers go in, read by them without locks.
struct HeldRecord {
    volatile sig_atomic_t signal = 0;
    int wakeFd = -1;
    int wakeReadFd = -1;
    std::array<struct sigaction, EndSignals.size()> previous{};
    std::array<bool, EndSignals.size()> replaced{};
};

HeldRecord held;

void onEndSignal(int sig) {
    const int savedErrno = errno;
    if (held.signal == 0) held.signal = sig;
    const char byte = 1;
    // The result can be ignored: if the pipe is full the write fails at once, and the pipe is
    // readable already.
    [[maybe_unused]] const ssize_t n = ::write(held.wakeFd, &byte, 1);
    errno = savedErrno;
}

}  // namespace

HeldEndSignals::HeldEndSignals() {
    if (held.wakeFd >= 0) throw RuntimeError(ErrorNumber::DeviceUnavailable, "end signals are already held");
    int fds[2];
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) throw RuntimeError(ErrorNumber::DeviceUnavailable, "pipe");
    held.wakeReadFd = fds[0];
    held.wakeFd = fds[1];
    // Cleared before the first handler goes in, so an early signal is not wiped out.
    held.signal = 0;
    for (std::size_t slot = 0; slot < EndSignals.size(); ++slot) {
        struct sigaction action {};
        action.sa_handler = onEndSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(EndSignals[slot], nullptr, &held.previous[slot]);
        // One that was ignored when we started stays ignored.
        held.replaced[slot] = held.previous[slot].sa_handler != SIG_IGN;
        if (held.replaced[slot]) sigaction(EndSignals[slot], &action, nullptr);
    }
}

HeldEndSignals::~HeldEndSignals() {
    // The handlers go before the pipe closes; otherwise a late signal would write to a closed
    // descriptor.
    for (std::size_t slot = 0; slot < EndSignals.size(); ++slot) {
        if (held.replaced[slot]) sigaction(EndSignals[slot], &held.previous[slot], nullptr);
    }
    ::close(held.wakeReadFd);
    ::close(held.wakeFd);
    held.wakeFd = -1;
    held.wakeReadFd = -1;
}

int HeldEndSignals::wakeFd() const { return held.wakeReadFd; }

int HeldEndSignals::signal() const { return held.signal; }

}  // namespace console
