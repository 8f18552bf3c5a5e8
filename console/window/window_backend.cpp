#include "console/window/window_backend.hpp"

#include <SDL.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "console/errors.hpp"
#include "console/window/sdl_keys.hpp"

namespace console {
namespace {

std::int64_t steadyNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::runtime_error sdlFailure(const std::string& what) { return std::runtime_error(what + ": " + SDL_GetError()); }

int scaleForDisplay() {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
    return startScale(usable.w, usable.h);
}

// SDL's wait takes no descriptor of ours: while a key source is attached, a thread sleeps on its
// descriptor and wakes SDL's wait with an event each time keys may have come.
class KeySourceWatch {
public:
    explicit KeySourceWatch(KeySource& source) : stop_(::eventfd(0, EFD_CLOEXEC)) {
        if (stop_ < 0) throw std::runtime_error("cannot make an eventfd");
        thread_ = std::thread([&source, stop = stop_] {
            pollfd set[2] = {{source.wakeFd(), POLLIN, 0}, {stop, POLLIN, 0}};
            for (;;) {
                if (::poll(set, 2, -1) < 0) {
                    if (errno == EINTR) continue;
                    return;
                }
                if ((set[1].revents & POLLIN) != 0) return;
                if ((set[0].revents & POLLIN) == 0) continue;
                source.clearWake();
                SDL_Event wake{};
                wake.type = SDL_USEREVENT;
                SDL_PushEvent(&wake);
            }
        });
    }
    ~KeySourceWatch() {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(stop_, &one, sizeof one);
        thread_.join();
        ::close(stop_);
    }
    KeySourceWatch(const KeySourceWatch&) = delete;
    KeySourceWatch& operator=(const KeySourceWatch&) = delete;

private:
    int stop_;
    std::thread thread_;
};

}  // namespace

struct WindowBackend::State {
    Font font;
    bool videoStarted = false;
    bool onX11 = false;
    SDL_Window* window = nullptr;
    // The picture at scale 1; `source` is an SDL surface over its pixels, blitted to the window.
    RgbImage picture;
    SDL_Surface* source = nullptr;
    std::int64_t startMs = 0;
    ScreenModel screen;
    bool blinks = false;
    BlinkPhase phase;
    // The window must be drawn again: a new screen, or the window system lost or resized it.
    bool stale = true;
    bool closed = false;
    bool monochrome = false;
    SdlKeyAssembler keys;
    std::unique_ptr<KeySourceWatch> sourceWatch;

    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State() {
        // Its thread pushes SDL events: it stops before SDL does.
        sourceWatch.reset();
        if (source != nullptr) SDL_FreeSurface(source);
        if (window != nullptr) SDL_DestroyWindow(window);
        // SDL's X backend wakes its waits with a message sent to the window over a second
        // connection, which the X server may take only after the window is gone; closing that
        // connection now would read the server's complaint and end the process with it. It
        // closes with the process, a moment later.
        if (videoStarted && !onX11) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

namespace {

using State = WindowBackend::State;

// Puts the picture's cells first..last of a row (1-based) on the window surface, scaled.
SDL_Rect blitCells(State& s, SDL_Surface* surface, int row, int first, int last) {
    const PicturePlace place = placePicture(surface->w, surface->h);
    SDL_Rect from{(first - 1) * GlyphWidth, (row - 1) * GlyphHeight, (last - first + 1) * GlyphWidth, GlyphHeight};
    SDL_Rect to{place.x + from.x * place.scale, place.y + from.y * place.scale, from.w * place.scale,
                from.h * place.scale};
    SDL_BlitScaled(s.source, &from, surface, &to);
    return to;
}

// Only the cells the phase changes: the blinking characters and the cursor. A blinking screen
// costs no more than those few cells a blink.
void drawBlink(State& s, SDL_Surface* surface, BlinkPhase phase) {
    std::vector<SDL_Rect> changed;
    const int cursorRow = std::clamp(s.screen.cursorRow, 1, ScreenRows);
    const int cursorColumn = std::clamp(s.screen.cursorColumn, 1, ScreenColumns);
    const bool textChanged = phase.textShown != s.phase.textShown;
    const bool cursorChanged = phase.cursorShown != s.phase.cursorShown;
    for (int row = 1; row <= ScreenRows; ++row) {
        int first = 0;
        for (int column = 1; column <= ScreenColumns + 1; ++column) {
            const bool redrawn =
                column <= ScreenColumns && ((textChanged && (s.screen.at(row, column).attribute & 0x80) != 0) ||
                                            (cursorChanged && row == cursorRow && column == cursorColumn));
            if (redrawn) {
                rasteriseCell(s.screen, s.font, phase, s.picture, row, column);
                if (first == 0) first = column;
            } else if (first != 0) {
                changed.push_back(blitCells(s, surface, row, first, column - 1));
                first = 0;
            }
        }
    }
    SDL_UpdateWindowSurfaceRects(s.window, changed.data(), static_cast<int>(changed.size()));
}

void draw(State& s) {
    const BlinkPhase phase = s.blinks ? visiblePhase(s.screen, blinkPhaseAt(steadyNowMs() - s.startMs)) : BlinkPhase{};
    if (!s.stale && phase == s.phase) return;
    SDL_Surface* surface = SDL_GetWindowSurface(s.window);
    // Without a surface (the window is being torn down or resized) the next event draws again.
    if (surface == nullptr) return;
    if (!s.stale) {
        drawBlink(s, surface, phase);
        s.phase = phase;
        return;
    }
    rasterise(s.screen, s.font, phase, s.picture);
    const PicturePlace place = placePicture(surface->w, surface->h);
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_Rect target{place.x, place.y, PictureWidth * place.scale, PictureHeight * place.scale};
    SDL_BlitScaled(s.source, nullptr, surface, &target);
    SDL_UpdateWindowSurface(s.window);
    s.phase = phase;
    s.stale = false;
}

void handleEvent(State& s, const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT: s.closed = true; break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE: s.closed = true; break;
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED: s.stale = true; break;
                default: break;
            }
            break;
        case SDL_KEYDOWN: s.keys.keyDown(event.key.keysym); break;
        case SDL_TEXTINPUT: s.keys.text(event.text.text, static_cast<std::uint16_t>(SDL_GetModState())); break;
        default: break;
    }
}

// Takes the events that are there, or waits up to waitMs (-1: no limit) for the first; then
// draws when the screen or the blink phase changed.
void pump(State& s, std::int64_t waitMs) {
    SDL_Event event;
    bool got = false;
    if (waitMs < 0)
        got = SDL_WaitEvent(&event) != 0;
    else if (waitMs == 0)
        got = SDL_PollEvent(&event) != 0;
    else
        got = SDL_WaitEventTimeout(&event, static_cast<int>(std::min<std::int64_t>(waitMs, INT_MAX))) != 0;
    while (got) {
        handleEvent(s, event);
        got = SDL_PollEvent(&event) != 0;
    }
    s.keys.endOfEvents();
    draw(s);
}

// How long a wait may block: up to the deadline (-1: none) and no further than the next change
// of the blink phase, when the screen has something that blinks.
std::int64_t waitLimit(const State& s, std::int64_t now, std::int64_t deadline) {
    std::int64_t wait = deadline < 0 ? -1 : std::max<std::int64_t>(0, deadline - now);
    if (s.blinks) {
        // A hidden cursor's phase shows nowhere: only the text's is waited for.
        const std::int64_t elapsed = now - s.startMs;
        const std::int64_t blink =
            s.screen.cursorVisible ? msUntilBlinkChange(elapsed) : msUntilTextBlinkChange(elapsed);
        wait = wait < 0 ? blink : std::min(wait, blink);
    }
    return wait;
}

void endIfClosed(const State& s) {
    if (s.closed) throw ProgramExit{ExitStatus::HungUp};
}

std::vector<pollfd> readableSet(std::span<const int> fds) {
    std::vector<pollfd> set;
    for (int fd : fds) set.push_back({fd, POLLIN, 0});
    return set;
}

bool anyReadable(std::span<const int> fds) {
    std::vector<pollfd> set = readableSet(fds);
    return ::poll(set.data(), set.size(), 0) > 0;
}

// SDL's wait takes no descriptor of ours: a thread sleeps on them instead and wakes SDL's wait
// with an event once one is readable.
class DescriptorWatch {
public:
    explicit DescriptorWatch(std::span<const int> fds) : stop_(::eventfd(0, EFD_CLOEXEC)) {
        if (stop_ < 0) throw std::runtime_error("cannot make an eventfd");
        std::vector<pollfd> set = readableSet(fds);
        set.push_back({stop_, POLLIN, 0});
        thread_ = std::thread([set]() mutable {
            while (::poll(set.data(), set.size(), -1) < 0 && errno == EINTR) {
            }
            if ((set.back().revents & POLLIN) != 0) return;
            SDL_Event wake{};
            wake.type = SDL_USEREVENT;
            SDL_PushEvent(&wake);
        });
    }
    ~DescriptorWatch() {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(stop_, &one, sizeof one);
        thread_.join();
        ::close(stop_);
    }
    DescriptorWatch(const DescriptorWatch&) = delete;
    DescriptorWatch& operator=(const DescriptorWatch&) = delete;

private:
    int stop_;
    std::thread thread_;
};

// An environment setting, empty when it is not set.
std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Starts SDL's video on the display system the environment names; its driver's name.
std::string startVideo(State& s) {
    // Only the display systems that are named are tried: one that does not answer is then SDL's
    // error, not a window drawn nowhere.
    const bool asked = !environmentValue("SDL_VIDEODRIVER").empty();
    const std::string display = environmentValue("DISPLAY");
    const std::string wayland = environmentValue("WAYLAND_DISPLAY");
    const bool x11Named = !display.empty();
    const bool waylandNamed = !wayland.empty();
    const bool chosenHere = !asked && (x11Named || waylandNamed);
    if (chosenHere) SDL_SetHint(SDL_HINT_VIDEODRIVER, !waylandNamed ? "x11" : !x11Named ? "wayland" : "x11,wayland");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (!chosenHere) throw sdlFailure("cannot open a window");
        std::string named = x11Named ? "DISPLAY=" + display : "";
        if (waylandNamed) named += (named.empty() ? "" : " or ") + std::string("WAYLAND_DISPLAY=") + wayland;
        throw std::runtime_error("cannot open a window: no display answers at " + named);
    }
    s.videoStarted = true;
    // The picture goes up as it is (on X through shared memory): left to itself SDL would load a
    // GPU renderer for it and, on X, put up a second window in place of the first. Wayland has
    // no other way.
    std::string driver = SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "";
    // Left to itself SDL falls back to a window nobody sees, which would wait for keys for ever:
    // only a driver asked for by name may draw nowhere.
    if ((driver == "offscreen" || driver == "dummy") && !asked) {
        throw std::runtime_error("cannot open a window: no display to open it on");
    }
    return driver;
}

}  // namespace

