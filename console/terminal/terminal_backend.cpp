#include "console/terminal/terminal_backend.hpp"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "console/cp437.hpp"
#include "console/key_decoder.hpp"
#include "console/terminal/terminfo.hpp"

namespace console {
namespace {

constexpr int CellCount = ScreenRows * ScreenColumns;
// The programs number colours as the PC does (1 blue, 4 red); curses has them the other way round.
constexpr std::array<int, 8> CursesColour = {0, 4, 2, 6, 1, 5, 3, 7};

// Every signal whose default action ends the program, so none of them leaves the terminal raw.
// SIGPIPE is ignored instead (at the program's entry): a printer that goes away is an error to
// report, not an end.
constexpr std::array<int, 18> FatalSignals = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGSEGV,   SIGBUS,
                                              SIGFPE,  SIGILL,  SIGABRT, SIGTRAP, SIGSYS,    SIGALRM,
                                              SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF};
// Signals a user or a parent sends on purpose; one that was ignored when we started stays ignored.
constexpr std::array<int, 4> RequestSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr std::array<int, 3> NoticeSignals = {SIGWINCH, SIGTSTP, SIGCONT};
constexpr std::size_t RestoreCapacity = 512;

std::int64_t monotonicNowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Only write() and poll(): it runs in signal handlers too.
bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n > 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 100);
        } else {
            return false;
        }
    }
    return true;
}

// What the signal handlers reach: the one record of the terminal's state outside the backend,
// written by the backend and read by handlers without locks.
struct SignalRecord {
    volatile sig_atomic_t active = 0;
    int inputFd = -1;
    int outputFd = -1;
    int wakeFd = -1;
    termios saved{};
    termios raw{};
    // The way back (colours, cursor below the last screen, cursor shown), double-buffered so a
    // handler always sees a complete one.
    char restore[2][RestoreCapacity]{};
    volatile sig_atomic_t restoreLength[2]{};
    volatile sig_atomic_t current = 0;
    volatile sig_atomic_t resized = 0;
    volatile sig_atomic_t continued = 0;
    // The actions before ours, handed the fatal signal after the terminal is restored (so a
    // sanitizer's report or a core dump still happens).
    struct sigaction previous[FatalSignals.size()]{};
};

SignalRecord signalRecord;

void restoreFromHandler() {
    if (!signalRecord.active) return;
    const int which = signalRecord.current;
    writeAll(signalRecord.outputFd, signalRecord.restore[which],
             static_cast<std::size_t>(signalRecord.restoreLength[which]));
    tcsetattr(signalRecord.inputFd, TCSANOW, &signalRecord.saved);
}

void wake() {
    if (signalRecord.wakeFd < 0) return;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalRecord.wakeFd, &byte, 1);
}

void onFatalSignal(int sig) {
    // The signal raised again here is blocked until the handler returns and then goes to the
    // action that was there before ours, so the process ends as it would have without us.
    const int savedErrno = errno;
    restoreFromHandler();
    signalRecord.active = 0;
    for (std::size_t slot = 0; slot < FatalSignals.size(); ++slot) {
        if (FatalSignals[slot] == sig) sigaction(sig, &signalRecord.previous[slot], nullptr);
    }
    raise(sig);
    errno = savedErrno;
}

void onWindowChange(int) {
    const int savedErrno = errno;
    signalRecord.resized = 1;
    wake();
    errno = savedErrno;
}

void onContinue(int) {
    const int savedErrno = errno;
    if (signalRecord.active && tcgetpgrp(signalRecord.inputFd) == getpgrp()) {
        tcsetattr(signalRecord.inputFd, TCSANOW, &signalRecord.raw);
    }
    signalRecord.continued = 1;
    wake();
    errno = savedErrno;
}

void onStop(int sig) {
    // Ctrl-Z: give the shell a sane terminal, stop, and take the terminal back on SIGCONT.
    const int savedErrno = errno;
    restoreFromHandler();
    struct sigaction ours {};
    sigaction(sig, nullptr, &ours);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(sig, &standard, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, sig);
    raise(sig);
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    // Stopped until here; onContinue has run.
    sigaction(sig, &ours, nullptr);
    errno = savedErrno;
}

struct Pen {
    bool known = false;
    int foreground = -1;  // terminal colour number, -1 the terminal's default
    int background = -1;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    bool underline = false;
};

