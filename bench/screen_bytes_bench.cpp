// Bytes on the wire for the screen changes users wait on, beside the fewest a cell-by-cell change
// can cost and beside a full repaint. The quiz and the planner run in-process on the headless
// devices with their own data; every screen they present goes through the terminal renderer as
// it would on an xterm-256color terminal.
//   screen_bytes_bench
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/render_bound.hpp"
#include "console/console.hpp"
#include "console/headless/headless.hpp"
#include "console/keys.hpp"
#include "console/terminal/screen_renderer.hpp"
#include "console/terminal/terminal_backend.hpp"
#include "console/terminal/terminfo.hpp"
#include "planner/planner.hpp"
#include "quiz/shell/startup.hpp"
#include "testing/pty_terminal.hpp"
#include "testing/scratch_dir.hpp"

namespace {

using console::ScreenModel;

// Headless devices that hand over the next step's keys each time the program waits for a key
// with none left, and keep every screen presented.
class ScenarioBackend : public console::HeadlessBackend {
public:
    using Step = std::function<void(ScenarioBackend&)>;
    explicit ScenarioBackend(std::vector<Step> steps) : steps_(std::move(steps)) {}

    void present(const ScreenModel& screen) override {
        presented.push_back(screen);
        HeadlessBackend::present(screen);
    }
    bool waitForKey(std::int64_t timeoutMs) override {
        if (timeoutMs < 0 && scriptEmpty()) {
            waits.push_back(presented.size());
            if (next_ < steps_.size()) steps_[next_++](*this);
        }
        return HeadlessBackend::waitForKey(timeoutMs);
    }

    std::vector<ScreenModel> presented;
    // How many screens had been presented at each wait for a key.
    std::vector<std::size_t> waits;

private:
    std::vector<Step> steps_;
    std::size_t next_ = 0;
};

ScenarioBackend::Step typing(const std::string& text) {
    return [text](ScenarioBackend& b) { b.type(text); };
}
ScenarioBackend::Step typingLine(const std::string& text) {
    return [text](ScenarioBackend& b) { b.typeLine(text); };
}
ScenarioBackend::Step pressing(std::uint8_t scanCode) {
    return [scanCode](ScenarioBackend& b) { b.press(console::extendedKey(scanCode)); };
}

// Runs a program until its steps run out, in a scratch copy of the data files.
void runProgram(ScenarioBackend& backend, const std::vector<std::string>& files,
                const std::function<void(console::Console&)>& program) {
    console::ScratchDir directory("screen-bytes");
    for (const std::string& file : files) {
        std::filesystem::copy_file(std::filesystem::path(BENCH_DATA_DIR) / file, directory.path() / file);
    }
    console::RecordedSound sound(backend);
    console::CapturedPrinter printer;
    console::Console con(console::Devices{backend, sound, printer}, directory.path(), "");
    try {
        program(con);
    } catch (const console::ScriptExhausted&) {
    } catch (const console::ProgramExit&) {
    }
}

// The terminal as the backend leaves it at start when the shell's cursor was on row 1.
console::ShownScreen startedTerminal() {
    console::ShownScreen shown;
    shown.known.set();
    shown.pencil.pen.known = true;
    shown.pencil.row = 1;
    shown.pencil.column = 1;
    shown.cursorShown = 0;
    return shown;
}

// A terminal whose contents are not known, as after a resize: everything is drawn.
console::ShownScreen unknownTerminal() {
    console::ShownScreen shown;
    shown.owned = true;
    return shown;
}

struct Measured {
    std::vector<std::size_t> bytes;  // per screen presented
    std::vector<std::size_t> bound;
    std::vector<std::size_t> repaint;
};

Measured renderAll(const std::vector<ScreenModel>& screens, const console::RenderTerminal& terminal) {
    Measured m;
    console::ShownScreen shown = startedTerminal();
    for (const ScreenModel& screen : screens) {
        m.bound.push_back(bench::lowerBoundBytes(shown, screen, terminal));
        m.repaint.push_back(console::renderScreen(unknownTerminal(), screen, terminal).bytes.size());
        console::Rendered rendered = console::renderScreen(shown, screen, terminal);
        m.bytes.push_back(rendered.bytes.size());
        shown = rendered.shown;
    }
    return m;
}

// The renderer's time per screen over a run: the best of some rounds, so that other load on the
// machine counts as little as it can.
double renderMicroseconds(const std::vector<ScreenModel>& screens, const console::RenderTerminal& terminal) {
    double best = 1e300;
    for (int round = 0; round < 20; ++round) {
        const auto start = std::chrono::steady_clock::now();
        console::ShownScreen shown = startedTerminal();
        for (const ScreenModel& screen : screens) shown = console::renderScreen(shown, screen, terminal).shown;
        const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
        best = std::min(best, spent.count() / static_cast<double>(screens.size()));
    }
    return best;
}

// The same screens through the backend on a pseudo-terminal, start-up included.
std::size_t throughBackend(const std::vector<ScreenModel>& screens, std::size_t count) {
    console::PtyTerminal pty(console::ScreenRows, console::ScreenColumns);
    pty.answerCursorQueries(1, 1);
    console::TerminalOptions options = console::ptyOptions(pty);
    options.cursorReplyTimeoutMs = 2000;
    auto backend = console::TerminalBackend::open(options);
    std::size_t total = pty.takeOutput().size();
    for (std::size_t i = 0; i < count; ++i) {
        backend->present(screens[i]);
        total += pty.takeOutput().size();
    }
    return total;
}

struct Scene {
    const char* name;
    std::size_t firstScreen;  // index into the presented screens
    std::size_t endScreen;    // one past the last
    std::size_t targetBytes;  // 0: none but the ratio
};

bool report(const Scene& scene, const Measured& m) {
    std::size_t bytes = 0, bound = 0, repaint = 0;
    for (std::size_t i = scene.firstScreen; i < scene.endScreen; ++i) {
        bytes += m.bytes[i];
        bound += m.bound[i];
        repaint += m.repaint[i];
    }
    const double ratio = bound == 0 ? 1.0 : static_cast<double>(bytes) / static_cast<double>(bound);
    const bool ok = (scene.targetBytes == 0 || bytes <= scene.targetBytes) && ratio <= 1.1;
    const std::string target = scene.targetBytes == 0 ? "-" : std::to_string(scene.targetBytes);
    std::printf("  %-34s %6zu %8zu %6.2f %8zu %7s  %s\n", scene.name, bytes, bound, ratio, repaint, target.c_str(),
                ok ? "ok" : "MISSED");
    return ok;
}

}  // namespace

