#pragma once
// What the desktop test does on the X server, as a user and a window manager would: find a
// program's window, look at it, type into it and close it. Xlib's names stay in x_client.cpp
// (its macros would clash with the console's).
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "console/window/raster.hpp"

class XClient {
public:
    explicit XClient(const std::string& displayName);
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;
    bool connected() const { return display_ != nullptr; }

    using WindowId = unsigned long;
    // A top-level window with that title that is shown (there is no window manager).
    std::optional<WindowId> findWindow(const std::string& title, std::chrono::seconds limit);
    console::RgbImage capture(WindowId window);
    // Presses and releases the key of an X key name ("space", "2", "Escape") as a keyboard does.
    void pressKey(WindowId window, const std::string& keyName);
    // What a window manager sends when the user clicks the window's close button.
    void closeWindow(WindowId window);

private:
    void* display_ = nullptr;
};
