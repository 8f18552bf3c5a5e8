#pragma once
// Keys that come from somewhere beside the backend's own keyboard, such as a player's device on
// the network. A backend hands them out from takeKey after its own keys, so they meet the key
// traps and the console's type-ahead exactly as typed keys do, and it sleeps on wakeFd in the
// same wait as its own input.
#include <optional>

#include "console/keys.hpp"

namespace console {

class KeySource {
public:
    virtual ~KeySource() = default;
    // Readable once keys may have come; the waiting backend clears it with clearWake and then
    // looks at hasKey, so a key queued after the look wakes the next wait.
    [[nodiscard]] virtual int wakeFd() const = 0;
    virtual void clearWake() = 0;
    virtual bool hasKey() = 0;
    // Never blocks.
    virtual std::optional<KeyPress> takeKey() = 0;
};

}  // namespace console
