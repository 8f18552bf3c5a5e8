// How the device output behaves under the programs: how long play() takes in MB mode, whether a
// tune queued behind another follows it without a gap, and what playing costs in CPU. Runs on
// the system's audio device, or on SDL's dummy driver (which plays in real time to nowhere) when
// there is none. Prints its figures; exits non-zero when one is out of bounds.
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "console/console.hpp"
#include "console/devices/sound_outputs.hpp"
#include "quiz/play/tunes.hpp"

namespace {

using namespace console;
using Clock = std::chrono::steady_clock;

// A display and keyboard that are not there, on the real clock: play() really waits.
class WallClockBackend : public Backend {
public:
    void present(const ScreenModel&) override {}
    bool waitForKey(std::int64_t timeoutMs) override {
        if (timeoutMs > 0) sleepMs(timeoutMs);
        return false;
    }
    std::optional<KeyPress> takeKey() override { return std::nullopt; }
    bool sleepMs(std::int64_t ms) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return false;
    }
    std::int64_t monotonicMs() override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
    }
    std::chrono::system_clock::time_point wallClock() override { return std::chrono::system_clock::now(); }
    bool isMonochrome() override { return false; }
    void bell() override {}
};

class NullPrinter : public PrinterPort {
public:
    void write(std::string_view) override {}
};

double lengthMs(const std::vector<Note>& notes) {
    double ms = 0;
    for (const Note& n : notes) ms += n.soundMs + n.silentMs;
    return ms;
}

// Watches each hand-over: how much of the music before was still in SDL's queue at the moment
// the next string was appended behind it. More than nothing means the new string's first sample
// follows the old one's last sample directly.
class WatchedSound : public SoundOutput {
public:
    WatchedSound(DeviceSound& device, bool rawPending) : device_(device), rawPending_(rawPending) {}
    void queue(const std::vector<Note>& notes) override {
        device_.queue(notes);
        leadMs.push_back(device_.queuedMs() - lengthMs(notes));
    }
    // rawPending: wait for the whole queue, as a naive output would, to show what the margin buys.
    double pendingMs() override { return rawPending_ ? device_.queuedMs() : device_.pendingMs(); }
    bool beep() override { return device_.beep(); }
    std::vector<double> leadMs;

private:
    DeviceSound& device_;
    bool rawPending_;
};

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

struct Machine {
    explicit Machine(SoundOutput& sound)
        : console(Devices{backend, sound, printer}, std::filesystem::temp_directory_path(), "") {}
    WallClockBackend backend;
    NullPrinter printer;
    Console console;
};

// Throws when not even SDL's dummy driver opens.
std::unique_ptr<DeviceSound> openDevice() {
    try {
        return openDeviceSound();
    } catch (const std::runtime_error& noDevice) {
        std::printf("%s; measured on SDL's dummy driver\n", noDevice.what());
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        return openDeviceSound();
    }
}

long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

struct Timings {
    std::vector<double> us;
    long faults = 0;
    void print(const char* what) {
        std::sort(us.begin(), us.end());
        std::printf("  %-52s %3zu calls: median %4.0f us, slowest %4.0f us, %.0f page faults a call\n", what, us.size(),
                    us[us.size() / 2], us.back(), static_cast<double>(faults) / us.size());
    }
};

void timePlay(Console& console, std::string_view music, Timings& timings) {
    long faults0 = minorFaults();
    Clock::time_point t0 = Clock::now();
    console.play(music);
    timings.us.push_back(secondsSince(t0) * 1e6);
    timings.faults += minorFaults() - faults0;
}

