#pragma once
// The 80 x 25 screen in a window of its own (SDL video): the cells drawn from the 8 x 16 font,
// blink and the cursor kept going while the program waits, every key with its true flags.
// Closing the window ends the program at its next wait, as a hang-up ends it on a terminal.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "console/backend.hpp"
#include "console/window/font.hpp"
#include "console/window/raster.hpp"

namespace console {

struct WindowOptions {
    std::string title;
    std::filesystem::path fontFile{std::string(UnifontFile)};
    // 0: 2 where it fits the screen, else 1.
    int scale = 0;
};

class WindowBackend : public Backend, public DeviceWait {
public:
    // Throws std::runtime_error with a readable reason when there is no font or no window.
    explicit WindowBackend(const WindowOptions& options);
    ~WindowBackend() override;
    WindowBackend(const WindowBackend&) = delete;
    WindowBackend& operator=(const WindowBackend&) = delete;

    void present(const ScreenModel& screen) override;
    // These three end the program (ProgramExit) once the window was closed.
    bool waitForKey(std::int64_t timeoutMs) override;
    std::optional<KeyPress> takeKey() override;
    bool sleepMs(std::int64_t ms) override;
    std::int64_t monotonicMs() override;
    std::chrono::system_clock::time_point wallClock() override;
    bool isMonochrome() override;
    void bell() override;
    DeviceWait* deviceWait() override { return this; }
    void attachKeySource(KeySource* source) override;
    // Goes on drawing meanwhile; ends the program (ProgramExit) once the window was closed.
    bool waitForReadable(std::span<const int> fds, std::int64_t timeoutMs) override;

    // What the window shows now, its whole inside, as 0xRRGGBB pixels.
    RgbImage windowPixels();
    // The phase of the picture in the window now.
    [[nodiscard]] BlinkPhase shownPhase() const;
    [[nodiscard]] std::uint32_t windowId() const;
    [[nodiscard]] const Font& font() const;

    struct State;

private:
    std::unique_ptr<State> state_;
};

std::unique_ptr<Backend> openWindowBackend(const std::string& title);

}  // namespace console