std::string enlargeRequest(int columns, int rows) {
    return "Please make this terminal at least " + std::to_string(ScreenColumns) + " x " +
           std::to_string(ScreenRows) + " (it is " + std::to_string(columns) + " x " + std::to_string(rows) +
           ").";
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
    TerminalStrings term;
    int inputFd = -1;
    int outputFd = -1;
    int ownedFd = -1;  // /dev/tty when we opened it
    termios saved{};
    termios raw{};
    bool modesSet = false;
    bool signalsInstalled = false;
    int wakeReadFd = -1;
    std::array<struct sigaction, FatalSignals.size() + NoticeSignals.size()> previousActions{};
    bool restored = false;

    KeyDecoder decoder;
    std::int64_t lastByteMs = 0;

    bool monochrome = false;
    bool brightAsBold = false;
    std::array<std::string, 16> foregroundStrings;
    std::array<std::string, 8> backgroundStrings;

    int terminalRows = ScreenRows;
    int terminalColumns = ScreenColumns;
    bool tooSmall = false;
    int startRow = 1;
    // Rows at the top that still hold what the terminal showed before we started.
    int userRows = 0;
    // From the program's first clear on, the top-left 80 x 25 is ours.
    bool owned = false;
    std::uint64_t shownScrollCount = 0;

    ScreenModel target;
    bool presentedOnce = false;
    // What the terminal shows, as far as we know it.
    std::array<Cell, CellCount> shown{};
    std::bitset<CellCount> known;
    int cursorRow = -1;  // -1: not known
    int cursorColumn = -1;
    int cursorShown = -1;  // -1 not known, 0 hidden, 1 shown
    Pen pen;
    int penAttribute = -1;

    std::string out;
};

