#include "console/terminal/terminal_backend.hpp"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "console/file_descriptor.hpp"
#include "console/file_writing.hpp"
#include "console/key_decoder.hpp"
#include "console/terminal/screen_renderer.hpp"
#include "console/terminal/terminal_signals.hpp"
#include "console/terminal/terminfo.hpp"

namespace console {
namespace {

std::int64_t monotonicNowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

std::string enlargeRequest(int columns, int rows) {
    return "Please make this terminal at least " + std::to_string(ScreenColumns) + " x " + std::to_string(ScreenRows) +
           " (it is " + std::to_string(columns) + " x " + std::to_string(rows) + ")";
}

// The other way on, where there is a display for the window to open on.
std::string windowHint() {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool named = (display != nullptr && *display != '\0') || (wayland != nullptr && *wayland != '\0');
    return named ? "or start with --window" : "";
}

bool isBlankRow(const ScreenModel& screen, int row) {
    for (int column = 1; column <= ScreenColumns; ++column) {
        const Cell& cell = screen.at(row, column);
        const bool blankCharacter = cell.character == ' ' || cell.character == 0 || cell.character == 255;
        if (!blankCharacter || (cell.attribute & 0x70) != 0) return false;
    }
    return true;
}

void chooseUtf8Locale() {
    // The glyphs are sent as UTF-8 whatever the locale says; a UTF-8 character type keeps any
    // wide-character code elsewhere from turning them into blanks.
    std::setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    if (codeset == nullptr || std::strcmp(codeset, "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

}  // namespace

struct TerminalBackend::State {
    RenderTerminal terminal;
    int inputFd = -1;
    int outputFd = -1;
    FileDescriptor ownedFd;  // /dev/tty when we opened it
    termios saved{};
    termios raw{};
    bool modesSet = false;
    bool signalsInstalled = false;
    int wakeReadFd = -1;
    // Keys from elsewhere (a player's device): its descriptor is watched beside the terminal's.
    KeySource* keySource = nullptr;
    bool restored = false;

    KeyDecoder decoder;
    // Bytes read but not yet decoded. The decoder is given a byte only when it has no key, so
    // neither it nor this grows beyond one read: the rest stays in the terminal's own buffer, and
    // the console takes each key into its bounded type-ahead before the next is decoded.
    std::string unread;
    std::size_t unreadAt = 0;
    std::int64_t lastByteMs = 0;

    bool tooSmall = false;
    int startRow = 1;

    ScreenModel target;
    bool presentedOnce = false;
    ShownScreen shown;

    std::string out;
};

namespace {

using State = TerminalBackend::State;

void flush(State& s) {
    if (s.out.empty()) return;
    writeAll(s.outputFd, s.out);
    s.out.clear();
}

// Where the shell prompt should come up: under the last screen, and never above the user's own
// lines that are still on the terminal.
std::string finalCursorSequence(const State& s) {
    const TerminalStrings& strings = s.terminal.strings;
    if (s.tooSmall) return expandCapability(strings.cursorAddress, std::min(1, s.terminal.rows - 1), 0);
    int bottom = s.shown.userRows;
    for (int row = ScreenRows; row > bottom; --row) {
        if (!isBlankRow(s.target, row)) {
            bottom = row;
            break;
        }
    }
    if (bottom < ScreenRows) return expandCapability(strings.cursorAddress, bottom, 0);
    return expandCapability(strings.cursorAddress, ScreenRows - 1, 0) + "\r\n";
}

std::string restoreSequence(const State& s) {
    const TerminalStrings& strings = s.terminal.strings;
    std::string text = strings.resetAttributes + strings.defaultColours;
    // A signal may come between setting and resetting the scroll region.
    if (!strings.scrollRegion.empty()) {
        text += expandCapability(strings.scrollRegion, 0, std::max(1, s.terminal.rows) - 1);
    }
    text += finalCursorSequence(s);
    text += strings.cursorNormal;
    return text;
}

void updateSignalRestore(const State& s) {
    if (s.signalsInstalled) setSignalRestoreText(restoreSequence(s));
}

void render(State& s) {
    if (s.tooSmall) return;
    Rendered rendered = renderScreen(s.shown, s.target, s.terminal);
    s.out += rendered.bytes;
    s.shown = rendered.shown;
    flush(s);
    updateSignalRestore(s);
}

void readTerminalSize(State& s) {
    winsize size{};
    RenderTerminal& t = s.terminal;
    if (ioctl(s.outputFd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        t.rows = size.ws_row;
        t.columns = size.ws_col;
    } else if (t.strings.entryRows > 0 && t.strings.entryColumns > 0) {
        t.rows = t.strings.entryRows;
        t.columns = t.strings.entryColumns;
    }
}

void showEnlargeRequest(State& s) {
    clearWholeTerminal(s.out, s.shown, s.terminal);
    showCursor(s.out, s.shown, s.terminal, false);
    const auto width = static_cast<std::size_t>(s.terminal.columns);
    std::string text = enlargeRequest(s.terminal.columns, s.terminal.rows);
    const std::string hint = windowHint();
    // The hint goes on the same row when it fits, else on the next.
    std::string next;
    if (hint.empty()) {
        text += ".";
    } else if (text.size() + 2 + hint.size() + 1 <= width) {
        text += ", " + hint + ".";
    } else {
        text += ",";
        next = hint + ".";
    }
    if (text.size() > width) text.resize(width);
    if (next.size() > width) next.resize(width);
    s.out += expandCapability(s.terminal.strings.cursorAddress, 0, 0);
    s.out += text;
    if (!next.empty() && s.terminal.rows > 1) {
        s.out += expandCapability(s.terminal.strings.cursorAddress, 1, 0);
        s.out += next;
    }
    s.shown.pencil.row = -1;
    flush(s);
    updateSignalRestore(s);
}

// After a resize (or a return from the background): the request while too small, else the whole
// screen drawn again, since the terminal may have moved or dropped what it showed.
void followTerminalSize(State& s, bool redrawAnyway) {
    const int oldRows = s.terminal.rows;
    const int oldColumns = s.terminal.columns;
    readTerminalSize(s);
    const bool changed = oldRows != s.terminal.rows || oldColumns != s.terminal.columns;
    const bool small = s.terminal.rows < ScreenRows || s.terminal.columns < ScreenColumns;
    if (small) {
        if (changed || !s.tooSmall || redrawAnyway) showEnlargeRequest(s);
        s.tooSmall = true;
        return;
    }
    if (!s.tooSmall && !changed && !redrawAnyway) return;
    s.tooSmall = false;
    clearWholeTerminal(s.out, s.shown, s.terminal);
    s.shown.cursorShown = -1;
    render(s);
}

void serviceSignals(State& s) {
    if (!s.signalsInstalled) return;
    const SignalNotices notices = takeSignalNotices();
    if (!notices.continued && !notices.resized) return;
    followTerminalSize(s, notices.continued);
}

bool holdsUnread(const State& s) { return s.unreadAt < s.unread.size(); }

void holdBytes(State& s, const char* bytes, std::size_t count) {
    // Under the request to enlarge the user cannot see what a key would act on.
    if (s.tooSmall || count == 0) return;
    s.unread.assign(bytes, count);
    s.unreadAt = 0;
    s.lastByteMs = monotonicNowMs();
}

// Decodes held bytes until a key comes out or none are left.
void decodeUnread(State& s) {
    while (!s.decoder.hasKey() && holdsUnread(s)) s.decoder.add(static_cast<unsigned char>(s.unread[s.unreadAt++]));
}

// Waits up to timeoutMs (-1: no limit) for input or a signal's wake-up, reading nothing; true when
// the terminal has input.
bool awaitInput(State& s, int timeoutMs) {
    // Unused places hold -1, which poll skips.
    pollfd fds[3] = {{s.inputFd, POLLIN, 0},
                     {s.wakeReadFd, POLLIN, 0},
                     {s.keySource != nullptr ? s.keySource->wakeFd() : -1, POLLIN, 0}};
    const int ready = ::poll(fds, 3, timeoutMs);
    if (ready < 0) {
        if (errno == EINTR) return false;
        throw std::runtime_error(std::string("cannot wait for the terminal: ") + std::strerror(errno));
    }
    if ((fds[2].revents & POLLIN) != 0) s.keySource->clearWake();
    if ((fds[1].revents & POLLIN) != 0) {
        char drain[64];
        while (::read(s.wakeReadFd, drain, sizeof drain) > 0) {
        }
    }
    if ((fds[0].revents & POLLNVAL) != 0) throw std::runtime_error("the terminal's input is closed");
    return (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

void readInput(State& s) {
    char buffer[1024];
    const ssize_t n = ::read(s.inputFd, buffer, sizeof buffer);
    if (n > 0) {
        holdBytes(s, buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        throw std::runtime_error("the terminal has gone away");
    }
}

// Waits as awaitInput does, and takes what came; bytes still held are read first.
void pumpInput(State& s, int timeoutMs) {
    if (!holdsUnread(s) && awaitInput(s, timeoutMs)) readInput(s);
    decodeUnread(s);
    serviceSignals(s);
}

void settleEscape(State& s) {
    // Held bytes are the rest of what came with the Esc, not a pause after it.
    if (holdsUnread(s)) return;
    if (s.decoder.waitingForMore() && monotonicNowMs() - s.lastByteMs >= KeyDecoder::EscTimeoutMs) {
        s.decoder.timeout();
    }
}

// Finds "ESC [ row ; column R" in the bytes; the rest is typeahead.
bool takeCursorReport(std::string& bytes, int& row, int& column) {
    for (std::size_t start = bytes.find("\x1b["); start != std::string::npos; start = bytes.find("\x1b[", start + 1)) {
        std::size_t i = start + 2;
        int numbers[2] = {0, 0};
        int which = 0;
        bool digits = false;
        for (; i < bytes.size(); ++i) {
            const char c = bytes[i];
            if (c >= '0' && c <= '9') {
                numbers[which] = std::min(numbers[which] * 10 + (c - '0'), 100000);
                digits = true;
            } else if (c == ';' && which == 0 && digits) {
                which = 1;
                digits = false;
            } else {
                break;
            }
        }
        if (i < bytes.size() && bytes[i] == 'R' && which == 1 && digits) {
            row = numbers[0];
            column = numbers[1];
            bytes.erase(start, i + 1 - start);
            return true;
        }
    }
    return false;
}

// Asks the terminal where its cursor is; 0 when it does not answer in time.
int askCursorRow(State& s, int timeoutMs, int& column) {
    const std::string query =
        s.terminal.strings.askCursorPosition.empty() ? "\x1b[6n" : s.terminal.strings.askCursorPosition;
    writeAll(s.outputFd, query);
    // Keys typed ahead come with the answer; a flood of them gives up the question rather than
    // holding more than this.
    constexpr std::size_t MaxReceived = 4096;
    std::string received;
    int row = 0;
    const std::int64_t deadline = monotonicNowMs() + timeoutMs;
    for (std::int64_t now = monotonicNowMs(); now < deadline; now = monotonicNowMs()) {
        pollfd p{s.inputFd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(deadline - now));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char buffer[256];
        const ssize_t n = ::read(s.inputFd, buffer, sizeof buffer);
        if (n <= 0) break;
        received.append(buffer, static_cast<std::size_t>(n));
        if (takeCursorReport(received, row, column) || received.size() > MaxReceived) break;
    }
    holdBytes(s, received.data(), received.size());
    return row;
}

// Works out where the program's first line goes: on the cursor's row when it stands at the start
// of a line, else on the next. The rows above stay as they are.
void findStartRow(State& s, int timeoutMs) {
    int column = 1;
    int row = timeoutMs > 0 ? askCursorRow(s, timeoutMs, column) : 0;
    if (row <= 0) {
        // Nothing is known of what the terminal shows: the first present draws every cell.
        s.startRow = 1;
        s.shown.userRows = 0;
        s.shown.known.reset();
        return;
    }
    row = std::min(row, s.terminal.rows);
    resetPen(s.out, s.shown.pencil, s.terminal);
    if (column > 1) {
        s.out += "\r\n";
        row = std::min(row + 1, s.terminal.rows);
    }
    if (row > ScreenRows) {
        // A taller terminal: scroll the user's lines up until the cursor is on the screen's last row.
        s.out += expandCapability(s.terminal.strings.cursorAddress, s.terminal.rows - 1, 0);
        for (int i = ScreenRows; i < row; ++i)
            s.out += s.terminal.strings.scrollForward.empty() ? "\n" : s.terminal.strings.scrollForward;
        row = ScreenRows;
    }
    s.out += expandCapability(s.terminal.strings.cursorAddress, row - 1, 0);
    s.out += s.terminal.strings.clearToEnd;
    s.shown.pencil.row = row;
    s.shown.pencil.column = 1;
    s.startRow = row;
    s.shown.userRows = row - 1;
    // The terminal shows blanks from the start row on; above it the user's lines, which the model
    // knows as blanks and leaves alone until the program writes there.
    s.shown.known.set();
    flush(s);
}

void openTerminalFds(State& s, const TerminalOptions& options) {
    s.inputFd = options.inputFd;
    s.outputFd = options.outputFd;
    if (s.inputFd < 0 && (isatty(STDIN_FILENO) != 0)) s.inputFd = STDIN_FILENO;
    if (s.outputFd < 0 && (isatty(STDOUT_FILENO) != 0)) s.outputFd = STDOUT_FILENO;
    if (s.inputFd < 0 || s.outputFd < 0) {
        s.ownedFd.reset(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
        if (!s.ownedFd.isOpen()) {
            throw std::runtime_error("no terminal to run on (standard input and output are not one)");
        }
        if (s.inputFd < 0) s.inputFd = s.ownedFd.get();
        if (s.outputFd < 0) s.outputFd = s.ownedFd.get();
    }
}

void setTerminalModes(State& s) {
    if (tcgetattr(s.inputFd, &s.saved) != 0) {
        throw std::runtime_error(std::string("cannot read the terminal's settings: ") + std::strerror(errno));
    }
    s.raw = s.saved;
    // Keys one by one and unechoed; ISIG stays, so Ctrl-C still interrupts.
    s.raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
    // Ctrl-S must not freeze the screen, and Enter should arrive as the CR it is.
    s.raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR);
    s.raw.c_cc[VMIN] = 1;
    s.raw.c_cc[VTIME] = 0;
    if (tcsetattr(s.inputFd, TCSADRAIN, &s.raw) != 0) {
        throw std::runtime_error(std::string("cannot set the terminal's modes: ") + std::strerror(errno));
    }
    s.modesSet = true;
}

void installSignalHandlers(State& s) {
    s.wakeReadFd = installTerminalSignals(s.inputFd, s.outputFd, s.saved, s.raw, restoreSequence(s));
    s.signalsInstalled = true;
}

void removeSignalHandlers(State& s) {
    if (!s.signalsInstalled) return;
    removeTerminalSignals();
    s.wakeReadFd = -1;
    s.signalsInstalled = false;
}

}  // namespace

TerminalBackend::TerminalBackend(std::unique_ptr<State> state) : state_(std::move(state)) {}

TerminalBackend::~TerminalBackend() { restore(); }

std::unique_ptr<TerminalBackend> TerminalBackend::open(const TerminalOptions& options) {
    auto state = std::make_unique<State>();
    openTerminalFds(*state, options);
    chooseUtf8Locale();
    state->terminal.strings = loadTerminalStrings(options.terminalType, state->outputFd);
    setTerminalModes(*state);
    // From here the backend's destructor puts everything back if the rest fails.
    std::unique_ptr<TerminalBackend> backend(new TerminalBackend(std::move(state)));
    State& s = *backend->state_;
    const char* noColour = std::getenv("NO_COLOR");
    s.terminal = makeRenderTerminal(s.terminal.strings, noColour != nullptr && *noColour != '\0');
    if (options.handleSignals) installSignalHandlers(s);
    showCursor(s.out, s.shown, s.terminal, false);
    resetPen(s.out, s.shown.pencil, s.terminal);
    flush(s);
    readTerminalSize(s);
    if (s.terminal.rows < ScreenRows || s.terminal.columns < ScreenColumns) {
        s.tooSmall = true;
        showEnlargeRequest(s);
    } else {
        findStartRow(s, options.cursorReplyTimeoutMs);
    }
    updateSignalRestore(s);
    return backend;
}

void TerminalBackend::restore() {
    State& s = *state_;
    if (s.restored) return;
    s.restored = true;
    removeSignalHandlers(s);
    s.out += restoreSequence(s);
    flush(s);
    if (s.modesSet) tcsetattr(s.inputFd, TCSADRAIN, &s.saved);
    s.ownedFd.reset();
}

void TerminalBackend::present(const ScreenModel& screen) {
    State& s = *state_;
    if (s.restored) return;
    serviceSignals(s);
    const ScreenModel& last = s.target;
    if (s.presentedOnce && screen.version == last.version && screen.cursorVisible == last.cursorVisible &&
        screen.cursorRow == last.cursorRow && screen.cursorColumn == last.cursorColumn) {
        return;
    }
    s.target = screen;
    s.presentedOnce = true;
    render(s);
}

bool TerminalBackend::waitForKey(std::int64_t timeoutMs) {
    State& s = *state_;
    const std::int64_t deadline = timeoutMs < 0 ? -1 : monotonicNowMs() + timeoutMs;
    pumpInput(s, 0);
    for (;;) {
        settleEscape(s);
        if (s.decoder.hasKey() || sourceHasKey()) return true;
        const std::int64_t now = monotonicNowMs();
        std::int64_t wait = -1;
        if (deadline >= 0) {
            if (now >= deadline) return false;
            wait = deadline - now;
        }
        if (s.decoder.waitingForMore()) {
            const std::int64_t escWait = std::max<std::int64_t>(1, s.lastByteMs + KeyDecoder::EscTimeoutMs - now);
            wait = wait < 0 ? escWait : std::min(wait, escWait);
        }
        pumpInput(s, static_cast<int>(std::min<std::int64_t>(wait, 1 << 30)));
    }
}

void TerminalBackend::waitUntilTyped() {
    State& s = *state_;
    serviceSignals(s);
    // Bytes already taken count as typed; the wait reads no more, except to drop what is typed
    // under the request to enlarge, as pumpInput does.
    while (!s.decoder.hasKey() && !s.decoder.waitingForMore() && !holdsUnread(s)) {
        const bool typed = awaitInput(s, -1);
        const bool dropped = typed && s.tooSmall;
        if (dropped) readInput(s);
        serviceSignals(s);
        if (typed && !dropped) return;
    }
}

std::optional<KeyPress> TerminalBackend::takeKey() {
    State& s = *state_;
    if (!s.decoder.hasKey()) pumpInput(s, 0);
    settleEscape(s);
    if (!s.decoder.hasKey()) return takeSourceKey();
    return s.decoder.takeKey();
}

void TerminalBackend::attachKeySource(KeySource* source) {
    Backend::attachKeySource(source);
    state_->keySource = source;
}

bool TerminalBackend::sleepMs(std::int64_t ms) { return waitForKey(std::max<std::int64_t>(0, ms)); }

std::int64_t TerminalBackend::monotonicMs() { return monotonicNowMs(); }

std::chrono::system_clock::time_point TerminalBackend::wallClock() { return std::chrono::system_clock::now(); }

bool TerminalBackend::isMonochrome() { return state_->terminal.monochrome; }

void TerminalBackend::bell() {
    State& s = *state_;
    const std::string& ring = s.terminal.strings.ringBell;
    s.out += ring.empty() ? std::string("\a") : ring;
    flush(s);
}

int TerminalBackend::startRow() { return state_->startRow; }

}  // namespace console
