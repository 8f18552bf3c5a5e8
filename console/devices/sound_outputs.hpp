#pragma once
// The sound outputs behind openSoundOutput(), each on its own for tests and the benchmark.
#include <memory>
#include <string>

#include "console/sound.hpp"

namespace console {

// The output a program's sound setting names: null, empty or "auto" the system's audio device
// (silent if none), "none" silence, "wav:PATH" a 16-bit mono 44100 Hz WAV file. Any other value,
// or a WAV file that cannot be created, throws UnusableSetting.
std::unique_ptr<SoundOutput> openSoundOutput(const char* setting);

// A 16-bit mono 44100 Hz WAV file of everything queued, nothing waiting; nullptr when the file
// cannot be created.
std::unique_ptr<SoundOutput> openWavSound(const std::string& path);

// The system's audio device through SDL.
class DeviceSound : public SoundOutput {
public:
    // Music handed to SDL and not yet taken by its audio thread. pendingMs() stops short of this
    // by one device buffer, so that a program waiting for its tune to end queues the next one
    // while SDL still has some of this one: otherwise SDL pads its last buffer with silence.
    virtual double queuedMs() = 0;
    virtual const char* driverName() = 0;
};

// The device now, from the SDL plug-in; throws std::runtime_error with the reason for the user
// when there is no device or no plug-in. SDL_AUDIODRIVER picks the driver as usual.
std::unique_ptr<DeviceSound> openDeviceSound();
// The device opened by the first note or beep; silent (a beep returns false) without one, and
// then its failure() says why.
std::unique_ptr<SoundOutput> openDeviceSoundWhenNeeded();

}  // namespace console
