#pragma once
// The terminal backend's signal handling: fatal signals put the terminal back before the process
// ends, Ctrl-Z hands the shell a sane terminal, and a resize or a return from the background
// wakes the backend. Only one backend at a time may install it.
#include <termios.h>

#include <string>

namespace console {

// Installs the handlers for the terminal on these descriptors, with its settings before (saved)
// and during (raw) the program, and the first restore text (see setSignalRestoreText). Returns the
// read end of a pipe that gets a byte at each resize and continue, for the backend's poll. Throws
// std::runtime_error when it cannot.
int installTerminalSignals(int inputFd, int outputFd, const termios& saved, const termios& raw,
                           const std::string& restoreText);
// Puts the actions that were there before back and closes the pipe.
void removeTerminalSignals();

// What a fatal signal or a stop writes to the terminal before the modes go back. Cut to a fixed
// capacity, since a handler cannot allocate.
void setSignalRestoreText(const std::string& text);

struct SignalNotices {
    bool resized = false;
    bool continued = false;
};
// What came since the last call.
SignalNotices takeSignalNotices();

}  // namespace console
