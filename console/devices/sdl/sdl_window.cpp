/*
 * Opens a window backend for the plug-in's C entry point.
 */
#include "console/devices/sdl/sdl_plugin.hpp"
#include "console/window/window_backend.hpp"

// Ownership passes to the caller: openWindow() rewraps the raw pointer.
console::Backend* consoleOpenWindow(const char* title) { return console::openWindowBackend(title).release(); }
