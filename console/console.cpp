/*
 * Joins a program's calls to the screen model, key traps, type-ahead, printer line and record
 * files, and to the devices behind them. Output changes only the model until something presents
 * it. Typed keys are drained from the backend into either a trap or the type-ahead; a trapped key
 * only records an event, and its handler runs later, at a check point. Waits therefore show the
 * screen, block, drain the keys and look again. Errors travel as exceptions, which a step can
 * catch, hand to the program's error handler and answer by running again.
 */
#include "console/console.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>
#include <utility>

#include "console/calendar.hpp"

namespace console {
namespace {

constexpr double TicksPerSecond = 18.2065;

// Rounds to the nearest millisecond: 91 ticks give 4998 ms.
std::int64_t ticksToMs(long long ticks) {
    return static_cast<std::int64_t>(std::llround(static_cast<double>(ticks) * 1000.0 / TicksPerSecond));
}

}  // namespace

Console::Console(Devices devices, std::filesystem::path directory, std::string commandTail)
    : devices_(devices), printer_(devices.printer), files_(std::move(directory)), commandTail_(std::move(commandTail)) {
    startMs_ = devices_.backend.monotonicMs();
    // A backend may report a row outside the model; the cursor then starts on row 1.
    const int row = devices_.backend.startRow();
    screen_.cursorRow = row >= 1 && row <= ScreenRows ? row : 1;
}

// Screen

void Console::setTextMode() { clear(); }

bool Console::isMonochrome() { return devices_.backend.isMonochrome(); }

void Console::clear() { clearScreen(screen_); }

void Console::locate(int row, int column) {
    if (row < 1 || row > ScreenRows || column < 1 || column > ScreenColumns) {
        raise(ErrorNumber::IllegalFunctionCall, "locate out of the screen");
    }
    locateCursor(screen_, row, column);
}

void Console::color(int foreground, int background) {
    if (foreground < 0 || foreground > 31 || background < 0 || background > 15) {
        raise(ErrorNumber::IllegalFunctionCall, "no such colour");
    }
    // Backgrounds 8 to 15 are accepted but keep only their low three bits: 12 is drawn as 4.
    setColours(screen_, foreground, background & 7);
}

void Console::print(std::string_view text) { printText(screen_, text); }

void Console::printLine(std::string_view text) {
    printText(screen_, text);
    newLine(screen_);
}

void Console::printNumber(long long value) { printText(screen_, printedNumber(value)); }

void Console::printAt(int row, int column, std::string_view text) {
    locate(row, column);
    print(text);
}

void Console::tab(int column) { tabTo(screen_, column); }

namespace {

// Throws by itself because the const readers below cannot call raise, which is not const.
void checkCell(int row, int column) {
    if (row < 1 || row > ScreenRows || column < 1 || column > ScreenColumns) {
        throw RuntimeError(ErrorNumber::IllegalFunctionCall, "no such cell");
    }
}

}  // namespace

std::uint8_t Console::charAt(int row, int column) const {
    checkCell(row, column);
    return screen_.at(row, column).character;
}

std::uint8_t Console::attrAt(int row, int column) const {
    checkCell(row, column);
    return screen_.at(row, column).attribute;
}

void Console::present() { devices_.backend.present(screen_); }

// Keyboard

void Console::pumpKeys() {
    // Empties the backend's queue completely; a key left there would make the next blocking wait
    // return at once. A key caught by a trap never reaches the type-ahead.
    while (auto key = devices_.backend.takeKey()) {
        // Traps see the key as typed, flags and all; a program reads the key the PC would give.
        if (catchKey(traps_, *key)) continue;
        if (auto read = keyAsRead(*key)) {
            if (!typeAhead_.push(std::move(*read))) dropKey();
        }
    }
}

// The PC beeped for every key lost to a full buffer; a paste would ring a thousand times. Here a
// burst of lost keys beeps once: again only after a second in which no key was lost.
void Console::dropKey() {
    constexpr std::int64_t QuietMs = 1000;
    const std::int64_t now = devices_.backend.monotonicMs();
    // The quiet second runs from the last lost key, not the last beep: losses at 0, 600 and 1200
    // ms beep once, and one at 2300 ms beeps again.
    if (!lastDropMs_ || now - *lastDropMs_ >= QuietMs) beep();
    lastDropMs_ = now;
}

// Leaves `key` untouched when it returns false.
bool Console::takePendingKey(KeyPress& key) {
    pumpKeys();
    auto taken = typeAhead_.take();
    if (!taken) return false;
    key = std::move(*taken);
    return true;
}

// Presents first, so the user sees everything printed so far before the program blocks. A return
// does not promise a readable key: a trap may have caught it, so callers loop.
void Console::waitForInput(std::int64_t timeoutMs) {
    present();
    devices_.backend.waitForKey(timeoutMs);
    pumpKeys();
}

// An empty string means that no key was waiting.
std::string Console::readKey() {
    KeyPress key;
    if (!takePendingKey(key)) return {};
    return key.code;
}

bool Console::keyWaiting() {
    pumpKeys();
    return !typeAhead_.empty();
}

std::string Console::waitKey() {
    for (;;) {
        // Comes before the key is taken, so handlers of trapped keys run first. A trapped key also
        // ends the wait below, and the next turn dispatches it here.
        checkPoint();
        KeyPress key;
        if (takePendingKey(key)) return key.code;
        waitForInput(-1);
    }
}

void Console::waitUntilKeyWaiting() {
    for (;;) {
        checkPoint();
        if (keyWaiting()) return;
        waitForInput(-1);
    }
}

void Console::waitForUnreadKey() {
    // A key already in the type-ahead counts as typed. The backend is deliberately not drained
    // here, since that would take the key.
    if (!typeAhead_.empty()) return;
    present();
    devices_.backend.waitUntilTyped();
}

// Never waits: with fewer than `count` keys typed, the remaining reads find nothing.
void Console::discardKeys(int count) {
    for (int i = 0; i < count; ++i) readKey();
}

void Console::waitWhile(const std::function<bool()>& waiting) {
    for (;;) {
        checkPoint();
        // Asked after the check point, so a handler that ends the condition ends the wait without
        // another key.
        if (!waiting()) return;
        waitForInput(-1);
    }
}

void Console::defineKey(int trap, std::uint8_t flags, std::uint8_t scanCode) {
    if (trap < TrapNumber::FirstUserKey || trap > TrapCount)
        raise(ErrorNumber::IllegalFunctionCall, "not a user key trap");
    traps_.traps[trap].flags = flags;
    traps_.traps[trap].scanCode = scanCode;
}

// Registers the handler without switching the trap on; that is keyOn's work. The binding keeps a
// pointer to this console, so the console must outlive it.
TrapBinding Console::onKey(int trap, std::function<void()> handler) {
    if (trap < 1 || trap > TrapCount) raise(ErrorNumber::IllegalFunctionCall, "no such key trap");
    traps_.traps[trap].handler = std::move(handler);
    // A fresh id marks the newest registration. If binding 1 is followed by binding 2 on the same
    // trap, the end of binding 1 no longer matches and leaves the newer handler in place.
    traps_.traps[trap].bindingId = ++lastBindingId_;
    return TrapBinding(*this, trap, lastBindingId_);
}

void Console::removeKeyHandler(int trap, unsigned bindingId) {
    KeyTrap& t = traps_.traps[trap];
    if (t.bindingId != bindingId) return;
    switchTrap(traps_, trap, TrapState::Off);
    t.handler = nullptr;
    t.bindingId = 0;
}

TrapBinding& TrapBinding::operator=(TrapBinding&& other) noexcept {
    if (this != &other) {
        // Gives up this binding's own handler before taking over the other's. The move constructor
        // arrives here with con_ still null, so nothing is removed then.
        release();
        // The source is left null, so its destructor does not remove the handler that has just
        // moved.
        con_ = std::exchange(other.con_, nullptr);
        trap_ = other.trap_;
        id_ = other.id_;
    }
    return *this;
}

void TrapBinding::release() {
    if (con_ != nullptr) con_->removeKeyHandler(trap_, id_);
    con_ = nullptr;
}

void Console::keyOn(int trap) { switchTrap(traps_, trap, TrapState::On); }

void Console::keyOff(int trap) { switchTrap(traps_, trap, TrapState::Off); }

void Console::checkPoint() {
    pumpKeys();
    // Looked up afresh after each handler, because a handler may switch traps or record new
    // events; 0 ends the loop.
    while (const int trap = nextDispatchableTrap(traps_)) {
        KeyTrap& t = traps_.traps[trap];
        // Cleared before the handler runs, so an event recorded meanwhile is not wiped out
        // afterwards.
        t.eventPending = false;
        // The handler's own trap is held while it runs, so its key waits for the handler to end;
        // it is switched on again however the handler leaves.
        t.state = TrapState::Held;
        // NOLINTNEXTLINE(cppcoreguidelines-special-member-functions): a guard of this scope alone
        struct SwitchBackOn {
            KeyTrapTable& traps;
            int trap;
            ~SwitchBackOn() {
                // If the handler left its trap in a state other than Held, that state stands.
                // While savedStates is set, the trap is not switched on here either.
                if (traps.traps[trap].state == TrapState::Held && !traps.savedStates)
                    traps.traps[trap].state = TrapState::On;
            }
        } switchBackOn{traps_, trap};
        // A copy, because the handler may replace or remove its own registration, which would
        // destroy the function while it runs.
        const auto handler = t.handler;
        if (handler) handler();
    }
}

// Sound and waits
void Console::beep() {
    if (!devices_.sound.beep()) devices_.backend.bell();
}

void Console::play(std::string_view music) {
    const ParsedMusic parsed = parseMusic(music, music_);
    // Carried into the next call, so settings made in one string still hold in the following one.
    music_ = parsed.stateAfter;
    devices_.sound.queue(parsed.notes);
    if (!music_.background) {
        present();
        // Asked again after each short sleep: a device clock that runs fast empties its queue early.
        for (double waitMs = devices_.sound.pendingMs(); waitMs > 0; waitMs = devices_.sound.pendingMs()) {
            // Rounded up, so a remainder of 0.4 ms sleeps 1 ms instead of spinning on 0.
            idle(std::min<std::int64_t>(250, static_cast<std::int64_t>(std::ceil(waitMs))));
        }
    }
}

void Console::sleep(int seconds) {
    const bool untilKey = seconds <= 0;
    // Comes to about 18.2 ticks a second in whole numbers: 5 seconds give 90 + 1 = 91 ticks, 3
    // seconds give 54 + 1 = 55.
    const long long ticks = 18LL * seconds + std::llround(seconds / 5.0);
    const std::int64_t deadline = devices_.backend.monotonicMs() + ticksToMs(ticks);
    for (;;) {
        pumpKeys();
        // Only looks at the type-ahead, so the key stays for the next read. A trap event ends the
        // sleep too, and the check point after the loop runs its handler.
        if (!typeAhead_.empty() || nextDispatchableTrap(traps_) != 0) break;
        std::int64_t remaining = -1;
        if (!untilKey) {
            remaining = deadline - devices_.backend.monotonicMs();
            if (remaining <= 0) break;
        }
        waitForInput(remaining);
    }
    checkPoint();
}

void Console::pause(double seconds) {
    // Rounded to whole ticks before conversion: 0.5 seconds is 9 ticks, or 494 ms.
    const long long ticks = std::llround(seconds * TicksPerSecond);
    present();
    idle(ticksToMs(ticks));
}

void Console::delayMs(int ms) {
    present();
    idle(ms);
}

void Console::idle(std::int64_t ms) {
    // The deadline is fixed once, because sleepMs may return early for a key; each turn sleeps
    // only what is left.
    const std::int64_t deadline = devices_.backend.monotonicMs() + ms;
    for (;;) {
        // Draining before each sleep matters: with a key still queued, sleepMs would return at
        // once and the loop would spin. Trap events are recorded here, but their handlers wait for
        // the next check point.
        pumpKeys();
        const std::int64_t remaining = deadline - devices_.backend.monotonicMs();
        if (remaining <= 0) return;
        devices_.backend.sleepMs(remaining);
    }
}

// Clock

namespace {

CivilDate localDate(std::chrono::system_clock::time_point now) {
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    // tm counts years from 1900 and months from 0.
    return CivilDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace

std::string Console::dateText() {
    const CivilDate today = localDate(devices_.backend.wallClock());
    return formatDateText(civilFromDays(daysFromCivil(today) + dateOffsetDays_));
}

void Console::setDate(std::string_view text) {
    // Programs may not change the machine's clock here; the date set lives in this process.
    const CivilDate wanted = parseDateToSet(text);
    const CivilDate today = localDate(devices_.backend.wallClock());
    // Kept as a distance from the real date, so the date set moves on at midnight: setting
    // 03-01-2024 on 10 March stores -9, and the next day reads 03-02-2024.
    dateOffsetDays_ = daysFromCivil(wanted) - daysFromCivil(today);
}

// Part ticks are cut off: 10000 ms is 182 ticks.
std::int64_t Console::ticks() {
    const std::int64_t elapsed = devices_.backend.monotonicMs() - startMs_;
    return static_cast<std::int64_t>(static_cast<double>(elapsed) * TicksPerSecond / 1000.0);
}

// Printer

void Console::printerPrint(std::string_view bytes) { printer_.print(bytes); }
void Console::printerNumber(long long value) { printer_.printNumber(value); }
void Console::printerTab(int column) { printer_.tab(column); }
void Console::printerNewLine() { printer_.newLine(); }
void Console::printerWidth(int columns) { printer_.setWidth(columns); }
void Console::printerFlush() { printer_.flush(); }
void Console::printerFinish(std::string_view printout) {
    // Comes first, so if it throws, the printout is not recorded as finished.
    printer_.finish();
    finishedPrintout_ = printout;
}

// Record files

void Console::open(const std::string& name, int fileNumber, int recordLength) {
    files_.open(name, fileNumber, recordLength);
}
void Console::field(int fileNumber, const std::vector<int>& widths) { files_.field(fileNumber, widths); }
void Console::get(int fileNumber, long recordNumber) { files_.get(fileNumber, recordNumber); }
void Console::put(int fileNumber, long recordNumber) { files_.put(fileNumber, recordNumber); }
void Console::setField(int fileNumber, int fieldIndex, std::string_view text) {
    files_.setField(fileNumber, fieldIndex, text);
}
std::string Console::fieldText(int fileNumber, int fieldIndex) const {
    return files_.fieldText(fileNumber, fieldIndex);
}
long long Console::length(int fileNumber) const { return files_.length(fileNumber); }
void Console::close(int fileNumber) { files_.close(fileNumber); }
void Console::closeAll() { files_.closeAll(); }
void Console::deleteFile(const std::string& name) { files_.deleteFile(name); }
bool Console::closeAndDeleteIfEmpty(int fileNumber) { return files_.closeAndDeleteIfEmpty(fileNumber); }

// Other

float Console::random() {
    // 24 random bits: every value is exact in single precision and below 1.
    return static_cast<float>(random_() >> 8) * (1.0f / 16777216.0f);
}

void Console::seedFromClock() {
    const auto now = devices_.backend.wallClock().time_since_epoch();
    // The cast keeps the low, fastest-changing 32 bits of the microsecond count.
    seedRandom(static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
}

void Console::seedRandom(std::uint32_t seed) { random_.seed(seed); }

// Run-time errors

void Console::step(int location, const std::function<void()>& fn) {
    // Each retry runs fn from its start. What fn did before failing is not undone, apart from the
    // unfinished printer line, so a step must bear being repeated.
    for (;;) {
        try {
            fn();
            return;
        } catch (const RuntimeError& error) {
            // With no handler set, or for an error raised while the handler itself runs, the error
            // passes on to the caller; the handler is never entered twice.
            if (!errorHandler_ || inErrorHandler_) throw;
            // A line half built when the step failed is built again whole by the retry.
            printer_.discard();
            handleError(error, location);
            // An error the handler did not resume from ends the program as a failure.
            if (!resumeRequested_) endProgram(ExitStatus::Failure);
        }
    }
}

void Console::handleError(const RuntimeError& error, int location) {
    errorNumber_ = error.number();
    errorLocation_ = location;
    // Cleared before each run, so a resume asked for during an earlier error does not count for
    // this one.
    resumeRequested_ = false;
    holdAllTraps(traps_);
    inErrorHandler_ = true;
    // NOLINTNEXTLINE(cppcoreguidelines-special-member-functions): a guard of this scope alone
    struct Release {
        Console& con;
        // Runs even when the handler leaves by an exception, such as the one endProgram throws, so
        // the traps do not stay held.
        ~Release() {
            con.inErrorHandler_ = false;
            releaseAllTraps(con.traps_);
        }
    } release{*this};
    errorHandler_();
}

// Files are closed and the last output shown before the throw. Code that catches everything on the
// way up would keep the program from ending.
void Console::endProgram(int status) {
    closeAll();
    present();
    throw ProgramExit{status};
}

void Console::raise(int number, const std::string& detail) { throw RuntimeError(number, detail); }

// The arguments "", "abc" and "Def" join as " abc Def" and come out as "ABC DEF"; without
// arguments the result is empty.
std::string commandTailFromArgs(int argc, char** argv) {
    std::string tail;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) tail += ' ';
        tail += argv[i];
    }
    std::size_t start = 0;
    while (start < tail.size() && tail[start] == ' ') ++start;
    tail.erase(0, start);
    // The unsigned char cast is required: toupper is undefined for the negative values a plain
    // char can hold.
    for (char& c : tail) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return tail;
}

}  // namespace console
