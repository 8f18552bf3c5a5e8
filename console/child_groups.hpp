#pragma once
// Process groups the program started that must not outlive it. Their input ends when the program
// does, and a spooler that sees its input end takes a printout cut short; so a fatal signal's
// handler stops them first.
#include <sys/types.h>

namespace console {

// At most a few at a time (a printer command); a group beyond them is not kept.
void keepChildGroup(pid_t group);
void forgetChildGroup(pid_t group);
// SIGKILL to every group kept. Safe in a signal handler.
void killChildGroups();

}  // namespace console
