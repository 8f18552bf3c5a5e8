// The sound device and the window, from the SDL plug-in loaded the first time a program needs it.
#include <exception>
#include <stdexcept>
#include <string>

#include "console/devices/plugins.hpp"
#include "console/devices/sdl/sdl_plugin.hpp"
#include "console/devices/sound_outputs.hpp"
#include "console/devices/window_loader.hpp"

namespace console {

std::unique_ptr<DeviceSound> openDeviceSound() {
    auto* open = pluginFunction<OpenSdlSoundFunction>(SdlPluginFile, OpenSdlSoundSymbol);
    if (open == nullptr) throw std::runtime_error("no sound: " + pluginFailure(SdlPluginFile));
    return std::unique_ptr<DeviceSound>(open());
}

std::unique_ptr<Backend> openWindow(const std::string& title) {
    auto* open = pluginFunction<OpenWindowFunction>(SdlPluginFile, OpenWindowSymbol);
    if (open == nullptr) throw std::runtime_error("no window: " + pluginFailure(SdlPluginFile));
    return std::unique_ptr<Backend>(open(title.c_str()));
}

namespace {

// The device, opened when the first music comes. A beep before then rings the terminal's bell:
// a program that only beeps (the planner, a quiz without its tunes) never loads SDL for it. In a
// window SDL is there already, and the beep is a tone as always.
class DeviceSoundWhenNeeded : public SoundOutput {
public:
    void queue(const std::vector<Note>& notes) override {
        // A play that only sets a mode ("MB") has nothing to sound: no reason to load SDL.
        if (notes.empty()) return;
        if (SoundOutput* device = open()) device->queue(notes);
    }
    double pendingMs() override { return device_ ? device_->pendingMs() : 0; }
    bool beep() override {
        SoundOutput* device = pluginLoaded(SdlPluginFile) ? open() : device_.get();
        return device != nullptr && device->beep();
    }
    [[nodiscard]] std::string failure() const override { return failure_; }

private:
    SoundOutput* open() {
        if (!tried_) {
            tried_ = true;
            try {
                device_ = openDeviceSound();
            } catch (const std::exception& noDevice) {
                // The program goes on silently; the reason waits until the screen is given back.
                failure_ = noDevice.what();
            }
        }
        return device_.get();
    }
    bool tried_ = false;
    std::unique_ptr<DeviceSound> device_;
    std::string failure_;
};

}  // namespace

std::unique_ptr<SoundOutput> openDeviceSoundWhenNeeded() { return std::make_unique<DeviceSoundWhenNeeded>(); }

}  // namespace console
