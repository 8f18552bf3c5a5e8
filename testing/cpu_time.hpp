#pragma once
// CPU time spent so far, for the tests and benchmarks that hold what waiting or drawing costs.
#include <sys/resource.h>

namespace console {

// User and system time in milliseconds, of the whole process or (RUSAGE_THREAD) the calling thread.
inline double cpuMilliseconds(int who = RUSAGE_SELF) {
    rusage usage{};
    getrusage(who, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

}  // namespace console