// play() in MB mode, from its call to its return. SDL keeps the packets of music it has played
// for the next; music queued behind unplayed music needs new ones, which costs page faults.
bool measureBackgroundPlay() {
    Timings first, behind, afterDrain;
    for (std::size_t round = 0; round < 10; ++round) {
        std::unique_ptr<DeviceSound> device = openDevice();
        Machine m(*device);
        m.console.play("MB");
        timePlay(m.console, quiz::TuneTable[round], first);
        for (std::string_view tune : quiz::TuneTable) timePlay(m.console, tune, behind);
        for (std::string_view part : quiz::FallingRun) timePlay(m.console, part, behind);
    }
    {
        std::unique_ptr<DeviceSound> device = openDevice();
        Machine m(*device);
        m.console.play("MB");
        for (std::size_t t : {0, 1, 3, 6}) {
            if (t != 0)
                timePlay(m.console, quiz::TuneTable[t], afterDrain);
            else
                m.console.play(quiz::TuneTable[t]);
            while (device->queuedMs() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    std::printf("play() in MB mode, from its call to its return (bound 1000 us):\n");
    first.print("the first tune after the device opens");
    afterDrain.print("a tune after another has played out");
    behind.print("tunes and the falling run queued back to back");
    auto median = [](const Timings& t) { return t.us[t.us.size() / 2]; };
    return median(first) < 1000 && median(afterDrain) < 1000 && median(behind) < 1000;
}

// Strings played in the foreground one after the other, as a program plays them: each play()
// waits for its music, and the next is queued when it returns.
bool measureHandOvers() {
    std::vector<std::string> strings;
    for (int i = 0; i < 24; ++i) {
        // Varied lengths, so the ends fall anywhere inside SDL's buffers.
        std::string s = "MF ML T" + std::to_string(150 + 4 * i) + " O3 L32";
        for (int n = 0; n < 3 + i % 7; ++n) s += "cdefgab"[(i + n) % 7];
        strings.push_back(s);
    }
    bool ok = true;
    for (bool raw : {false, true}) {
        std::unique_ptr<DeviceSound> device = openDevice();
        WatchedSound watched(*device, raw);
        Machine m(watched);
        for (const std::string& s : strings) m.console.play(s);
        // Two whole tunes too, one behind the other.
        m.console.play(quiz::TuneTable[7]);
        m.console.play(quiz::TuneTable[1]);
        std::vector<double> leads(watched.leadMs.begin() + 1, watched.leadMs.end());
        int drained = static_cast<int>(std::count_if(leads.begin(), leads.end(), [](double ms) { return ms <= 0; }));
        double leastLead = *std::min_element(leads.begin(), leads.end());
        if (!raw) {
            std::printf(
                "foreground hand-overs: %zu, gapless (next string queued behind unplayed music) %zu, "
                "queue ran dry %d; least music still queued at a hand-over %.1f ms\n",
                leads.size(), leads.size() - drained, drained, leastLead);
            ok = drained == 0;
        } else {
            std::printf(
                "  for comparison, waiting for the whole queue: queue ran dry in %d of %zu hand-overs "
                "(SDL then pads its buffer with up to %.0f ms of silence)\n",
                drained, leads.size(), 1024 * 1000.0 / 44100);
        }
    }
    return ok;
}

// CPU of the whole process while a tune plays, in the background and in the foreground.
bool measureCpu() {
    bool ok = true;
    for (bool background : {true, false}) {
        std::unique_ptr<DeviceSound> device = openDevice();
        Machine m(*device);
        m.console.play(background ? "MB" : "MF");
        Clock::time_point wall0 = Clock::now();
        double cpu0 = processCpuSeconds();
        m.console.play(quiz::TuneTable[0]);
        while (device->queuedMs() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        double wall = secondsSince(wall0), cpu = processCpuSeconds() - cpu0;
        double percent = 100 * cpu / wall;
        std::printf(
            "CPU while tune 1 plays (%s): %.2f%% of one core over %.2f s for %.2f s of music "
            "(bound 5%%)\n",
            background ? "MB" : "MF", percent, wall, lengthMs(parseMusic(quiz::TuneTable[0], {}).notes) / 1000);
        ok = ok && percent < 5;
    }
    return ok;
}

}  // namespace

int main() {
    std::unique_ptr<DeviceSound> device;
    try {
        device = openDevice();
    } catch (const std::runtime_error& noDevice) {
        std::printf("not even SDL's dummy driver: %s\n", noDevice.what());
        return 1;
    }
    std::printf("audio driver: %s\n", device->driverName());
    device.reset();
    bool ok = measureBackgroundPlay();
    ok = measureHandOvers() && ok;
    ok = measureCpu() && ok;
    return ok ? 0 : 1;
}
