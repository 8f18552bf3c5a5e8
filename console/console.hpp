#pragma once
// Console: everything a program reaches the machine through. One instance per program run; the
// devices behind it (display and keyboard, sound, printer) are plugged in, so tests run whole
// programs on the headless ones.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/backend.hpp"
#include "console/errors.hpp"
#include "console/key_traps.hpp"
#include "console/music.hpp"
#include "console/printer.hpp"
#include "console/record_files.hpp"
#include "console/screen_model.hpp"
#include "console/sound.hpp"

namespace console {

class Console;

// A key trap's handler stays registered while its binding lives: when the binding goes, the
// handler is removed and the trap switched off, so no handler outlives what it captured.
class TrapBinding {
public:
    TrapBinding() = default;
    TrapBinding(Console& con, int trap, unsigned id) : con_(&con), trap_(trap), id_(id) {}
    TrapBinding(const TrapBinding&) = delete;
    TrapBinding& operator=(const TrapBinding&) = delete;
    TrapBinding(TrapBinding&& other) noexcept { *this = std::move(other); }
    TrapBinding& operator=(TrapBinding&& other) noexcept;
    ~TrapBinding() { release(); }

private:
    void release();
    Console* con_ = nullptr;
    int trap_ = 0;
    unsigned id_ = 0;
};

struct Devices {
    Backend& backend;
    SoundOutput& sound;
    PrinterPort& printer;
};

class Console {
public:
    Console(Devices devices, std::filesystem::path directory, std::string commandTail);

    // Screen
    void setTextMode();
    bool isMonochrome();
    void clear();
    void locate(int row, int column);
    void color(int foreground, int background);
    void print(std::string_view text);
    void printLine(std::string_view text = {});
    void printNumber(long long value);
    // locate, then print.
    void printAt(int row, int column, std::string_view text);
    void tab(int column);
    [[nodiscard]] std::uint8_t charAt(int row, int column) const;
    [[nodiscard]] std::uint8_t attrAt(int row, int column) const;
    [[nodiscard]] const ScreenModel& screen() const { return screen_; }
    // Shows the model on the display now; every wait does this by itself.
    void present();

    // Keyboard. readKey never waits; waitKey blocks (in the kernel) until a key is read, passing a
    // check point on every turn; waitUntilKeyWaiting does the same but leaves the key.
    std::string readKey();
    bool keyWaiting();
    std::string waitKey();
    void waitUntilKeyWaiting();
    // Waits until a key is typed but does not read it, not even into the console: a key that ends
    // the program stays for whatever reads the terminal next. No trap sees it and no check point
    // is passed, so it is for a last wait with the traps held or none defined.
    void waitForUnreadKey();
    void discardKeys(int count);
    // Blocks while `waiting` holds, passing a check point each time a key arrives: the wait of a
    // screen whose key traps do the work.
    void waitWhile(const std::function<bool()>& waiting);

    void defineKey(int trap, std::uint8_t flags, std::uint8_t scanCode);
    [[nodiscard]] TrapBinding onKey(int trap, std::function<void()> handler);
    // The end of a binding: removes the handler it registered, if it is still the trap's.
    void removeKeyHandler(int trap, unsigned bindingId);
    void keyOn(int trap);
    void keyOff(int trap);
    // Runs the handlers of recorded trap events. Called between steps of a program's flow.
    void checkPoint();

    std::string lineInput(std::string_view prompt);
    std::string inputText(std::string_view prompt, bool questionMark);
    std::string inputField(std::string_view prompt);

    // Sound and waits
    void beep();
    void play(std::string_view music);
    // Whole seconds or a key (or a trap event); sleep(0) waits for a key only. The key stays.
    void sleep(int seconds);
    // round(seconds x 18.2065) clock ticks; keys neither end it nor are taken.
    void pause(double seconds);
    // A fixed short pause that paces an animation.
    void delayMs(int ms);

    // Clock
    std::string dateText();
    void setDate(std::string_view text);
    // Ticks of the 18.2 Hz clock since the console started.
    std::int64_t ticks();

    // Printer
    void printerPrint(std::string_view bytes);
    void printerNumber(long long value);
    void printerTab(int column);
    void printerNewLine();
    void printerWidth(int columns);
    // Sends a line left without a line end.
    void printerFlush();
    // The printout is complete: flushed, and a spooler command must have taken it. `printout`
    // names what was printed ("3 quizzes") for the line the program leaves once the screen is
    // given back.
    void printerFinish(std::string_view printout = {});
    [[nodiscard]] const std::string& finishedPrintout() const { return finishedPrintout_; }

    // Record files
    void open(const std::string& name, int fileNumber, int recordLength = 128);
    void field(int fileNumber, const std::vector<int>& widths);
    void get(int fileNumber, long recordNumber);
    void put(int fileNumber, long recordNumber);
    void setField(int fileNumber, int fieldIndex, std::string_view text);
    [[nodiscard]] std::string fieldText(int fileNumber, int fieldIndex) const;
    [[nodiscard]] long long length(int fileNumber) const;
    void close(int fileNumber);
    void closeAll();
    void deleteFile(const std::string& name);
    // See RecordFiles::closeAndDeleteIfEmpty.
    bool closeAndDeleteIfEmpty(int fileNumber);
    [[nodiscard]] const std::filesystem::path& directory() const { return files_.directory(); }

    // Other
    float random();
    void seedFromClock();
    void seedRandom(std::uint32_t seed);
    [[nodiscard]] const std::string& commandTail() const { return commandTail_; }

    // Run-time errors. A step is the unit the error handler can repeat: when fn raises a
    // RuntimeError the handler runs (with every trap held); if it calls resumeAtFailure() the step
    // runs again from its start, otherwise the error ends the program.
    using ErrorHandler = std::function<void()>;
    void onError(ErrorHandler handler) { errorHandler_ = std::move(handler); }
    void step(int location, const std::function<void()>& fn);
    [[nodiscard]] int errorNumber() const { return errorNumber_; }
    [[nodiscard]] int errorLocation() const { return errorLocation_; }
    void resumeAtFailure() { resumeRequested_ = true; }
    // Closes every file and ends the program without clearing the screen; `status` goes to the
    // shell.
    [[noreturn]] void endProgram(int status = ExitStatus::Success);
    // Raises run-time error `number` at the current step.
    [[noreturn]] void raise(int number, const std::string& detail = {});

private:
    void pumpKeys();
    void dropKey();
    bool takePendingKey(KeyPress& key);
    void waitForInput(std::int64_t timeoutMs);
    // Lets ms pass, taking what is typed meanwhile into the type-ahead buffer and the traps.
    void idle(std::int64_t ms);
    std::string editLine(int maxLength, bool leftErases, bool escEmpties);
    void handleError(const RuntimeError& error, int location);

    Devices devices_;
    ScreenModel screen_;
    KeyTrapTable traps_;
    TypeAhead typeAhead_;
    std::optional<std::int64_t> lastDropMs_;
    unsigned lastBindingId_ = 0;
    MusicState music_;
    PrinterLine printer_;
    RecordFiles files_;
    std::mt19937 random_;
    std::string commandTail_;
    std::string finishedPrintout_;
    std::int64_t startMs_ = 0;
    long long dateOffsetDays_ = 0;
    ErrorHandler errorHandler_;
    bool inErrorHandler_ = false;
    bool resumeRequested_ = false;
    int errorNumber_ = 0;
    int errorLocation_ = 0;
};

// Joins argv[1..] as the text typed after a program's name: leading blanks removed, upper-cased.
std::string commandTailFromArgs(int argc, char** argv);

}  // namespace console