WindowBackend::WindowBackend(const WindowOptions& options) : state_(std::make_unique<State>()) {
    State& s = *state_;
    // The font first: without it no window comes up at all.
    s.font = loadUnifont(options.fontFile);
    const char* noColor = std::getenv("NO_COLOR");
    s.monochrome = noColor != nullptr && *noColor != '\0';
    // Ctrl-C and a kill end the program as they would without SDL.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A text screen gains nothing from leaving the compositor out.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    const std::string driver = startVideo(s);
    s.onX11 = driver == "x11";
    if (driver != "wayland") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    const int scale = options.scale > 0 ? options.scale : scaleForDisplay();
    s.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                PictureWidth * scale, PictureHeight * scale, SDL_WINDOW_RESIZABLE);
    if (s.window == nullptr) throw sdlFailure("cannot open a window");
    SDL_SetWindowMinimumSize(s.window, PictureWidth, PictureHeight);
    rasterise(s.screen, s.font, BlinkPhase{}, s.picture);
    s.source = SDL_CreateRGBSurfaceWithFormatFrom(s.picture.pixels.data(), PictureWidth, PictureHeight, 32,
                                                  PictureWidth * 4, SDL_PIXELFORMAT_RGB888);
    if (s.source == nullptr) throw sdlFailure("cannot make the window's picture");
    SDL_StartTextInput();
    s.startMs = steadyNowMs();
    pump(s, 0);
}

