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
    bool waitingForMore() const { return !pending_.empty(); }
    bool hasKey() const { return !keys_.empty(); }
    KeyPress takeKey();

private:
    void decodePending(bool final);
    std::string pending_;
    std::deque<KeyPress> keys_;
};

}  // namespace console
