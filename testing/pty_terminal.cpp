/*
 * Opens a pseudo-terminal and collects on a thread of its own what is written to the slave side.
 * The thread appends to received_ under mutex_ and signals arrived_, while takeOutput() and
 * takeOutputThrough() sleep on that signal until their end marker is in the buffer, then cut the
 * front off. Keys go the other way, written straight to the master by the caller.
 */
#include "testing/pty_terminal.hpp"

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include "console/file_writing.hpp"

namespace console {
namespace {

// An OSC that no terminal acts on, to find the end of what came before it.
constexpr std::string_view SyncMark = "\x1b]9999;pty-sync\x07";

void writeAll(const FileDescriptor& fd, std::string_view bytes) {
    if (const int err = console::writeAll(fd.get(), bytes); err != 0) {
        throw std::runtime_error(std::string("pty write failed: ") + std::strerror(err));
    }
}

}  // namespace

PtyTerminal::PtyTerminal(int rows, int columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    int master = -1;
    int slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
        throw std::runtime_error(std::string("openpty failed: ") + std::strerror(errno));
    }
    master_.reset(master);
    slave_.reset(slave);
    // Started only once both descriptors are in place, since collect() polls master_ at once.
    reader_ = std::thread([this] { collect(); });
    // A test forks right after this; a thread still starting up may hold the allocator's lock,
    // which the child would then wait on for ever.
    std::unique_lock<std::mutex> lock(mutex_);
    // The flag covers the case where the thread signalled before this wait began.
    arrived_.wait(lock, [this] { return collecting_; });
}

PtyTerminal::~PtyTerminal() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    // The thread sees stopping_ at its next turn, after a poll of at most 20 ms. It must have
    // ended before the descriptors and the mutex it uses are destroyed.
    reader_.join();
}

void PtyTerminal::collect() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        collecting_ = true;
    }
    arrived_.notify_all();
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) return;
        }
        pollfd p{master_.get(), POLLIN, 0};
        // The short timeout brings the loop back to its check of stopping_ even when nothing
        // arrives.
        if (::poll(&p, 1, 20) <= 0) continue;
        char buffer[4096];
        const ssize_t n = ::read(master_.get(), buffer, sizeof buffer);
        if (n <= 0) continue;
        std::lock_guard<std::mutex> lock(mutex_);
        received_.append(buffer, static_cast<std::size_t>(n));
        // A row of 0 means that queries go unanswered, so a position to answer with needs a row of
        // at least 1.
        if (answerRow_ > 0) {
            // The search runs over the whole buffer rather than the latest read, so a query split
            // between two reads is still found. Moving queriesSeenUpTo_ past each match keeps it
            // from being answered again at the next read.
            for (std::size_t at = received_.find("\x1b[6n", queriesSeenUpTo_); at != std::string::npos;
                 at = received_.find("\x1b[6n", at + 1)) {
                queriesSeenUpTo_ = at + 1;
                writeAll(master_, "\x1b[" + std::to_string(answerRow_) + ";" + std::to_string(answerColumn_) + "R");
            }
        }
        arrived_.notify_all();
    }
}

void PtyTerminal::answerCursorQueries(int row, int column) {
    std::lock_guard<std::mutex> lock(mutex_);
    answerRow_ = row;
    answerColumn_ = column;
}

std::string PtyTerminal::takeOutput() {
    // Written to the slave, so it queues behind the output already sent there.
    writeAll(slave_, SyncMark);
    std::unique_lock<std::mutex> lock(mutex_);
    std::size_t at = std::string::npos;
    const bool found = arrived_.wait_for(lock, std::chrono::seconds(10), [&] {
        at = received_.find(SyncMark);
        return at != std::string::npos;
    });
    if (!found) throw std::runtime_error("the terminal output did not arrive");
    std::string out = received_.substr(0, at);
    // The mark goes too, so it never shows up in a later result. Whatever came after it stays for
    // the next call.
    received_.erase(0, at + SyncMark.size());
    queriesSeenUpTo_ = 0;
    return out;
}

std::string PtyTerminal::takeOutputThrough(std::string_view text) {
    std::unique_lock<std::mutex> lock(mutex_);
    std::size_t at = std::string::npos;
    const bool found = arrived_.wait_for(lock, std::chrono::seconds(10), [&] {
        at = received_.find(text);
        return at != std::string::npos;
    });
    if (!found) throw std::runtime_error("the terminal never showed \"" + std::string(text) + "\"");
    const std::size_t end = at + text.size();
    std::string out = received_.substr(0, end);
    received_.erase(0, end);
    // The offset moves with the text left in the buffer: with a query found at 10 it is 11, and
    // after 8 bytes are taken it is 3, still just past that query.
    queriesSeenUpTo_ = queriesSeenUpTo_ > end ? queriesSeenUpTo_ - end : 0;
    return out;
}

void PtyTerminal::type(std::string_view bytes) { writeAll(master_, bytes); }

void PtyTerminal::resize(int rows, int columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    // The kernel sends SIGWINCH only to the foreground process group of this terminal, so a
    // process that merely holds the slave descriptor is not signalled.
    ioctl(master_.get(), TIOCSWINSZ, &size);
}

// Both descriptors are the slave, which `pty` goes on owning, so it must outlive whatever uses
// these options.
TerminalOptions ptyOptions(const PtyTerminal& pty) {
    TerminalOptions options;
    options.inputFd = pty.slaveFd();
    options.outputFd = pty.slaveFd();
    options.terminalType = "xterm-256color";
    options.cursorReplyTimeoutMs = 0;
    options.handleSignals = false;
    return options;
}

}  // namespace console
