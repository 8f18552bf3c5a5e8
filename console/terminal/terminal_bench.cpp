// What the terminal backend costs: bytes on the wire for a full redraw and for a small change,
// CPU time of a redraw, and CPU time while it waits for a key. Runs on a pseudo-terminal.
//   terminal_bench [wait seconds, default 5]
#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/screen_model.hpp"
#include "console/terminal/terminal_backend.hpp"
#include "testing/cpu_time.hpp"
#include "testing/pty_terminal.hpp"

namespace {

using namespace console;

// Counts only the calling thread, so work done by other threads of the process stays out of the
// figures.
double threadCpuMs() { return cpuMilliseconds(RUSAGE_THREAD); }

// The monotonic clock is not moved by changes to the date. 2 s and 500,000,000 ns give 2500.0 ms.
double wallMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

// Every cell different from its neighbours: glyphs and colours all over.
ScreenModel mixedScreen(int seed) {
    ScreenModel model;
    clearScreen(model);
    // With seed 0, cell 20 gets character 20 and attribute 140 % 128 = 12; the modulus keeps the
    // blink bit clear. Another seed by one shifts every character by one, so no cell stays the
    // same between two such screens.
    for (int i = 0; i < ScreenRows * ScreenColumns; ++i) {
        model.cells[i] =
            Cell{static_cast<std::uint8_t>((i + seed) % 256), static_cast<std::uint8_t>((i * 7 + seed) % 128)};
    }
    ++model.version;
    return model;
}

// A screen as the programs draw them: text in one colour pair on a blue background.
ScreenModel textScreen(char letter) {
    ScreenModel model;
    setColours(model, 15, 1);
    clearScreen(model);
    for (int row = 1; row <= ScreenRows; ++row) {
        locateCursor(model, row, 1);
        // For 'A', row 1 is filled with 'B', row 20 with 'A' again and row 25 with 'F'. Starting
        // from 'B' instead changes each cell's letter but not its colours.
        printText(model, std::string(ScreenColumns, static_cast<char>(letter + row % 20)));
    }
    return model;
}

}  // namespace

int main(int argc, char** argv) {
    const int waitSeconds = argc > 1 ? std::atoi(argv[1]) : 5;
    PtyTerminal pty(ScreenRows, ScreenColumns);
    auto backend = TerminalBackend::open(ptyOptions(pty));
    // Output is emptied before each measured present, so that the next size holds the bytes of
    // that draw alone.
    pty.takeOutput();

    ScreenModel model = mixedScreen(0);
    backend->present(model);
    const std::size_t firstDraw = pty.takeOutput().size();

    ScreenModel other = mixedScreen(1);
    // Screens built from scratch count their versions afresh; each is set above the one last
    // presented so that it is seen as newer.
    other.version = model.version + 1;
    backend->present(other);
    const std::size_t mixedRedraw = pty.takeOutput().size();

    // This draw is not measured. It puts text on the screen first, so the next one measures text
    // replacing text in the same colours.
    ScreenModel text = textScreen('A');
    text.version = other.version + 1;
    backend->present(text);
    pty.takeOutput();
    ScreenModel text2 = textScreen('B');
    text2.version = text.version + 1;
    backend->present(text2);
    const std::size_t textRedraw = pty.takeOutput().size();

    ScreenModel scattered = text2;
    // The cells run from row 2, column 3 to row 20, column 66, changing row and column each time,
    // so each needs a cursor move. 0x4E is foreground 14 on background 4, unlike the text around
    // it.
    for (int i = 0; i < 10; ++i) scattered.at(2 + 2 * i, 3 + 7 * i) = Cell{static_cast<std::uint8_t>(0xB0 + i), 0x4E};
    ++scattered.version;
    backend->present(scattered);
    const std::size_t tenScattered = pty.takeOutput().size();

    ScreenModel adjacent = scattered;
    // Ten characters fill row 12, columns 30 to 39, so one cursor move and one colour change can
    // serve them all.
    locateCursor(adjacent, 12, 30);
    setColours(adjacent, 14, 4);
    printText(adjacent, "Score: 120");
    backend->present(adjacent);
    const std::size_t tenAdjacent = pty.takeOutput().size();

    // Redraw CPU: alternate two mixed screens, each present rewriting every cell.
    constexpr int Redraws = 200;
    ScreenModel frames[2] = {mixedScreen(2), mixedScreen(3)};
    const double redrawStart = threadCpuMs();
    for (int i = 0; i < Redraws; ++i) {
        ScreenModel& frame = frames[i % 2];
        // The two frames are reused, so the version must go on rising from draw to draw.
        frame.version = adjacent.version + 1 + static_cast<std::uint64_t>(i);
        backend->present(frame);
        // Drains the pty after every 20th draw, at i = 19, 39 and so on, so that unread output
        // does not pile up.
        if (i % 20 == 19) pty.takeOutput();
    }
    const double redrawCpuMs = (threadCpuMs() - redrawStart) / Redraws;
    pty.takeOutput();

    const double waitCpuStart = threadCpuMs();
    const double waitWallStart = wallMs();
    // Nothing types on the pty, so the wait should last its full time; a key would cut it short,
    // and the report says so.
    const bool gotKey = backend->waitForKey(waitSeconds * 1000);
    const double waitWall = wallMs() - waitWallStart;
    const double waitCpu = threadCpuMs() - waitCpuStart;
    // For example, 5 ms of CPU during a 5000 ms wait is 0.1 %.
    const double waitPercent = 100.0 * waitCpu / waitWall;

    std::printf("terminal backend on a pty, TERM=xterm-256color\n");
    std::printf("  first draw (clear + 2000 mixed cells)       %7zu bytes\n", firstDraw);
    std::printf("  full redraw, mixed glyphs and colours       %7zu bytes\n", mixedRedraw);
    std::printf("  full redraw, text in one colour pair        %7zu bytes\n", textRedraw);
    std::printf("  10 scattered cells changed                  %7zu bytes  (target < 300)\n", tenScattered);
    std::printf("  10 adjacent cells changed                   %7zu bytes  (target < 300)\n", tenAdjacent);
    std::printf("  CPU per full mixed redraw                   %7.3f ms\n", redrawCpuMs);
    std::printf("  waiting %d s for a key%s: CPU %.2f ms = %.3f%% of one core (target < 1%%)\n", waitSeconds,
                gotKey ? " (a key came!)" : "", waitCpu, waitPercent);
    // Only the two small changes and the waiting cost decide the exit status; the full redraw
    // figures are just reported.
    const bool ok = tenScattered < 300 && tenAdjacent < 300 && waitPercent < 1.0;
    std::printf("%s\n", ok ? "targets met" : "TARGETS MISSED");
    return ok ? 0 : 1;
}