namespace {

using State = TerminalBackend::State;

void flush(State& s) {
    if (s.out.empty()) return;
    writeAll(s.outputFd, s.out.data(), s.out.size());
    s.out.clear();
}

void moveCursor(State& s, int row, int column) {
    s.out += expandCapability(s.term.cursorAddress, row - 1, column - 1);
    s.cursorRow = row;
    s.cursorColumn = column;
}

void resetPen(State& s) {
    s.out += s.term.resetAttributes;
    s.pen = Pen{};
    s.pen.known = true;
    s.penAttribute = -1;
}

Pen penFor(const State& s, std::uint8_t attribute) {
    const int foreground = attribute & 15;
    const int background = (attribute >> 4) & 7;
    Pen pen;
    pen.known = true;
    pen.blink = (attribute & 128) != 0;
    if (s.monochrome) {
        // The monochrome adapter's meanings: bright is bold, a light background is reverse video,
        // foreground 1 on black is underlined.
        pen.bold = (foreground & 8) != 0;
        pen.reverse = background != 0;
        pen.underline = (foreground & 7) == 1 && background == 0;
        return pen;
    }
    if (s.brightAsBold) {
        pen.foreground = CursesColour[foreground & 7];
        pen.bold = (foreground & 8) != 0;
    } else {
        pen.foreground = (foreground & 8) + CursesColour[foreground & 7];
    }
    pen.background = CursesColour[background];
    return pen;
}

void setPen(State& s, std::uint8_t attribute) {
    if (s.penAttribute == attribute) return;
    const Pen wanted = penFor(s, attribute);
    const Pen& now = s.pen;
    // Modes can only be switched off all together.
    if (!now.known || (now.bold && !wanted.bold) || (now.blink && !wanted.blink) ||
        (now.reverse && !wanted.reverse) || (now.underline && !wanted.underline)) {
        resetPen(s);
    }
    if (wanted.bold && !s.pen.bold) s.out += s.term.bold;
    if (wanted.blink && !s.pen.blink) s.out += s.term.blink;
    if (wanted.reverse && !s.pen.reverse) s.out += s.term.reverse;
    if (wanted.underline && !s.pen.underline) s.out += s.term.underline;
    if (wanted.foreground >= 0 && wanted.foreground != s.pen.foreground) {
        s.out += s.foregroundStrings[wanted.foreground];
    }
    if (wanted.background >= 0 && wanted.background != s.pen.background) {
        s.out += s.backgroundStrings[wanted.background];
    }
    s.pen = wanted;
    s.penAttribute = attribute;
}

void showCursor(State& s, bool visible) {
    if (s.cursorShown == (visible ? 1 : 0)) return;
    s.out += visible ? s.term.cursorNormal : s.term.cursorInvisible;
    s.cursorShown = visible ? 1 : 0;
}

// Where the shell prompt should come up: under the last screen, and never above the user's own
// lines that are still on the terminal.
std::string finalCursorSequence(const State& s) {
    if (s.tooSmall) return expandCapability(s.term.cursorAddress, std::min(1, s.terminalRows - 1), 0);
    int bottom = s.userRows;
    for (int row = ScreenRows; row > bottom; --row) {
        if (!isBlankRow(s.target, row)) {
            bottom = row;
            break;
        }
    }
    if (bottom < ScreenRows) return expandCapability(s.term.cursorAddress, bottom, 0);
    return expandCapability(s.term.cursorAddress, ScreenRows - 1, 0) + "\r\n";
}

std::string restoreSequence(const State& s) {
    std::string text = s.term.resetAttributes + s.term.defaultColours;
    // A signal may come between setting and resetting the scroll region.
    if (!s.term.scrollRegion.empty()) {
        text += expandCapability(s.term.scrollRegion, 0, std::max(1, s.terminalRows) - 1);
    }
    text += finalCursorSequence(s);
    text += s.term.cursorNormal;
    return text;
}

void updateSignalRestore(const State& s) {
    if (!s.signalsInstalled) return;
    const std::string text = restoreSequence(s);
    const int next = 1 - signalRecord.current;
    const std::size_t length = std::min(text.size(), RestoreCapacity);
    std::memcpy(signalRecord.restore[next], text.data(), length);
    signalRecord.restoreLength[next] = static_cast<sig_atomic_t>(length);
    signalRecord.current = next;
}

// Sends a scroll of the model's rows 1-24 as a real scroll, so the user's lines above the start
// row go up with the program's.
void scrollWithUserLines(State& s, int count) {
    if (s.term.scrollRegion.empty() || s.term.scrollForward.empty()) {
        s.known.reset();
        return;
    }
    resetPen(s);
    s.out += expandCapability(s.term.scrollRegion, 0, ScrollRows - 1);
    s.out += expandCapability(s.term.cursorAddress, ScrollRows - 1, 0);
    for (int i = 0; i < count; ++i) s.out += s.term.scrollForward;
    s.out += expandCapability(s.term.scrollRegion, 0, s.terminalRows - 1);
    s.cursorRow = -1;
    s.cursorColumn = -1;
    for (int row = 1; row <= ScrollRows; ++row) {
        for (int column = 1; column <= ScreenColumns; ++column) {
            const int to = (row - 1) * ScreenColumns + (column - 1);
            if (row + count <= ScrollRows) {
                const int from = to + count * ScreenColumns;
                s.shown[to] = s.shown[from];
                s.known[to] = s.known[from];
            } else {
                // The terminal fills the new line with blanks in its own colours.
                s.shown[to] = Cell{};
                s.known[to] = true;
            }
        }
    }
    s.userRows = std::max(0, s.userRows - count);
}

void clearWholeTerminal(State& s) {
    resetPen(s);
    s.out += s.term.clearScreen;
    s.known.reset();
    s.cursorRow = -1;
    s.cursorColumn = -1;
    s.userRows = 0;
    s.owned = true;
}

void drawChangedCells(State& s) {
    // Writing the last cell of a terminal that wraps at once would scroll it.
    const bool lastCellScrolls = s.term.autoMargins && !s.term.eatsNewlineGlitch &&
                                 s.terminalColumns == ScreenColumns && s.terminalRows == ScreenRows;
    for (int row = 1; row <= ScreenRows; ++row) {
        for (int column = 1; column <= ScreenColumns; ++column) {
            const int index = (row - 1) * ScreenColumns + (column - 1);
            const Cell& cell = s.target.cells[index];
            if (s.known[index] && s.shown[index] == cell) continue;
            if (lastCellScrolls && row == ScreenRows && column == ScreenColumns) continue;
            if (s.cursorRow == row && s.cursorColumn < column && column - s.cursorColumn <= 3) {
                // A short gap is cheaper to write again than to jump over.
                for (int gap = s.cursorColumn; gap < column; ++gap) {
                    const int gapIndex = index - (column - gap);
                    setPen(s, s.shown[gapIndex].attribute);
                    appendUtf8(s.out, cp437ToUnicode(s.shown[gapIndex].character));
                }
            } else if (s.cursorRow != row || s.cursorColumn != column) {
                moveCursor(s, row, column);
            }
            setPen(s, cell.attribute);
            appendUtf8(s.out, cp437ToUnicode(cell.character));
            s.shown[index] = cell;
            s.known[index] = true;
            s.cursorColumn = column + 1;
            // At the right edge the terminal holds the cursor in a wrap state of its own.
            if (column >= s.terminalColumns) s.cursorRow = -1;
        }
    }
}

void render(State& s) {
    if (s.tooSmall) return;
    const ScreenModel& model = s.target;
    if (!model.cursorVisible) showCursor(s, false);
    if (!s.owned && model.clearCount > 0) {
        clearWholeTerminal(s);
    } else if (!s.owned && model.scrollCount > s.shownScrollCount) {
        const std::uint64_t scrolls = model.scrollCount - s.shownScrollCount;
        scrollWithUserLines(s, static_cast<int>(std::min<std::uint64_t>(scrolls, ScrollRows)));
    }
    s.shownScrollCount = model.scrollCount;
    drawChangedCells(s);
    if (model.cursorVisible) {
        const int row = std::clamp(model.cursorRow, 1, ScreenRows);
        const int column = std::clamp(model.cursorColumn, 1, ScreenColumns);
        if (s.cursorRow != row || s.cursorColumn != column) moveCursor(s, row, column);
        showCursor(s, true);
    }
    flush(s);
    updateSignalRestore(s);
}

void readTerminalSize(State& s) {
    winsize size{};
    if (ioctl(s.outputFd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        s.terminalRows = size.ws_row;
        s.terminalColumns = size.ws_col;
    } else if (s.term.entryRows > 0 && s.term.entryColumns > 0) {
        s.terminalRows = s.term.entryRows;
        s.terminalColumns = s.term.entryColumns;
    }
}

void showEnlargeRequest(State& s) {
    clearWholeTerminal(s);
    showCursor(s, false);
    std::string text = enlargeRequest(s.terminalColumns, s.terminalRows);
    if (static_cast<int>(text.size()) > s.terminalColumns) text.resize(static_cast<std::size_t>(s.terminalColumns));
    s.out += expandCapability(s.term.cursorAddress, 0, 0);
    s.out += text;
    s.cursorRow = -1;
    flush(s);
    updateSignalRestore(s);
}

// After a resize (or a return from the background): the request while too small, else the whole
// screen drawn again, since the terminal may have moved or dropped what it showed.
void followTerminalSize(State& s, bool redrawAnyway) {
    const int oldRows = s.terminalRows;
    const int oldColumns = s.terminalColumns;
    readTerminalSize(s);
    const bool changed = oldRows != s.terminalRows || oldColumns != s.terminalColumns;
    const bool small = s.terminalRows < ScreenRows || s.terminalColumns < ScreenColumns;
    if (small) {
        if (changed || !s.tooSmall || redrawAnyway) showEnlargeRequest(s);
        s.tooSmall = true;
        return;
    }
    if (!s.tooSmall && !changed && !redrawAnyway) return;
    s.tooSmall = false;
    clearWholeTerminal(s);
    s.cursorShown = -1;
    render(s);
}

void serviceSignals(State& s) {
    if (!s.signalsInstalled) return;
    const bool continued = signalRecord.continued != 0;
    const bool resized = signalRecord.resized != 0;
    if (!continued && !resized) return;
    signalRecord.continued = 0;
    signalRecord.resized = 0;
    followTerminalSize(s, continued);
}

void feedBytes(State& s, const char* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) s.decoder.add(static_cast<unsigned char>(bytes[i]));
    if (count > 0) s.lastByteMs = monotonicNowMs();
}

// Waits up to timeoutMs (-1: no limit) for input or a signal's wake-up, and takes what came.
void pumpInput(State& s, int timeoutMs) {
    pollfd fds[2] = {{s.inputFd, POLLIN, 0}, {s.wakeReadFd, POLLIN, 0}};
    const nfds_t count = s.wakeReadFd >= 0 ? 2 : 1;
    const int ready = ::poll(fds, count, timeoutMs);
    if (ready < 0) {
        if (errno == EINTR) {
            serviceSignals(s);
            return;
        }
        throw std::runtime_error(std::string("cannot wait for the terminal: ") + std::strerror(errno));
    }
    if (count == 2 && (fds[1].revents & POLLIN) != 0) {
        char drain[64];
        while (::read(s.wakeReadFd, drain, sizeof drain) > 0) {
        }
    }
    if ((fds[0].revents & POLLNVAL) != 0) throw std::runtime_error("the terminal's input is closed");
    if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        char buffer[1024];
        const ssize_t n = ::read(s.inputFd, buffer, sizeof buffer);
        if (n > 0) {
            feedBytes(s, buffer, static_cast<std::size_t>(n));
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            throw std::runtime_error("the terminal has gone away");
        }
    }
    serviceSignals(s);
}

