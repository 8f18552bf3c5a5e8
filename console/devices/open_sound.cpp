#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "console/devices/sound_outputs.hpp"
#include "console/errors.hpp"
#include "console/sound.hpp"

namespace console {

std::unique_ptr<SoundOutput> openSoundOutput(const char* setting) {
    std::string_view value = setting != nullptr && *setting != '\0' ? setting : "auto";
    if (value == "none") return std::make_unique<NoSound>();
    if (value.substr(0, 4) == "wav:") {
        const std::string path(value.substr(4));
        std::unique_ptr<SoundOutput> output = openWavSound(path);
        // Asked for by name, so a file that cannot be written is a mistake to point out.
        if (!output) {
            const std::string file = path.empty() ? "a file with no name" : path;
            throw UnusableSetting("cannot write " + file + ": " + std::strerror(errno));
        }
        return output;
    }
    if (value != "auto") throw UnusableSetting("not one of auto, none or wav:FILE");
    // No sound device is never a reason for the program to fail; the device is opened, and SDL
    // loaded, only when the first sound is made.
    return openDeviceSoundWhenNeeded();
}

}  // namespace console
