#pragma once
// A real program run in a pseudo-terminal of 80 x 25, its output read back by a terminal
// emulator (libvterm), as a user at a terminal would see it; keys are typed as the bytes a
// terminal sends.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/file_descriptor.hpp"

struct VTerm;
struct VTermScreen;

namespace e2e {

// What the emulator shows: each cell's glyph and its colours as the PC attribute byte
// (blink << 7 | background << 4 | foreground), and the cursor.
struct ScreenCapture {
    std::vector<std::u32string> glyphs;          // 25 rows of 80
    std::vector<std::vector<unsigned>> colours;  // 25 rows of 80
    int cursorRow = 1;
    int cursorColumn = 1;
    bool cursorVisible = true;
    // The rows as UTF-8, joined by line ends.
    std::string text() const;
};

// How to start a program: its command line, the directory it runs in, and its settings.
struct Launch {
    std::vector<std::string> argv;  // argv[0] is the path of the program
    std::filesystem::path directory;
    // "NAME=value", added to a small environment of its own (TERM, the locale, the time zone,
    // PATH and the sanitizers' settings), in place of an entry of the same name.
    std::vector<std::string> environment;
};

class ProgramPty {
public:
    explicit ProgramPty(const Launch& launch);
    ~ProgramPty();
    ProgramPty(const ProgramPty&) = delete;
    ProgramPty& operator=(const ProgramPty&) = delete;

    void type(std::string_view bytes);
    // Reads the program's output until `done` holds or the time runs out; true when it held.
    // Blocks in poll() between reads.
    bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
    // Reads until no output came for `quiet`: the screen has settled.
    void waitForQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds timeout);
    bool shows(std::string_view utf8) const;
    ScreenCapture capture() const;
    // Waits for the program to end; its exit status, or nullopt when it did not end in time
    // (it is killed then) or ended by a signal.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout);

private:
    // One read of whatever output is there within `timeoutMs`; false once the program closed
    // the terminal.
    bool pump(int timeoutMs);
    console::FileDescriptor master_;
    pid_t child_ = -1;
    bool closed_ = false;
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    bool cursorVisible_ = true;
};

}  // namespace e2e
