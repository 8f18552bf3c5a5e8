/*
 * Runs a program on scripted keys and a virtual clock: waits and sleeps add to nowMs_ instead of
 * taking real time, except when a wait without limit falls to an attached key source. Keys move
 * from script_ to queue_ a group at a time, and takeKey() serves queue_ before the source. The
 * wall clock and the recorded sound follow the same nowMs_.
 */
#include "console/headless/headless.hpp"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "console/cp437.hpp"
#include "console/errors.hpp"

namespace console {

HeadlessBackend::HeadlessBackend() {
    // A fixed, ordinary day, so a program's date does not depend on when the test runs.
    wallStart_ = std::chrono::system_clock::from_time_t(1767225600);  // 2026-01-01 00:00 UTC
}

void HeadlessBackend::type(std::string_view text) {
    // With a group for each character, a program that empties its queue through takeKey() does not
    // swallow the untimed characters still to come.
    for (unsigned char c : text) press(characterKey(c));
}

void HeadlessBackend::typeLine(std::string_view text) {
    type(text);
    press(characterKey('\r'));
}

void HeadlessBackend::press(const KeyPress& key) { script_.push_back(KeyGroup{{key}, std::nullopt}); }

void HeadlessBackend::pressAll(std::vector<KeyPress> keys, std::optional<std::int64_t> atMs) {
    script_.push_back(KeyGroup{std::move(keys), atMs});
}

void HeadlessBackend::present(const ScreenModel& screen) {
    ++presents_;
    if (onPresent) onPresent(screen);
}

void HeadlessBackend::releaseTimed() {
    // Only the front group is looked at, so a timed group behind an untimed one stays back even
    // when its time has passed.
    while (!script_.empty() && script_.front().atMs && *script_.front().atMs <= nowMs_) {
        for (auto& key : script_.front().keys) queue_.push_back(key);
        script_.pop_front();
    }
}

bool HeadlessBackend::waitForKey(std::int64_t timeoutMs) {
    // onIdle runs before the release below, so keys it adds can satisfy this same wait. After
    // MaxIdleCalls it is no longer called.
    if (timeoutMs < 0 && scriptEmpty() && onIdle && idleCalls_++ < MaxIdleCalls) onIdle();
    releaseTimed();
    if (!queue_.empty() || sourceHasKey()) return true;
    if (!script_.empty()) {
        KeyGroup& next = script_.front();
        if (next.atMs) {
            // The virtual clock runs on to the group's time, unless the wait ends first.
            const std::int64_t wait = std::max<std::int64_t>(0, *next.atMs - nowMs_);
            // With the clock at 100 and a group due at 500, a timeout of 250 ends at 350 without a
            // key; one of 400 reaches the group and returns true.
            if (timeoutMs >= 0 && timeoutMs < wait) {
                nowMs_ += timeoutMs;
                return false;
            }
            nowMs_ += wait;
            releaseTimed();
            return true;
        }
        for (auto& key : next.keys) queue_.push_back(key);
        script_.pop_front();
        return true;
    }
    if (timeoutMs < 0 && keySource_ != nullptr) return waitForSourceKey();
    if (timeoutMs < 0) throw ScriptExhausted();
    nowMs_ += timeoutMs;
    return false;
}

// The script has run out but keys may still come from elsewhere: a real wait, in the kernel,
// with the virtual clock standing still.
bool HeadlessBackend::waitForSourceKey() {
    pollfd wake{keySource_->wakeFd(), POLLIN, 0};
    // The source is asked before each poll, so a key already there is not slept on, and a wake
    // without a key only goes round again.
    while (!sourceHasKey()) {
        if (::poll(&wake, 1, -1) < 0 && errno != EINTR) throw std::runtime_error("cannot wait for a key source");
        if ((wake.revents & POLLIN) != 0) keySource_->clearWake();
    }
    return true;
}

std::optional<KeyPress> HeadlessBackend::takeKey() {
    releaseTimed();
    if (queue_.empty()) return takeSourceKey();
    KeyPress key = queue_.front();
    queue_.pop_front();
    return key;
}

// Returns true when a key cuts the sleep short. From 100, a sleep of 300 is woken by a group due
// at 400 but not by one at 401; an untimed group at the front does not wake it.
bool HeadlessBackend::sleepMs(std::int64_t ms) {
    releaseTimed();
    if (!queue_.empty()) return true;
    const std::int64_t deadline = nowMs_ + std::max<std::int64_t>(0, ms);
    // Keys due before the end wake the sleep at their time, as typed keys would.
    if (!script_.empty() && script_.front().atMs && *script_.front().atMs <= deadline) {
        nowMs_ = std::max(nowMs_, *script_.front().atMs);
        releaseTimed();
        return true;
    }
    nowMs_ = deadline;
    return false;
}

std::chrono::system_clock::time_point HeadlessBackend::wallClock() {
    return wallStart_ + std::chrono::milliseconds(nowMs_);
}

void CapturedPrinter::write(std::string_view data) {
    ++writes;
    // With failAtWrite 3 and failCount 2, writes 3 and 4 throw and store nothing, and write 5 is
    // kept.
    if (failAtWrite != 0 && writes >= failAtWrite && failCount > 0) {
        --failCount;
        throw RuntimeError(failNumber, "printer fault in a test");
    }
    bytes.append(data);
}

void RecordedSound::queue(const std::vector<Note>& queued) {
    plays.push_back(queued);
    double lengthMs = 0;
    for (const Note& note : queued) {
        notes.push_back(note);
        lengthMs += note.soundMs + note.silentMs;
    }
    // New notes follow those still sounding, or start now if all have ended: at 1000 with an end
    // of 1500, 200 ms more gives 1700, so 700 are pending.
    endMs_ = std::max(endMs_, static_cast<double>(clock_->nowMs())) + lengthMs;
}

double RecordedSound::pendingMs() { return std::max(0.0, endMs_ - static_cast<double>(clock_->nowMs())); }

HeadlessMachine::HeadlessMachine(std::filesystem::path directory, std::string commandTail)
    : console(Devices{backend, sound, printer}, std::move(directory), std::move(commandTail)) {}

std::string HeadlessMachine::row(int r) const { return cp437ToUtf8(rowText(console.screen(), r)); }

std::string HeadlessMachine::text(int r, int fromColumn, int toColumn) const {
    // Columns count from 1 and both ends are included: 5 to 8 is substr(4, 4). The cut is made on
    // code page 437 bytes, since a UTF-8 character may take several.
    return rowText(console.screen(), r)
        .substr(static_cast<std::size_t>(fromColumn - 1), static_cast<std::size_t>(toColumn - fromColumn + 1));
}

std::string HeadlessMachine::screenText() const {
    std::string all;
    for (int r = 1; r <= ScreenRows; ++r) {
        all += row(r);
        all += '\n';
    }
    return all;
}

}  // namespace console
