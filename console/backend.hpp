#pragma once
// What the console needs from a display, a keyboard and a clock. The terminal backend and the
// headless test backend implement it; nothing else in the programs touches a device.
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>

#include "console/key_source.hpp"
#include "console/keys.hpp"
#include "console/screen_model.hpp"

namespace console {

// How a device the program waits on (a printer command ending) sleeps when the display must keep
// itself going meanwhile: a window goes on drawing and blinking, and may be closed.
class DeviceWait {
public:
    DeviceWait() = default;
    DeviceWait(const DeviceWait&) = delete;
    DeviceWait& operator=(const DeviceWait&) = delete;
    virtual ~DeviceWait() = default;
    // Sleeps until one of `fds` is readable or `timeoutMs` passes; true when one is. Throws
    // ProgramExit once the window was closed.
    virtual bool waitForReadable(std::span<const int> fds, std::int64_t timeoutMs) = 0;
};

class Backend {
public:
    Backend() = default;
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;
    virtual ~Backend() = default;

    // Makes the display show the model (only what changed needs to be sent).
    virtual void present(const ScreenModel& screen) = 0;
    // Blocks in the kernel until a key is queued or the timeout passes (timeoutMs < 0: no limit).
    // Returns true when a key is queued.
    virtual bool waitForKey(std::int64_t timeoutMs) = 0;
    // Never blocks.
    virtual std::optional<KeyPress> takeKey() = 0;
    // Blocks until something has been typed, taking none of it from the device: on a terminal the
    // bytes stay in the terminal's own input, so a key that ends the program is read by the shell.
    // A backend that queues its keys itself leaves them queued, as waitForKey does.
    virtual void waitUntilTyped() { waitForKey(-1); }
    // Sleeps without taking keys, but no longer than until one is queued (true then): the console
    // takes keys typed during a pause into its bounded type-ahead as they come, so nothing queues
    // up without limit in here.
    virtual bool sleepMs(std::int64_t ms) = 0;
    virtual std::int64_t monotonicMs() = 0;
    virtual std::chrono::system_clock::time_point wallClock() = 0;
    virtual bool isMonochrome() = 0;
    // The terminal bell, for a beep when no sound device is there.
    virtual void bell() = 0;
    // The row (1-25) the terminal's cursor stood on when the program started; the console starts
    // its cursor there, so text printed before the first clear follows what the terminal showed.
    virtual int startRow() { return 1; }
    // Null when a device may sleep on its own, as it may beside a terminal.
    virtual DeviceWait* deviceWait() { return nullptr; }
    // Keys from elsewhere (null: none), taken after this backend's own and waited for in the
    // same wait. The source outlives the backend's use of it.
    virtual void attachKeySource(KeySource* source) { keySource_ = source; }

protected:
    bool sourceHasKey() { return keySource_ != nullptr && keySource_->hasKey(); }
    std::optional<KeyPress> takeSourceKey() { return keySource_ != nullptr ? keySource_->takeKey() : std::nullopt; }
    [[nodiscard]] int sourceFd() const { return keySource_ != nullptr ? keySource_->wakeFd() : -1; }

    KeySource* keySource_ = nullptr;
};

}  // namespace console
