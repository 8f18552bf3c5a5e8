#pragma once
// While the program waits on something it must not leave behind (a printer command), the signals
// sent to end it (SIGINT, SIGTERM, SIGHUP, SIGQUIT) are held: the first one is kept and wakes the
// wait through a pipe, so the wait can stop what it waits on before the program ends by it.
namespace console {

class HeldEndSignals {
public:
    // Throws RuntimeError 68 when it cannot make its pipe. Only one may be held at a time.
    HeldEndSignals();
    // Puts the actions that were there back.
    ~HeldEndSignals();
    HeldEndSignals(const HeldEndSignals&) = delete;
    HeldEndSignals& operator=(const HeldEndSignals&) = delete;

    // Readable once a signal came.
    [[nodiscard]] int wakeFd() const;
    // The first signal that came, 0 while none did.
    [[nodiscard]] int signal() const;
};

}  // namespace console