void settleEscape(State& s) {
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
    const std::string query = s.term.askCursorPosition.empty() ? "\x1b[6n" : s.term.askCursorPosition;
    writeAll(s.outputFd, query.data(), query.size());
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
        if (takeCursorReport(received, row, column)) break;
    }
    feedBytes(s, received.data(), received.size());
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
        s.userRows = 0;
        s.known.reset();
        return;
    }
    row = std::min(row, s.terminalRows);
    resetPen(s);
    if (column > 1) {
        s.out += "\r\n";
        row = std::min(row + 1, s.terminalRows);
    }
    if (row > ScreenRows) {
        // A taller terminal: scroll the user's lines up until the cursor is on the screen's last row.
        s.out += expandCapability(s.term.cursorAddress, s.terminalRows - 1, 0);
        for (int i = ScreenRows; i < row; ++i) s.out += s.term.scrollForward.empty() ? "\n" : s.term.scrollForward;
        row = ScreenRows;
    }
    s.out += expandCapability(s.term.cursorAddress, row - 1, 0);
    s.out += s.term.clearToEnd;
    s.cursorRow = row;
    s.cursorColumn = 1;
    s.startRow = row;
    s.userRows = row - 1;
    // The terminal shows blanks from the start row on; above it the user's lines, which the model
    // knows as blanks and leaves alone until the program writes there.
    s.known.set();
    flush(s);
}

