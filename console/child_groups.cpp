#include "console/child_groups.hpp"

#include <signal.h>

#include <array>
#include <cerrno>

namespace console {
namespace {

// Read by signal handlers without locks: a slot is 0 or a group's id, written whole.
std::array<volatile sig_atomic_t, 4> keptGroups{};

}  // namespace

void keepChildGroup(pid_t group) {
    for (auto& slot : keptGroups) {
        if (slot == 0) {
            slot = group;
            return;
        }
    }
}

void forgetChildGroup(pid_t group) {
    for (auto& slot : keptGroups) {
        if (slot == group) slot = 0;
    }
}

void killChildGroups() {
    const int savedErrno = errno;
    for (const auto& slot : keptGroups) {
        const pid_t group = slot;
        if (group <= 0) continue;
        // The group's own leader too, in case it had not yet made its group when the end came.
        ::kill(-group, SIGKILL);
        ::kill(group, SIGKILL);
    }
    errno = savedErrno;
}

}  // namespace console
