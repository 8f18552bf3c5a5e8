#include "console/devices/sdl/sdl_plugin.hpp"
#include "console/window/window_backend.hpp"

console::Backend* corvaneOpenWindow(const char* title) { return console::openWindowBackend(title).release(); }