void openTerminalFds(State& s, const TerminalOptions& options) {
    s.inputFd = options.inputFd;
    s.outputFd = options.outputFd;
    if (s.inputFd < 0 && isatty(STDIN_FILENO)) s.inputFd = STDIN_FILENO;
    if (s.outputFd < 0 && isatty(STDOUT_FILENO)) s.outputFd = STDOUT_FILENO;
    if (s.inputFd < 0 || s.outputFd < 0) {
        s.ownedFd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (s.ownedFd < 0) throw std::runtime_error("no terminal to run on (standard input and output are not one)");
        if (s.inputFd < 0) s.inputFd = s.ownedFd;
        if (s.outputFd < 0) s.outputFd = s.ownedFd;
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
    if (signalRecord.active) throw std::runtime_error("another terminal backend already handles the signals");
    int pipeFds[2];
    if (pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0) {
        throw std::runtime_error(std::string("cannot make a wake-up pipe: ") + std::strerror(errno));
    }
    s.wakeReadFd = pipeFds[0];
    signalRecord.wakeFd = pipeFds[1];
    signalRecord.inputFd = s.inputFd;
    signalRecord.outputFd = s.outputFd;
    signalRecord.saved = s.saved;
    signalRecord.raw = s.raw;
    signalRecord.resized = 0;
    signalRecord.continued = 0;
    s.signalsInstalled = true;
    updateSignalRestore(s);
    // The crash handler runs on a stack of its own, so a stack overflow still restores the terminal.
    static std::array<char, 64 * 1024> alternateStack;
    stack_t altStack{};
    altStack.ss_sp = alternateStack.data();
    altStack.ss_size = alternateStack.size();
    sigaltstack(&altStack, nullptr);
    std::size_t slot = 0;
    for (int sig : FatalSignals) {
        struct sigaction action {};
        action.sa_handler = onFatalSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND | SA_ONSTACK;
        sigaction(sig, nullptr, &s.previousActions[slot]);
        signalRecord.previous[slot] = s.previousActions[slot];
        const bool ignored = s.previousActions[slot].sa_handler == SIG_IGN &&
                             std::find(RequestSignals.begin(), RequestSignals.end(), sig) != RequestSignals.end();
        if (!ignored) sigaction(sig, &action, nullptr);
        ++slot;
    }
    for (int sig : NoticeSignals) {
        struct sigaction action {};
        action.sa_handler = sig == SIGWINCH ? onWindowChange : sig == SIGCONT ? onContinue : onStop;
        sigemptyset(&action.sa_mask);
        action.sa_flags = sig == SIGTSTP ? 0 : SA_RESTART;
        sigaction(sig, &action, &s.previousActions[slot]);
        ++slot;
    }
    signalRecord.active = 1;
}

void removeSignalHandlers(State& s) {
    if (!s.signalsInstalled) return;
    signalRecord.active = 0;
    std::size_t slot = 0;
    for (int sig : FatalSignals) sigaction(sig, &s.previousActions[slot++], nullptr);
    for (int sig : NoticeSignals) sigaction(sig, &s.previousActions[slot++], nullptr);
    ::close(s.wakeReadFd);
    ::close(signalRecord.wakeFd);
    signalRecord.wakeFd = -1;
    s.wakeReadFd = -1;
    s.signalsInstalled = false;
}

void prepareColours(State& s) {
    const char* noColor = std::getenv("NO_COLOR");
    s.monochrome = s.term.colours < 8 || (noColor != nullptr && *noColor != '\0');
    s.brightAsBold = s.term.colours < 16;
    if (s.monochrome) return;
    for (int colour = 0; colour < 16; ++colour) {
        if (colour < 8 || !s.brightAsBold) s.foregroundStrings[colour] = expandCapability(s.term.setForeground, colour);
    }
    for (int colour = 0; colour < 8; ++colour) {
        s.backgroundStrings[colour] = expandCapability(s.term.setBackground, colour);
    }
}

}  // namespace

