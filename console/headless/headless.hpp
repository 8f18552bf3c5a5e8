#pragma once
// The headless devices: scripted keys, a virtual clock that runs through waits at once, a
// captured printer and a recorded sound stream. Tests run whole programs on them in-process.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/backend.hpp"
#include "console/console.hpp"
#include "console/printer.hpp"
#include "console/sound.hpp"

namespace console {

// A program waited for a key that the script does not have: the test fails instead of hanging.
struct ScriptExhausted : std::runtime_error {
    ScriptExhausted() : std::runtime_error("the program waits for a key but the key script is empty") {}
};

struct KeyGroup {
    std::vector<KeyPress> keys;
    // Released at this virtual time (ms since start), during any wait or pause; without it the
    // group arrives when the program next waits for a key with none queued.
    std::optional<std::int64_t> atMs;
};

class HeadlessBackend : public Backend {
public:
    HeadlessBackend();

    // Script: each call adds a group of keys that arrive together.
    void type(std::string_view text);      // one group per character
    void typeLine(std::string_view text);  // the characters and Enter, as one group each
    void press(const KeyPress& key);       // one group
    void pressAll(std::vector<KeyPress> keys, std::optional<std::int64_t> atMs = std::nullopt);
    [[nodiscard]] bool scriptEmpty() const { return script_.empty() && queue_.empty(); }

    void setMonochrome(bool monochrome) { monochrome_ = monochrome; }
    void setWallClock(std::chrono::system_clock::time_point t) { wallStart_ = t; }
    [[nodiscard]] std::int64_t nowMs() const { return nowMs_; }
    [[nodiscard]] int bells() const { return bells_; }
    [[nodiscard]] int presents() const { return presents_; }
    // Called on each present(), for tests that watch a screen go by.
    std::function<void(const ScreenModel&)> onPresent;
    // Called when the program blocks for a key and the script is empty, so a test can play by
    // looking at the screen; the program fails with ScriptExhausted if it adds no key, unless a
    // key source is attached: then the wait blocks for the source's next key.
    std::function<void()> onIdle;

    void present(const ScreenModel& screen) override;
    bool waitForKey(std::int64_t timeoutMs) override;
    std::optional<KeyPress> takeKey() override;
    bool sleepMs(std::int64_t ms) override;
    std::int64_t monotonicMs() override { return nowMs_; }
    std::chrono::system_clock::time_point wallClock() override;
    bool isMonochrome() override { return monochrome_; }
    void bell() override { ++bells_; }

private:
    void releaseTimed();
    bool waitForSourceKey();
    // A test that keeps typing into a screen it does not expect would otherwise never end.
    static constexpr int MaxIdleCalls = 5000;
    int idleCalls_ = 0;
    std::deque<KeyGroup> script_;
    std::deque<KeyPress> queue_;
    std::int64_t nowMs_ = 0;
    std::chrono::system_clock::time_point wallStart_;
    bool monochrome_ = false;
    int bells_ = 0;
    int presents_ = 0;
};

// Keeps every byte printed. failAtLine makes the n-th write (counted from 1) fail with an error
// number, failCount times in a row, to stand for a printer that faults and is then fixed.
class CapturedPrinter : public PrinterPort {
public:
    void write(std::string_view bytes) override;
    std::string bytes;
    int writes = 0;
    int failAtWrite = 0;
    int failNumber = 0;
    int failCount = 0;
};

// Keeps every note queued, with the virtual time it was queued at.
class RecordedSound : public SoundOutput {
public:
    explicit RecordedSound(HeadlessBackend& clock) : clock_(&clock) {}
    void queue(const std::vector<Note>& notes) override;
    double pendingMs() override;
    bool beep() override {
        ++beeps;
        return true;
    }
    std::vector<Note> notes;
    std::vector<std::vector<Note>> plays;
    int beeps = 0;

private:
    HeadlessBackend* clock_;
    double endMs_ = 0;
};

// A console on headless devices, ready for a test.
struct HeadlessMachine {
    explicit HeadlessMachine(std::filesystem::path directory, std::string commandTail = {});
    HeadlessBackend backend;
    RecordedSound sound{backend};
    CapturedPrinter printer;
    Console console;

    [[nodiscard]] const ScreenModel& screen() const { return console.screen(); }
    // Row r (1-25) as UTF-8 text, for readable test failures.
    [[nodiscard]] std::string row(int r) const;
    // Row r, columns from..to, as code page 437 bytes.
    [[nodiscard]] std::string text(int r, int fromColumn, int toColumn) const;
    [[nodiscard]] std::uint8_t attr(int r, int c) const { return console.attrAt(r, c); }
    // The whole screen as 25 lines of UTF-8.
    [[nodiscard]] std::string screenText() const;
    [[nodiscard]] int beeps() const { return sound.beeps + backend.bells(); }
};

}  // namespace console
