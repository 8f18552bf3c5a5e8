#pragma once
// What the SDL plug-in offers. The programs load it with dlopen the first time they make a
// sound or open a window, so a run that does neither never maps SDL and the many libraries it
// pulls in.
#include "console/backend.hpp"
#include "console/devices/sound_outputs.hpp"

namespace console {

// The plug-in's file (see plugins.hpp for where it is looked for).
inline constexpr const char* SdlPluginFile = "libconsole-sdl.so";

// Throws std::runtime_error with SDL's reason for the user when there is no device.
// SDL_AUDIODRIVER picks the driver as usual.
using OpenSdlSoundFunction = DeviceSound*();
inline constexpr const char* OpenSdlSoundSymbol = "consoleOpenSdlSound";

// The program's screen in a window of its own; throws std::runtime_error with a reason for the
// user when there is no font or no display.
using OpenWindowFunction = Backend*(const char* title);
inline constexpr const char* OpenWindowSymbol = "consoleOpenWindow";

}  // namespace console

extern "C" console::DeviceSound* consoleOpenSdlSound();
extern "C" console::Backend* consoleOpenWindow(const char* title);
