/*
 * Starts a program in a pseudo-terminal and plays the terminal for it. The constructor forks the
 * child and attaches a libvterm emulator to the master side. All output then comes in through
 * pump(), which feeds it to the emulator, so the screen moves on only while one of the waiting
 * calls runs. capture() and shows() look at the emulator's present state and read nothing
 * themselves. Once the program has closed the terminal, closed_ stays set and the waits stop
 * reading.
 */
#include "testing/program_pty.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "console/cp437.hpp"
#include "console/file_writing.hpp"

namespace e2e {
namespace {

constexpr int Rows = 25;
constexpr int Columns = 80;
// curses numbers colours the other way round from the PC (1 red, 4 blue); the map is its own
// inverse.
constexpr unsigned PcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

using Clock = std::chrono::steady_clock;

// Turns the error number that console::writeAll returns into an exception, so callers need not
// check a result.
void writeAll(const console::FileDescriptor& fd, std::string_view bytes) {
    if (const int err = console::writeAll(fd.get(), bytes); err != 0) {
        throw std::runtime_error(std::string("writing to the program failed: ") + std::strerror(err));
    }
}

// Never negative, since poll() takes a negative timeout as waiting without end. Less than a whole
// millisecond counts as 0.
int remainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// The colour as a PC colour number, from an indexed colour; the default colours are the PC's
// grey on black.
unsigned pcColour(const VTermColor& colour, bool foreground) {
    // Any colour that is not indexed, a direct RGB one included, comes out as 7 or 0 here.
    if (!VTERM_COLOR_IS_INDEXED(&colour)) return foreground ? 7 : 0;
    const unsigned index = colour.indexed.idx;
    // Bit 3 marks the bright half and is kept, while the low three bits go through the map: index
    // 9, bright red, gives 8 | 4 = 12. Bits above the low four are dropped.
    return (index & 8) | PcColour[index & 7];
}

}  // namespace

std::string ScreenCapture::text() const {
    std::string out;
    for (const std::u32string& row : glyphs) {
        for (char32_t c : row) console::appendUtf8(out, c);
        out += '\n';
    }
    return out;
}

ProgramPty::ProgramPty(const Launch& launch) {
    std::vector<std::string> environment = {"TERM=xterm-256color", "LANG=C.UTF-8", "LC_ALL=C.UTF-8", "TZ=UTC"};
    if (const char* path = std::getenv("PATH")) environment.push_back(std::string("PATH=") + path);
    // The sanitizers' settings of the test run go on to the programs.
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        if (const char* value = std::getenv(name)) environment.push_back(std::string(name) + "=" + value);
    }
    // The launch's own settings come in place of inherited ones of the same name.
    for (const std::string& entry : launch.environment) {
        // The name keeps its '=' so that "PATH=" does not also remove a variable whose name merely
        // begins with PATH.
        const std::string name = entry.substr(0, entry.find('=') + 1);
        std::erase_if(environment, [&](const std::string& e) { return e.compare(0, name.size(), name) == 0; });
        environment.push_back(entry);
    }
    // The pointers lead into the strings of `environment`, which must not change from here to
    // execve(). The lists are built before the fork, so the child has no memory to allocate, and
    // each ends in the null pointer that execve() expects.
    std::vector<char*> envp;
    envp.reserve(environment.size() + 1);
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = launch.argv;
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    winsize size{};
    size.ws_row = Rows;
    size.ws_col = Columns;
    int master = -1;
    // The child gets the slave side as its controlling terminal and as standard input, output and
    // error, already at the size given here.
    child_ = forkpty(&master, nullptr, nullptr, &size);
    if (child_ < 0) throw std::runtime_error(std::string("forkpty failed: ") + std::strerror(errno));
    if (child_ == 0) {
        // _exit() skips the exit handlers and stdio buffers copied from the test process.
        // waitForExit() then reports 126 for a directory that could not be entered and 127 for a
        // program that could not be started.
        if (::chdir(launch.directory.c_str()) != 0) _exit(126);
        ::execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    master_.reset(master);
    ::fcntl(master_.get(), F_SETFD, FD_CLOEXEC);

    vt_ = vterm_new(Rows, Columns);
    vterm_set_utf8(vt_, 1);
    // What the emulator answers (the cursor position asked at start-up) goes back to the program.
    vterm_output_set_callback(
        vt_,
        [](const char* bytes, std::size_t length, void* user) {
            writeAll(static_cast<ProgramPty*>(user)->master_, std::string_view(bytes, length));
        },
        this);
    screen_ = vterm_obtain_screen(vt_);
    // Static because libvterm keeps the pointer rather than a copy. One table serves every
    // ProgramPty, as the user pointer tells which object is meant.
    static VTermScreenCallbacks callbacks = [] {
        VTermScreenCallbacks c{};
        c.settermprop = [](VTermProp prop, VTermValue* value, void* user) {
            if (prop == VTERM_PROP_CURSORVISIBLE)
                static_cast<ProgramPty*>(user)->cursorVisible_ = (value->boolean != 0);
            return 1;
        };
        return c;
    }();
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    // The hard reset comes after the callbacks are set and before any input is fed in.
    vterm_screen_reset(screen_, 1);
}

ProgramPty::~ProgramPty() {
    // waitForExit() sets child_ to -1 once it has reaped the program, so a process number that may
    // since belong to another process is not killed here. The wait after the kill leaves no
    // zombie.
    if (child_ > 0) {
        ::kill(child_, SIGKILL);
        ::waitpid(child_, nullptr, 0);
    }
    vterm_free(vt_);
}

void ProgramPty::type(std::string_view bytes) { writeAll(master_, bytes); }

// True means only that the terminal is still open, not that something was read: a timeout or an
// interrupted call gives true as well.
bool ProgramPty::pump(int timeoutMs) {
    if (closed_) return false;
    pollfd p{master_.get(), POLLIN, 0};
    const int ready = ::poll(&p, 1, timeoutMs);
    if (ready <= 0) return true;
    char buffer[8192];
    const ssize_t n = ::read(master_.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) return true;
    // EIO: the program and everything it started have closed the terminal.
    if (n <= 0) {
        closed_ = true;
        return false;
    }
    // This may run the callbacks before it returns, so cursorVisible_ changes and answers to the
    // program are written from inside this call.
    vterm_input_write(vt_, buffer, static_cast<std::size_t>(n));
    return true;
}

bool ProgramPty::waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // Asked before the first read, so a condition that already holds costs no waiting.
        if (done()) return true;
        const int left = remainingMs(deadline);
        if (left == 0 || !pump(left)) return done();
    }
}

