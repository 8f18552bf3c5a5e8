#pragma once
// The sound outputs behind openSoundOutput(), each on its own for tests and the benchmark.
#include <memory>
#include <string>

#include "console/sound.hpp"

namespace console {

// A 16-bit mono 44100 Hz WAV file of everything queued, nothing waiting; nullptr when the file
// cannot be created.
std::unique_ptr<SoundOutput> openWavSound(const std::string& path);

// The system's audio device through SDL; nullptr when there is none. SDL_AUDIODRIVER picks the
// driver as usual.
std::unique_ptr<SoundOutput> openDeviceSound();

}  // namespace console
