#pragma once
// `--class`, `--class=PORT` and `--class=ADDRESS:PORT`: the quiz plays from the players' devices
// too, served on the local network while it runs.
#include <optional>
#include <stdexcept>
#include <string>

namespace quiz {

inline constexpr unsigned short DefaultClassPort = 8437;

struct ListenPlace {
    std::string address;  // an IPv4 address; empty: all of this machine's
    unsigned short port = DefaultClassPort;
};

struct BadClassOption : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Takes the option out of argv (argc and argv shrink), as --window is, so the command tail
// never sees it. None when it is not there; throws BadClassOption for a value it cannot use.
std::optional<ListenPlace> takeClassOption(int& argc, char** argv);

// The address a device on the local network opens: the first IPv4 address of an interface that
// is up and not the loopback, else the loopback; `place.address` when one was named.
std::string joinAddress(const ListenPlace& place, unsigned short boundPort);

}  // namespace quiz
