// Start-up of the real programs on a pseudo-terminal: the time from starting the process to the
// first byte it sends, its peak memory once its first screen waits, and whether a sound or PDF
// library got mapped. The quiz runs with sound off, as a planner that only beeps does.
//   startup_bench [RUNS]
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "testing/pty_terminal.hpp"

namespace {

using Clock = std::chrono::steady_clock;

struct Run {
    double firstByteMs = 0;
    double peakMiB = 0;
    int libraries = 0;
    bool heavyLibraryMapped = false;
};

// The shared objects the process has mapped, and whether SDL or cairo is among them.
void readMaps(pid_t pid, Run& run) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::vector<std::string> seen;
    std::string line;
    while (std::getline(maps, line)) {
        const std::size_t slash = line.find('/');
        if (slash == std::string::npos || line.find(".so") == std::string::npos) continue;
        const std::string path = line.substr(slash);
        if (std::find(seen.begin(), seen.end(), path) != seen.end()) continue;
        seen.push_back(path);
        if (path.find("libSDL2") != std::string::npos || path.find("libcairo") != std::string::npos) {
            run.heavyLibraryMapped = true;
        }
    }
    run.libraries = static_cast<int>(seen.size());
}

Run startOnce(const std::string& program) {
    console::PtyTerminal pty(25, 80);
    pty.answerCursorQueries(1, 1);
    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(BENCH_RUN_DIR) != 0) _exit(99);
        setenv("TERM", "xterm-256color", 1);
        setenv("CORVANE_AUDIO", "none", 1);
        for (int fd = 0; fd <= 2; ++fd) dup2(pty.slaveFd(), fd);
        const std::string path = std::string(BENCH_RUN_DIR) + "/" + program;
        execl(path.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    Run run;
    std::string output;
    while (output.empty() && Clock::now() - start < std::chrono::seconds(5)) {
        output = pty.takeOutput();
        if (output.empty()) std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    run.firstByteMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    // Past the title, to the first screen that waits for a key.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    readMaps(child, run);
    kill(child, SIGTERM);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    pty.takeOutput();
    return run;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::printf("start-up on a pty, median of %d runs: first byte, peak memory, libraries mapped\n", runs);
    bool met = true;
    for (const std::string program : {"tolvara", "corvane"}) {
        std::vector<double> firstByte;
        std::vector<double> peak;
        Run last;
        for (int i = 0; i < runs; ++i) {
            last = startOnce(program);
            firstByte.push_back(last.firstByteMs);
            peak.push_back(last.peakMiB);
        }
        const bool ok = median(firstByte) < 5.0 && median(peak) < 6.0 && !last.heavyLibraryMapped;
        met = met && ok;
        std::printf("  %-8s first byte %6.2f ms (target 5)  peak %5.2f MiB (target 6)  %2d libraries, %s  %s\n",
                    program.c_str(), median(firstByte), median(peak), last.libraries,
                    last.heavyLibraryMapped ? "SDL or cairo mapped" : "no SDL or cairo", ok ? "ok" : "MISSED");
    }
    std::printf(met ? "targets met\n" : "a target was missed\n");
    return met ? 0 : 1;
}
