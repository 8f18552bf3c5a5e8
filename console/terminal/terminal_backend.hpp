#pragma once
// The real display and keyboard: the 80 x 25 cell model drawn on the terminal's normal screen
// through its terminfo strings, keys read as raw bytes from the tty and decoded by KeyDecoder.
// The object is the terminal's guard: destroying it (or a fatal signal while it lives) puts the
// terminal back as it was, with the last screen left standing above the cursor.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "console/backend.hpp"

namespace console {

struct TerminalOptions {
    // -1: standard input (output) when it is a terminal, otherwise /dev/tty.
    int inputFd = -1;
    int outputFd = -1;
    // Empty: $TERM.
    std::string terminalType;
    // How long to wait for the answer to "where is the cursor?"; 0 does not ask (start row 1).
    int cursorReplyTimeoutMs = 300;
    // Restore the terminal on fatal signals, follow SIGWINCH and SIGTSTP. Only one backend at a
    // time may do this.
    bool handleSignals = true;
};

class TerminalBackend : public Backend {
public:
    // Throws std::runtime_error with a readable reason when the terminal cannot be used.
    static std::unique_ptr<TerminalBackend> open(const TerminalOptions& options = {});
    ~TerminalBackend() override;
    TerminalBackend(const TerminalBackend&) = delete;
    TerminalBackend& operator=(const TerminalBackend&) = delete;

    void present(const ScreenModel& screen) override;
    bool waitForKey(std::int64_t timeoutMs) override;
    std::optional<KeyPress> takeKey() override;
    void waitUntilTyped() override;
    bool sleepMs(std::int64_t ms) override;
    std::int64_t monotonicMs() override;
    std::chrono::system_clock::time_point wallClock() override;
    bool isMonochrome() override;
    void bell() override;
    int startRow() override;
    void attachKeySource(KeySource* source) override;

    // Puts the terminal back (modes, colours, cursor below the last screen); the destructor does
    // it too. Later calls do nothing.
    void restore();

    // The implementation's own; named here so its helper functions can take it.
    struct State;

private:
    explicit TerminalBackend(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace console
