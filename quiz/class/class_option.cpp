/*
 * Takes the listening option out of the command line and builds the web address that players open.
 * takeClassOption passes a given value to placeOf, which splits it at the last colon and has
 * portOf read the port; a value they cannot use ends in BadClassOption. joinAddress comes later,
 * since it needs the port that was really bound.
 */
#include "quiz/class/class_option.hpp"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstring>
#include <string_view>

namespace quiz {
namespace {

unsigned short portOf(std::string_view text) {
    // Five digits at most keep the sum below 100000, so it cannot overflow before the range check.
    if (text.empty() || text.size() > 5) throw BadClassOption("the port is not a number from 1 to 65535");
    unsigned long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') throw BadClassOption("the port is not a number from 1 to 65535");
        value = value * 10 + static_cast<unsigned long>(c - '0');
    }
    // 0 asks the system for a free port, which tests use.
    if (value > 65535) throw BadClassOption("the port is not a number from 1 to 65535");
    return static_cast<unsigned short>(value);
}

ListenPlace placeOf(std::string_view value) {
    ListenPlace place;
    const std::size_t colon = value.rfind(':');
    if (colon == std::string_view::npos) {
        place.port = portOf(value);
        return place;
    }
    // An empty address, as in ":80", is refused below too, since inet_pton takes only a full
    // dotted address.
    place.address = std::string(value.substr(0, colon));
    in_addr parsed{};
    if (inet_pton(AF_INET, place.address.c_str(), &parsed) != 1)
        throw BadClassOption("the address is not an IPv4 address such as 192.168.1.10");
    place.port = portOf(value.substr(colon + 1));
    return place;
}

}  // namespace

std::optional<ListenPlace> takeClassOption(int& argc, char** argv) {
    std::optional<ListenPlace> place;
    int kept = argc > 0 ? 1 : 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--class") {
            place = ListenPlace{};
            continue;
        }
        if (argument.starts_with("--class=")) {
            place = placeOf(argument.substr(std::strlen("--class=")));
            continue;
        }
        // kept never passes i, so no argument still to be read is overwritten: of quiz,
        // --class=9000, X the last moves to index 1 and argc becomes 2.
        argv[kept++] = argv[i];
    }
    if (kept < argc) argv[kept] = nullptr;
    argc = kept;
    return place;
}

std::string joinAddress(const ListenPlace& place, unsigned short boundPort) {
    std::string host = place.address;
    // A device cannot open the wildcard address, so a real interface's address has to stand in for
    // it.
    if (host.empty() || host == "0.0.0.0") {
        host = "127.0.0.1";
        ifaddrs* list = nullptr;
        if (getifaddrs(&list) == 0) {
            for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
                if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
                if ((entry->ifa_flags & IFF_UP) == 0 || (entry->ifa_flags & IFF_LOOPBACK) != 0) continue;
                char text[INET_ADDRSTRLEN] = {};
                const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
                if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) == nullptr) continue;
                host = text;
                break;
            }
            freeifaddrs(list);
        }
    }
    return "http://" + host + ":" + std::to_string(boundPort) + "/";
}

}  // namespace quiz
