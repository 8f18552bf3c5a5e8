// Bytes on the wire for the screen changes users wait on, beside the fewest any stream of the
// terminal's strings could take (render_bound.cpp) and beside a full repaint; and on changes small
// enough to try every stream on, beside the cheapest of them (cheapest_stream.cpp). The quiz and the
// planner run in-process on the headless devices with their own data; every screen they present
// goes through the terminal renderer as it would on an xterm-256color terminal, and on tmux.
//   screen_bytes_bench
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <vterm.h>

#include "bench/cheapest_stream.hpp"
#include "bench/render_bound.hpp"
#include "console/console.hpp"
#include "console/cp437.hpp"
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
    std::vector<std::size_t> floor;
    std::vector<std::size_t> repaint;
};

Measured renderAll(const std::vector<ScreenModel>& screens, const console::RenderTerminal& terminal) {
    Measured m;
    const bench::FloorTerminal floorTerminal = bench::makeFloorTerminal(terminal);
    console::ShownScreen shown = startedTerminal();
    for (const ScreenModel& screen : screens) {
        m.floor.push_back(bench::floorBytes(floorTerminal, shown, screen));
        m.repaint.push_back(console::renderScreen(unknownTerminal(), screen, terminal).bytes.size());
        console::Rendered rendered = console::renderScreen(shown, screen, terminal);
        m.bytes.push_back(rendered.bytes.size());
        shown = rendered.shown;
    }
    return m;
}