WindowBackend::~WindowBackend() = default;

void WindowBackend::present(const ScreenModel& screen) {
    State& s = *state_;
    if (screen.version != s.screen.version || screen.cursorVisible != s.screen.cursorVisible ||
        screen.cursorRow != s.screen.cursorRow || screen.cursorColumn != s.screen.cursorColumn) {
        // Kept as shown: under NO_COLOR the whole picture and every blink drawn from it are grey.
        s.screen = s.monochrome ? inMonochrome(screen) : screen;
        s.blinks = screenBlinks(screen);
        s.stale = true;
    }
    pump(s, 0);
}

bool WindowBackend::waitForKey(std::int64_t timeoutMs) {
    State& s = *state_;
    const std::int64_t deadline = timeoutMs < 0 ? -1 : steadyNowMs() + timeoutMs;
    pump(s, 0);
    for (;;) {
        endIfClosed(s);
        if (!s.keys.empty() || sourceHasKey()) return true;
        const std::int64_t now = steadyNowMs();
        if (deadline >= 0 && now >= deadline) return false;
        pump(s, waitLimit(s, now, deadline));
    }
}

std::optional<KeyPress> WindowBackend::takeKey() {
    State& s = *state_;
    pump(s, 0);
    endIfClosed(s);
    if (auto key = s.keys.take()) return key;
    return takeSourceKey();
}

