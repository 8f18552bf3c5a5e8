/*
 * Acts on an X server through Xlib and the XTest extension: it looks a window up by its title,
 * copies its pixels, sends it keys and asks it to close. The connection is opened by the
 * constructor, used by each call and closed by the destructor, so connected() has to be checked
 * before the first call. Callers get a window's id from findWindow and hand it back to the others.
 * A window may vanish between two calls; X errors are therefore ignored, and capture answers with
 * an empty picture.
 */
#include "tests/e2e/x_client.hpp"

#include <thread>

// Last: Xlib defines macros such as KeyPress and None.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

// The header stores the connection as void* to stay free of Xlib, and this turns it back.
Display* display(void* handle) { return static_cast<Display*>(handle); }

// Moves the mask down to its lowest set bit and the pixel by as much. Mask 0xFF00 gives a shift of
// 8, so pixel 0x123456 yields 0x34. The result is right for channels of eight bits, as on a 24-bit
// screen.
std::uint32_t channel(unsigned long pixel, unsigned long mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    return static_cast<std::uint32_t>((pixel >> shift) & 0xFF);
}

// Xlib's own handler ends the process; a window that goes away while it is looked at is no
// reason to.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

}  // namespace

XClient::XClient(const std::string& displayName) : display_(XOpenDisplay(displayName.c_str())) {
    // The handler holds for the whole process, not just for this connection.
    XSetErrorHandler(ignoreXError);
}

XClient::~XClient() {
    if (display_ != nullptr) XCloseDisplay(display(display_));
}

std::optional<XClient::WindowId> XClient::findWindow(const std::string& title, std::chrono::seconds limit) {
    Display* d = display(display_);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Looks every 50 ms, as the program needs time to open its window. Only the root's direct
    // children are searched: without a window manager no frame window comes between.
    while (std::chrono::steady_clock::now() < deadline) {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        std::optional<WindowId> found;
        if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count) != 0) {
            for (unsigned i = 0; i < count && !found; ++i) {
                char* name = nullptr;
                if (XFetchName(d, children[i], &name) == 0 || name == nullptr) continue;
                XWindowAttributes attributes{};
                // A window exists before it is mapped, and its content can be read only once it is
                // viewable.
                if (title == name && XGetWindowAttributes(d, children[i], &attributes) != 0 &&
                    attributes.map_state == IsViewable) {
                    found = children[i];
                }
                XFree(name);
            }
            if (children != nullptr) XFree(children);
        }
        if (found) return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
}

console::RgbImage XClient::capture(WindowId window) {
    Display* d = display(display_);
    XWindowAttributes attributes{};
    // The size is asked for each time, because XGetImage fails if the rectangle reaches outside
    // the window.
    if (XGetWindowAttributes(d, window, &attributes) == 0) return {};
    XImage* image = XGetImage(d, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) return {};
    console::RgbImage picture{attributes.width, attributes.height, {}};
    picture.pixels.reserve(static_cast<std::size_t>(picture.width) * picture.height);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            picture.pixels.push_back(channel(pixel, image->red_mask) << 16 | channel(pixel, image->green_mask) << 8 |
                                     channel(pixel, image->blue_mask));
        }
    }
    XDestroyImage(image);
    return picture;
}

void XClient::pressKey(WindowId window, const std::string& keyName) {
    Display* d = display(display_);
    // XTest keys go to the window that has the focus, and no window manager is there to give it.
    XSetInputFocus(d, window, RevertToPointerRoot, CurrentTime);
    const KeyCode code = XKeysymToKeycode(d, XStringToKeysym(keyName.c_str()));
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    // Xlib buffers requests; XSync sends them and waits until the server has handled them.
    XSync(d, False);
}

void XClient::closeWindow(WindowId window) {
    Display* d = display(display_);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the message to the client that created the
    // window.
    XSendEvent(d, window, False, NoEventMask, &event);
    XSync(d, False);
}