int main() {
    const console::RenderTerminal terminal =
        console::makeRenderTerminal(console::loadTerminalStrings("xterm-256color", STDOUT_FILENO), false);

    // The quiz: title, menu, one player, the board, a move to the right, a question, the bar down.
    ScenarioBackend quizRun({typing("x"), typing("1"), typing("1"), typingLine("Ann"),
                             pressing(console::ScanCode::Right), typing("\r"), pressing(console::ScanCode::Down)});
    runProgram(quizRun, {"cat1.dat", "cat2.dat", "cat3.dat", "cat4.dat", "cat5.dat"},
               [](console::Console& con) { quiz::runQuiz(con); });
    // Waits for a key: the title, the menu, the player count, the name, then the last four: the
    // board, the moved board, the question and the moved bar.
    const std::vector<std::size_t>& quizWaits = quizRun.waits;
    const std::size_t board = quizWaits.size() - 4;

    ScenarioBackend plannerRun({pressing(console::ScanCode::Right)});
    runProgram(plannerRun, {"splift.pas", "readings"}, [](console::Console& con) { planner::startPlanner(con); });
    const std::vector<std::size_t>& plannerWaits = plannerRun.waits;

    const Measured quiz = renderAll(quizRun.presented, terminal);
    const Measured planner = renderAll(plannerRun.presented, terminal);

    std::printf(
        "screen changes on xterm-256color: bytes sent, the cell-by-cell lower bound, their ratio,\n"
        "a full repaint of the same screens, and the target\n");
    std::printf("  %-34s %6s %8s %6s %8s %7s\n", "", "bytes", "bound", "ratio", "repaint", "target");
    bool ok = true;
    ok &= report({"quiz: title to menu", quizWaits[0], quizWaits[1], 1800}, quiz);
    ok &= report({"quiz: board move", quizWaits[board], quizWaits[board + 1], 150}, quiz);
    ok &= report({"quiz: highlight-bar move", quizWaits[board + 2], quizWaits[board + 3], 96}, quiz);
    ok &= report({"planner: first screen with title", 0, plannerWaits[0], 2500}, planner);
    ok &= report({"planner: next day", plannerWaits[0], plannerWaits[1], 0}, planner);
    std::printf("  planner's first screen through the backend on a pty, start-up included: %zu bytes\n",
                throughBackend(plannerRun.presented, plannerWaits[0]));
    std::printf("  renderer CPU per screen over the quiz's %zu screens: %.0f us\n", quizRun.presented.size(),
                renderMicroseconds(quizRun.presented, terminal));
    std::printf("%s\n", ok ? "targets met" : "TARGETS MISSED");
    return ok ? 0 : 1;
}
