#include <string_view>

#include "console/sound.hpp"
#include "console/devices/sound_outputs.hpp"

namespace console {

std::unique_ptr<SoundOutput> openSoundOutput(const char* setting) {
    std::string_view value = setting ? setting : "auto";
    std::unique_ptr<SoundOutput> output;
    if (value == "none") {
        // silence asked for
    } else if (value.substr(0, 4) == "wav:") {
        output = openWavSound(std::string(value.substr(4)));
    } else {
        // "auto", and any value this program does not know: the device if there is one.
        output = openDeviceSound();
    }
    // No sound is never a reason for the program to fail.
    if (!output) output = std::make_unique<NoSound>();
    return output;
}

}  // namespace console