// Every screen of a run drawn on libvterm, which has rep, and compared cell by cell with the model:
// the glyph, the background, the text colour of a glyph and blink. Returns the first difference.
std::string readBackDifference(const std::vector<ScreenModel>& screens, const console::RenderTerminal& terminal) {
    constexpr int CursesOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    VTerm* vt = vterm_new(console::ScreenRows, console::ScreenColumns);
    vterm_set_utf8(vt, 1);
    VTermScreen* vs = vterm_obtain_screen(vt);
    vterm_screen_reset(vs, 1);
    std::string difference;
    console::ShownScreen shown = startedTerminal();
    for (std::size_t i = 0; i < screens.size() && difference.empty(); ++i) {
        console::Rendered rendered = console::renderScreen(shown, screens[i], terminal);
        vterm_input_write(vt, rendered.bytes.data(), rendered.bytes.size());
        shown = rendered.shown;
        // Until the program's first clear the terminal's own colours show on its blanks.
        for (int index = 0; shown.owned && index < console::CellCount && difference.empty(); ++index) {
            const int row = index / console::ScreenColumns;
            const int column = index % console::ScreenColumns;
            VTermScreenCell cell{};
            vterm_screen_get_cell(vs, VTermPos{row, column}, &cell);
            const console::Cell& want = screens[i].cells[static_cast<std::size_t>(index)];
            const char32_t glyph = cell.chars[0] == 0 ? U' ' : cell.chars[0];
            const char32_t wanted = console::cp437ToUnicode(want.character);
            const int foreground = (want.attribute & 8) + CursesOrder[want.attribute & 7];
            const auto index256 = [](const VTermColor& c) { return VTERM_COLOR_IS_INDEXED(&c) ? c.indexed.idx : -1; };
            bool same = glyph == wanted && index256(cell.bg) == CursesOrder[(want.attribute >> 4) & 7] &&
                        bool(cell.attrs.blink) == ((want.attribute & 0x80) != 0);
            if (wanted != U' ') same = same && index256(cell.fg) == foreground;
            // The last cell is never written: it would scroll a terminal that wraps at once.
            if (!same && index != console::CellCount - 1) {
                difference = "screen " + std::to_string(i) + " row " + std::to_string(row + 1) + " column " +
                             std::to_string(column + 1);
            }
        }
    }
    vterm_free(vt);
    return difference;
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

// A screen the renderer sends in fewer bytes than the floor shows a floor that is wrong.
bool report(const Scene& scene, const Measured& m) {
    std::size_t bytes = 0, floor = 0, repaint = 0;
    bool underFloor = false;
    for (std::size_t i = scene.firstScreen; i < scene.endScreen; ++i) {
        bytes += m.bytes[i];
        floor += m.floor[i];
        repaint += m.repaint[i];
        underFloor |= m.bytes[i] < m.floor[i];
    }
    const double ratio = floor == 0 ? 1.0 : static_cast<double>(bytes) / static_cast<double>(floor);
    // The floor lets many segments come from the same segment's end, so on screens drawn in many
    // pieces it stays well under what a stream can reach: the ratio is shown but not held to 1.10.
    const bool ok = (scene.targetBytes == 0 || bytes <= scene.targetBytes) && !underFloor;
    const std::string target = scene.targetBytes == 0 ? "-" : std::to_string(scene.targetBytes);
    const char* verdict = ok ? "ok" : underFloor ? "UNDER THE FLOOR" : "MISSED";
    std::printf("  %-34s %6zu %8zu %6.2f %8zu %7s  %s%s\n", scene.name, floor, bytes, ratio, repaint, target.c_str(),
                verdict, ratio > 1.1 ? ", above 1.10" : "");
    return ok;
}

// The first screen of a run that the renderer sent in fewer bytes than its floor, or -1.
long firstUnderFloor(const Measured& m) {
    for (std::size_t i = 0; i < m.bytes.size(); ++i) {
        if (m.bytes[i] < m.floor[i]) return static_cast<long>(i);
    }
    return -1;
}

std::size_t sceneBytes(const Scene& scene, const Measured& m) {
    std::size_t bytes = 0;
    for (std::size_t i = scene.firstScreen; i < scene.endScreen; ++i) bytes += m.bytes[i];
    return bytes;
}

// Changes small enough to try every stream on, where the cheapest is known exactly: the renderer is
// held within 1.10 of it, and the floor at or below it.
bool smallChanges(const console::RenderTerminal& terminal) {
    constexpr int Changes = 30;
    const bench::FloorTerminal floorTerminal = bench::makeFloorTerminal(terminal);
    std::mt19937 random(20261231);
    std::size_t cheapest = 0, bytes = 0, floor = 0;
    bool floorAbove = false;
    for (int i = 0; i < Changes; ++i) {
        const bench::SmallChange change = bench::randomSmallChange(terminal, random);
        const std::optional<std::size_t> lowest = bench::cheapestStreamBytes(terminal, change);
        if (!lowest) {
            std::printf("  small change %d: NO STREAM FOUND\n", i);
            return false;
        }
        const std::size_t floorBytes = bench::floorBytes(floorTerminal, change.shown, change.next);
        cheapest += *lowest;
        bytes += console::renderScreen(change.shown, change.next, terminal).bytes.size();
        floor += floorBytes;
        floorAbove |= floorBytes > *lowest;
    }
    const double ratio = static_cast<double>(bytes) / static_cast<double>(cheapest);
    const bool ok = ratio <= 1.10 && !floorAbove;
    std::printf(
        "  %d changes of four cells on xterm-256color, every stream tried: cheapest %zu, renderer %zu (%.2f),\n"
        "    floor %zu (%.2f): %s\n",
        Changes, cheapest, bytes, ratio, floor, static_cast<double>(floor) / static_cast<double>(cheapest),
        ok           ? "ok"
        : floorAbove ? "FLOOR ABOVE THE CHEAPEST"
                     : "RENDERER ABOVE 1.10");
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
    const std::vector<std::pair<Scene, const Measured*>> scenes = {
        {{"quiz: the whole title", 0, quizWaits[0], 0}, &quiz},
        {{"quiz: title to menu", quizWaits[0], quizWaits[1], 850}, &quiz},
        {{"quiz: board move", quizWaits[board], quizWaits[board + 1], 125}, &quiz},
        {{"quiz: board to question", quizWaits[board + 1], quizWaits[board + 2], 0}, &quiz},
        {{"quiz: highlight-bar move", quizWaits[board + 2], quizWaits[board + 3], 96}, &quiz},
        {{"planner: first screen with title", 0, plannerWaits[0], 2500}, &planner},
        {{"planner: next day", plannerWaits[0], plannerWaits[1], 0}, &planner},
    };

    std::printf(
        "screen changes on xterm-256color: the floor any stream of its strings could reach, the\n"
        "bytes the renderer sends, their ratio, a full repaint and the target\n");
    std::printf("  %-34s %6s %8s %6s %8s %7s\n", "", "floor", "bytes", "ratio", "repaint", "target");
    bool ok = true;
    for (const auto& [scene, measured] : scenes) ok &= report(scene, *measured);

    // What a terminal shows after every screen, with rep and without it.
    console::RenderTerminal withoutRep = terminal;
    withoutRep.moves.repeats = {};
    for (const auto& [name, run] :
         {std::pair{"quiz", &quizRun.presented}, std::pair{"planner", &plannerRun.presented}}) {
        for (const console::RenderTerminal* drawn :
             {&terminal, static_cast<const console::RenderTerminal*>(&withoutRep)}) {
            const std::string difference = readBackDifference(*run, *drawn);
            std::printf("  read back by libvterm, %s %s: %s\n", name, drawn == &terminal ? "with rep" : "without rep",
                        difference.empty() ? "every screen as the model" : ("differs at " + difference).c_str());
            ok &= difference.empty();
        }
    }

    // tmux has no rep: the renderer draws for it in reading order, as it always has.
    const console::RenderTerminal tmux =
        console::makeRenderTerminal(console::loadTerminalStrings("tmux-256color", STDOUT_FILENO), false);
    const Measured quizOnTmux = renderAll(quizRun.presented, tmux);
    const Measured plannerOnTmux = renderAll(plannerRun.presented, tmux);
    std::printf("the same on tmux-256color, bytes sent:\n");
    for (const auto& [scene, measured] : scenes) {
        std::printf("  %-34s %6zu\n", scene.name, sceneBytes(scene, measured == &quiz ? quizOnTmux : plannerOnTmux));
    }
    // Every screen of both runs, on both terminals, against its floor: one below it shows a floor
    // that is wrong.
    for (const auto& [name, measured] :
         {std::pair{"quiz on xterm-256color", &quiz}, std::pair{"planner on xterm-256color", &planner},
          std::pair{"quiz on tmux-256color", &quizOnTmux}, std::pair{"planner on tmux-256color", &plannerOnTmux}}) {
        const long under = firstUnderFloor(*measured);
        std::printf("  floor of every screen, %s: %s\n", name,
                    under < 0 ? "at or below the bytes sent"
                              : ("above the bytes sent at screen " + std::to_string(under)).c_str());
        ok &= under < 0;
    }
    ok &= smallChanges(terminal);
    std::printf("  planner's first screen through the backend on a pty, start-up included: %zu bytes\n",
                throughBackend(plannerRun.presented, plannerWaits[0]));
    std::printf("  renderer CPU per screen over the quiz's %zu screens: %.0f us\n", quizRun.presented.size(),
                renderMicroseconds(quizRun.presented, terminal));
    std::printf("%s\n", ok ? "targets met" : "TARGETS MISSED");
    return ok ? 0 : 1;
}
