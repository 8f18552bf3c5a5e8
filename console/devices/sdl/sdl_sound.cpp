// The system's audio device through SDL's audio queue. Everything runs on the program's thread:
// queue() renders the notes and hands the samples to SDL, whose own thread feeds the device.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "console/devices/sdl/sdl_plugin.hpp"
#include "console/devices/synth.hpp"

namespace console {

namespace {

// ALSA and the sound servers' clients print to stderr when there is no device, which would
// land on the program's screen; a program without sound just stays silent.
class StderrSilenced {
public:
    StderrSilenced() {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && devNull >= 0) dup2(devNull, STDERR_FILENO);
        if (devNull >= 0) close(devNull);
    }
    ~StderrSilenced() {
        std::fflush(stderr);
        if (saved_ >= 0) {
            dup2(saved_, STDERR_FILENO);
            close(saved_);
        }
    }
    StderrSilenced(const StderrSilenced&) = delete;
    StderrSilenced& operator=(const StderrSilenced&) = delete;

private:
    int saved_ = -1;
};

std::runtime_error noDevice() {
    return std::runtime_error(std::string("cannot open the sound device: ") + SDL_GetError());
}

class SdlSound : public DeviceSound {
public:
    SdlSound(SDL_AudioDeviceID device, int bufferSamples)
        : device_(device), deviceBufferMs_(bufferSamples * 1000.0 / SampleRateHz) {
        // Room for a long tune, touched now so that its pages are not first faulted in play().
        samples_.assign(std::size_t{20} * SampleRateHz, 0);
        SDL_PauseAudioDevice(device_, 0);
    }
    ~SdlSound() override {
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    SdlSound(const SdlSound&) = delete;
    SdlSound& operator=(const SdlSound&) = delete;

    void queue(const std::vector<Note>& notes) override {
        renderNotes(notes, samples_);
        if (!samples_.empty())
            SDL_QueueAudio(device_, samples_.data(), static_cast<Uint32>(samples_.size() * sizeof samples_[0]));
    }

    double queuedMs() override {
        return SDL_GetQueuedAudioSize(device_) / static_cast<double>(sizeof(std::int16_t)) * 1000.0 / SampleRateHz;
    }

    double pendingMs() override { return std::max(0.0, queuedMs() - deviceBufferMs_); }

    const char* driverName() override { return SDL_GetCurrentAudioDriver(); }

    bool beep() override {
        queue({{800, 250, 0}});
        return true;
    }

private:
    SDL_AudioDeviceID device_;
    double deviceBufferMs_;
    std::vector<std::int16_t> samples_;
};

}  // namespace

}  // namespace console

console::DeviceSound* consoleOpenSdlSound() {
    using namespace console;
    // SDL would otherwise take SIGINT and SIGTERM for itself and the program would not stop.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_AudioDeviceID device = 0;
    SDL_AudioSpec obtained{};
    {
        StderrSilenced quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) throw noDevice();
        SDL_AudioSpec wanted{};
        wanted.freq = SampleRateHz;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = 1;
        wanted.samples = 1024;
        wanted.callback = nullptr;  // queued, not pulled
        // No changes allowed: SDL converts to whatever the device takes.
        device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
        if (device == 0) {
            const std::runtime_error failure = noDevice();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            throw failure;
        }
    }
    return new SdlSound(device, obtained.samples);
}
