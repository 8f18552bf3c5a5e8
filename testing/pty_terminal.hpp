#pragma once
// A pseudo-terminal for tests and the benchmark: the backend runs on the slave side, and this
// side collects what it sends, types keys and answers the cursor-position question.
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "console/file_descriptor.hpp"
#include "console/terminal/terminal_backend.hpp"

namespace console {

class PtyTerminal {
public:
    PtyTerminal(int rows, int columns);
    ~PtyTerminal();
    PtyTerminal(const PtyTerminal&) = delete;
    PtyTerminal& operator=(const PtyTerminal&) = delete;

    int slaveFd() const { return slave_.get(); }
    // From now on "ESC [ 6 n" is answered with this position (1-based); by default it is not.
    void answerCursorQueries(int row, int column);
    // Everything sent to the terminal since the last call. The slave's writes are kept in order,
    // so a mark written after them arriving here means they have all arrived.
    std::string takeOutput();
    // Waits (up to ten seconds) until the output holds `text`, and takes everything up to its end.
    std::string takeOutputThrough(std::string_view text);
    void type(std::string_view bytes);
    void resize(int rows, int columns);

private:
    void collect();
    FileDescriptor master_;
    FileDescriptor slave_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::string received_;
    std::size_t queriesSeenUpTo_ = 0;
    int answerRow_ = 0;
    int answerColumn_ = 0;
    bool stopping_ = false;
    bool collecting_ = false;
    std::thread reader_;
};

// A backend's options for running on the pty: xterm-256color, no cursor question, no signals.
TerminalOptions ptyOptions(const PtyTerminal& pty);

}  // namespace console
