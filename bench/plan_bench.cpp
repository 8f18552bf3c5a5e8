// Time and peak memory of the plan generator on the shipped verse table, for few readings, the year's 366
// readings and for ten times as many, against what a build may take for the year's plan.
//   plan_bench
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

constexpr double YearSeconds = 2.0;
constexpr double YearMiB = 50.0;

struct Run {
    bool ok = false;
    double seconds = 0;
    double peakMiB = 0;
};

// One `generate`, its plan sent to /dev/null; wait4 gives that child's own peak memory.
Run generate(int count) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        const std::string readings = std::to_string(count);
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        ::execl(BENCH_PLAN_TOOL, BENCH_PLAN_TOOL, "generate", BENCH_VERSE_TABLE, readings.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    Run run;
    int status = 0;
    rusage usage{};
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child) return run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

}  // namespace

int main() {
    bool withinTargets = true;
    for (int count : {37, 100, 366, 3660}) {
        const Run run = generate(count);
        if (!run.ok) {
            std::printf("%5d readings: generate failed\n", count);
            withinTargets = false;
            continue;
        }
        std::printf("%5d readings: %6.2f s, %6.1f MiB peak", count, run.seconds, run.peakMiB);
        if (count == 366) {
            const bool met = run.seconds < YearSeconds && run.peakMiB < YearMiB;
            std::printf("  (target under %.0f s and %.0f MiB: %s)", YearSeconds, YearMiB, met ? "met" : "missed");
            withinTargets = withinTargets && met;
        }
        std::printf("\n");
    }
    return withinTargets ? 0 : 1;
}
