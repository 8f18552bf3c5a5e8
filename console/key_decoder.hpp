#pragma once
// Turns the bytes a terminal sends into keys. Bytes and elapsed time in, keys out: it never
// touches a file descriptor or a clock, so it is tested with a table.
#include <cstdint>
#include <deque>
#include <string>

#include "console/keys.hpp"

namespace console {

class KeyDecoder {
public:
    // How long a lone Esc waits for the rest of a sequence before it counts as the Esc key.
    static constexpr int EscTimeoutMs = 25;

    void add(unsigned char byte);
    // Called when EscTimeoutMs passed with no byte: a pending lone Esc becomes a key.
    void timeout();
    // True while bytes are held back waiting to see whether a sequence follows.
    // Also while the rest of a runaway sequence is being swallowed: a pause ends that.
    [[nodiscard]] bool waitingForMore() const { return !pending_.empty() || runaway_ != Runaway::None; }
    // One byte makes at most a few keys; a caller that takes them before adding more bytes keeps
    // the decoder small whatever comes.
    [[nodiscard]] bool hasKey() const { return !keys_.empty(); }
    KeyPress takeKey();

    // Which kind of sequence ran on past any key's length and is being dropped to its end.
    enum class Runaway { None, Csi, Ss3 };

private:
    void decodePending(bool final);
    std::string pending_;
    std::deque<KeyPress> keys_;
    Runaway runaway_ = Runaway::None;
};

}  // namespace console
