#pragma once
// Where timed notes go: a sound device, a WAV file, a recording for tests, or nowhere.
#include <string>
#include <vector>

namespace console {

struct Note {
    double frequencyHz = 0;  // 0 for a rest
    double soundMs = 0;      // how long the tone sounds
    double silentMs = 0;     // the silence after it (articulation)
    bool operator==(const Note&) const = default;
};

class SoundOutput {
public:
    SoundOutput() = default;
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;
    virtual ~SoundOutput() = default;
    // Queues the notes behind whatever is still playing and returns at once.
    virtual void queue(const std::vector<Note>& notes) = 0;
    // Milliseconds of queued music not yet played.
    virtual double pendingMs() = 0;
    // A short tone of about 800 Hz for a quarter second; false when there is no device to sound
    // it on, so the caller rings the terminal bell instead.
    virtual bool beep() = 0;
    // Why the device this output was to play on could not be opened, for the user once the screen
    // is given back; empty when nothing failed.
    [[nodiscard]] virtual std::string failure() const { return {}; }
};

// Silence, as the user asked for it: notes are dropped at once, and a beep is not turned into
// the terminal's bell either.
class NoSound : public SoundOutput {
public:
    void queue(const std::vector<Note>&) override {}
    double pendingMs() override { return 0; }
    bool beep() override { return true; }
};

}  // namespace console