TerminalBackend::TerminalBackend(std::unique_ptr<State> state) : state_(std::move(state)) {}

TerminalBackend::~TerminalBackend() { restore(); }

std::unique_ptr<TerminalBackend> TerminalBackend::open(const TerminalOptions& options) {
    auto state = std::make_unique<State>();
    openTerminalFds(*state, options);
    chooseUtf8Locale();
    try {
        state->term = loadTerminalStrings(options.terminalType, state->outputFd);
        setTerminalModes(*state);
    } catch (...) {
        if (state->ownedFd >= 0) ::close(state->ownedFd);
        throw;
    }
    // From here the backend's destructor puts everything back if the rest fails.
    std::unique_ptr<TerminalBackend> backend(new TerminalBackend(std::move(state)));
    State& s = *backend->state_;
    prepareColours(s);
    if (options.handleSignals) installSignalHandlers(s);
    showCursor(s, false);
    resetPen(s);
    flush(s);
    readTerminalSize(s);
    if (s.terminalRows < ScreenRows || s.terminalColumns < ScreenColumns) {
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
    if (s.ownedFd >= 0) ::close(s.ownedFd);
    s.ownedFd = -1;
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
        if (s.decoder.hasKey()) return true;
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

std::optional<KeyPress> TerminalBackend::takeKey() {
    State& s = *state_;
    pumpInput(s, 0);
    settleEscape(s);
    if (!s.decoder.hasKey()) return std::nullopt;
    return s.decoder.takeKey();
}

void TerminalBackend::sleepMs(std::int64_t ms) {
    State& s = *state_;
    const std::int64_t deadline = monotonicNowMs() + std::max<std::int64_t>(0, ms);
    for (std::int64_t now = monotonicNowMs(); now < deadline; now = monotonicNowMs()) {
        pumpInput(s, static_cast<int>(std::min<std::int64_t>(deadline - now, 1 << 30)));
    }
    settleEscape(s);
}

std::int64_t TerminalBackend::monotonicMs() { return monotonicNowMs(); }

std::chrono::system_clock::time_point TerminalBackend::wallClock() { return std::chrono::system_clock::now(); }

bool TerminalBackend::isMonochrome() { return state_->monochrome; }

void TerminalBackend::bell() {
    State& s = *state_;
    s.out += s.term.ringBell.empty() ? std::string("\a") : s.term.ringBell;
    flush(s);
}

int TerminalBackend::startRow() { return state_->startRow; }

}  // namespace console
