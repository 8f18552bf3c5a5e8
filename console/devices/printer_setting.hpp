#pragma once
// The printer setting looked at before anything is shown: what can be known to fail long before
// the first printout is refused at once, and the words that name the printer on stderr.
#include <filesystem>
#include <string>

namespace console {

// Why printouts could never go where the setting says: a file in a folder that is not there or
// cannot be written, a folder in place of the file, a command whose program is not found. Empty
// when it may work; a device is left to the printout, since a printer can be switched on later.
std::string whyPrinterSettingFails(const char* setting);

// Where the printouts go, for the lines left on stderr: a file or device as its absolute path, a
// command as the setting's "|command".
std::string printerTarget(const char* setting, const std::filesystem::path& defaultFile);

}  // namespace console