void WindowBackend::attachKeySource(KeySource* source) {
    State& s = *state_;
    s.sourceWatch.reset();
    Backend::attachKeySource(source);
    if (source != nullptr) s.sourceWatch = std::make_unique<KeySourceWatch>(*source);
}

bool WindowBackend::sleepMs(std::int64_t ms) { return waitForKey(std::max<std::int64_t>(0, ms)); }

bool WindowBackend::waitForReadable(std::span<const int> fds, std::int64_t timeoutMs) {
    State& s = *state_;
    const std::int64_t deadline = timeoutMs < 0 ? -1 : steadyNowMs() + timeoutMs;
    const DescriptorWatch watch(fds);
    pump(s, 0);
    for (;;) {
        endIfClosed(s);
        if (anyReadable(fds)) return true;
        const std::int64_t now = steadyNowMs();
        if (deadline >= 0 && now >= deadline) return false;
        pump(s, waitLimit(s, now, deadline));
    }
}

std::int64_t WindowBackend::monotonicMs() { return steadyNowMs(); }

std::chrono::system_clock::time_point WindowBackend::wallClock() { return std::chrono::system_clock::now(); }

bool WindowBackend::isMonochrome() { return state_->monochrome; }

void WindowBackend::bell() { SDL_FlashWindow(state_->window, SDL_FLASH_BRIEFLY); }

RgbImage WindowBackend::windowPixels() {
    SDL_Surface* surface = SDL_GetWindowSurface(state_->window);
    if (surface == nullptr) throw sdlFailure("cannot read the window");
    SDL_Surface* copy = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB888, 0);
    if (copy == nullptr) throw sdlFailure("cannot read the window");
    RgbImage image{copy->w, copy->h, {}};
    image.pixels.reserve(static_cast<std::size_t>(copy->w) * copy->h);
    SDL_LockSurface(copy);
    for (int y = 0; y < copy->h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(copy->pixels) +
                                                                 static_cast<std::ptrdiff_t>(y) * copy->pitch);
        for (int x = 0; x < copy->w; ++x) image.pixels.push_back(row[x] & 0xFFFFFF);
    }
    SDL_UnlockSurface(copy);
    SDL_FreeSurface(copy);
    return image;
}

BlinkPhase WindowBackend::shownPhase() const { return state_->phase; }

std::uint32_t WindowBackend::windowId() const { return SDL_GetWindowID(state_->window); }

const Font& WindowBackend::font() const { return state_->font; }

std::unique_ptr<Backend> openWindowBackend(const std::string& title) {
    return std::make_unique<WindowBackend>(WindowOptions{title, std::string(UnifontFile), 0});
}

}  // namespace console
