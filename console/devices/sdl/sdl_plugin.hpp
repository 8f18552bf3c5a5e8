#pragma once
// What the SDL plug-in offers. The programs load it with dlopen the first time they make a
// sound, so a run that never sounds never maps SDL and the many libraries it pulls in.
#include "console/devices/sound_outputs.hpp"

namespace console {

// The plug-in's file (see plugins.hpp for where it is looked for).
inline constexpr const char* SdlPluginFile = "libcorvane-sdl.so";

// nullptr when there is no device. SDL_AUDIODRIVER picks the driver as usual.
using OpenSdlSoundFunction = DeviceSound*();
inline constexpr const char* OpenSdlSoundSymbol = "corvaneOpenSdlSound";

}  // namespace console

extern "C" console::DeviceSound* corvaneOpenSdlSound();