void ProgramPty::waitForQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (remainingMs(deadline) > 0 && !closed_) {
        pollfd p{master_.get(), POLLIN, 0};
        // Each arrival starts the quiet period afresh. The deadline is looked at only between
        // polls, so the call can outlast `timeout` by up to one quiet period.
        if (::poll(&p, 1, static_cast<int>(quiet.count())) == 0) return;
        pump(0);
    }
}

// The rows are joined by line ends, so a text that wraps from one row to the next is not found.
bool ProgramPty::shows(std::string_view utf8) const { return capture().text().find(utf8) != std::string::npos; }

ScreenCapture ProgramPty::capture() const {
    ScreenCapture capture;
    for (int row = 0; row < Rows; ++row) {
        std::u32string glyphs;
        std::vector<unsigned> colours;
        for (int column = 0; column < Columns; ++column) {
            VTermScreenCell cell{};
            vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
            // An untouched cell has no character and counts as a blank, which keeps string
            // positions equal to columns. Only the first code point of a cell is kept.
            glyphs += cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
            unsigned foreground = pcColour(cell.fg, true);
            unsigned background = pcColour(cell.bg, false);
            // A terminal may show a colour reversed, or a bright one as bold.
            if (cell.attrs.reverse) std::swap(foreground, background);
            // Comes after the swap, so that bold brightens the colour actually shown in front.
            // Bold on indexed colours 3 over 4 becomes 6 | 8 = 14 over 1, stored as 0x1E, or 0x9E
            // when blinking.
            if (cell.attrs.bold) foreground |= 8;
            colours.push_back((cell.attrs.blink ? 0x80u : 0u) | (background & 7u) << 4 | foreground);
        }
        capture.glyphs.push_back(std::move(glyphs));
        capture.colours.push_back(std::move(colours));
    }
    VTermPos cursor{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &cursor);
    // libvterm counts rows and columns from 0, the capture from 1.
    capture.cursorRow = cursor.row + 1;
    capture.cursorColumn = cursor.col + 1;
    capture.cursorVisible = cursorVisible_;
    return capture;
}

std::optional<int> ProgramPty::waitForExit(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!closed_ && remainingMs(deadline) > 0) pump(remainingMs(deadline));
    // The terminal is closed; the program itself may take a moment more to be reaped.
    for (;;) {
        int status = 0;
        // With the terminal closed this blocks until the program ends. If the time ran out first,
        // WNOHANG only looks, and a program still running gives 0 and so nullopt.
        const pid_t done = ::waitpid(child_, &status, closed_ ? 0 : WNOHANG);
        if (done == child_) {
            child_ = -1;
            if (WIFEXITED(status)) return WEXITSTATUS(status);
            return std::nullopt;
        }
        if (done < 0 || !closed_) return std::nullopt;
    }
}

}  // namespace e2e
