#pragma once
// Runs the planner in-process on the headless machine over a scratch directory of data files,
// and compares its screens cell by cell.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>

#include "console/cp437.hpp"
#include "console/errors.hpp"
#include "console/headless/headless.hpp"
#include "console/keys.hpp"
#include "console/screen_model.hpp"
#include "planner/planner.hpp"

#include "testing/file_bytes.hpp"
#include "testing/scratch_dir.hpp"

namespace planner::testing {

namespace fs = std::filesystem;

using console::ScratchDir;

using console::fileBytes;

inline void writeBytes(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string padTo(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

// A row or line as read, without the blanks that pad it.
inline std::string trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

struct DayRecordText {
    std::string text;
    std::string heading;
};

inline DayRecordText plainDay(int n) {
    return {"The text of day " + std::to_string(n) + ".", "Heading of day " + std::to_string(n)};
}

inline std::string plainReading(int n) { return "Reading " + std::to_string(n); }

// Records made here rather than by the data tool, so a test can hold what the tool refuses.
inline void writeDays(const fs::path& dir, int count, const std::function<DayRecordText(int)>& day = plainDay) {
    std::string bytes;
    for (int n = 1; n <= count; ++n) {
        const DayRecordText d = day(n);
        bytes += padTo(d.text, 160) + padTo(d.heading, 40);
    }
    writeBytes(dir / "splift.pas", bytes);
}

inline void writeReadings(const fs::path& dir, int count,
                          const std::function<std::string(int)>& reading = plainReading) {
    std::string bytes;
    for (int n = 1; n <= count; ++n) bytes += padTo(reading(n), 20);
    writeBytes(dir / "readings", bytes);
}

inline void writeYear(const fs::path& dir) {
    writeDays(dir, 366);
    writeReadings(dir, 366);
}

// Eight days and readings compiled from testing/planner-fixture by the data tool.
inline void copyFixture(const fs::path& dir) {
    const fs::path fixture = PLANNER_FIXTURE_DIR;
    fs::copy_file(fixture / "splift.pas", dir / "splift.pas", fs::copy_options::overwrite_existing);
    fs::copy_file(fixture / "readings", dir / "readings", fs::copy_options::overwrite_existing);
}

inline std::chrono::system_clock::time_point noonOn(int year, unsigned month, unsigned day) {
    using namespace std::chrono;
    return sys_days{std::chrono::year{year} / std::chrono::month{month} / std::chrono::day{day}} + hours{12};
}

inline void setToday(console::HeadlessMachine& m, int year, unsigned month, unsigned day) {
    m.backend.setWallClock(noonOn(year, month, day));
}

// Ended is a success for the shell (Esc), Failed the status of a stop screen.
enum class Ending { WaitingForKey, Ended, Failed };

// The planner never returns: it ends the program, or here waits for a key the script lacks.
inline Ending runPlanner(console::HeadlessMachine& m) {
    try {
        planner::startPlanner(m.console);
    } catch (const console::ScriptExhausted&) {
        return Ending::WaitingForKey;
    } catch (const console::ProgramExit& exit) {
        if (exit.status == console::ExitStatus::Failure) return Ending::Failed;
        EXPECT_EQ(exit.status, console::ExitStatus::Success);
    }
    return Ending::Ended;
}

inline console::KeyPress key(std::uint8_t scan) { return console::extendedKey(scan); }
inline const console::KeyPress LeftKey = console::extendedKey(console::ScanCode::Left);
inline const console::KeyPress RightKey = console::extendedKey(console::ScanCode::Right);
inline const console::KeyPress InsKey = console::extendedKey(console::ScanCode::Ins);
inline const console::KeyPress PgUpKey = console::extendedKey(console::ScanCode::PgUp);
inline const console::KeyPress EscKey = console::characterKey(27);

inline std::uint8_t attr(int foreground, int background) { return console::makeAttribute(foreground, background); }

// The screen a test expects, painted from the layout rather than from the code that draws it.
struct ExpectedScreen {
    explicit ExpectedScreen(std::uint8_t clearedAttribute) { cells.fill(console::Cell{' ', clearedAttribute}); }
    void put(int row, int column, std::string_view cp437, std::uint8_t attribute) {
        for (std::size_t i = 0; i < cp437.size(); ++i) {
            cells[static_cast<std::size_t>((row - 1) * 80 + column - 1) + i] =
                console::Cell{static_cast<std::uint8_t>(cp437[i]), attribute};
        }
    }
    std::array<console::Cell, 25 * 80> cells{};
};

inline ::testing::AssertionResult sameScreen(const console::ScreenModel& actual, const ExpectedScreen& expected) {
    std::string differences;
    int count = 0;
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            const console::Cell& got = actual.at(row, column);
            const console::Cell& want = expected.cells[static_cast<std::size_t>((row - 1) * 80 + column - 1)];
            if (got == want) continue;
            if (++count <= 8) {
                char line[96];
                std::snprintf(line, sizeof line, "\n  row %d column %d: got %d/0x%02X, want %d/0x%02X", row, column,
                              got.character, got.attribute, want.character, want.attribute);
                differences += line;
            }
        }
    }
    if (count == 0) return ::testing::AssertionSuccess();
    std::string screen;
    for (int row = 1; row <= 25; ++row) screen += "\n|" + console::cp437ToUtf8(console::rowText(actual, row)) + "|";
    return ::testing::AssertionFailure() << count << " cells differ (character/attribute):" << differences << screen;
}

// The number after a label on a row, e.g. "DAY #" on row 7; -1 when the label is not there.
inline int numberAfter(const console::HeadlessMachine& m, int row, std::string_view label) {
    const std::string text = console::rowText(m.console.screen(), row);
    const std::size_t at = text.find(label);
    if (at == std::string::npos) return -1;
    return std::atoi(text.c_str() + at + label.size());
}
inline int shownDayNumber(const console::HeadlessMachine& m) { return numberAfter(m, 7, "DAY #"); }
inline int shownReadingNumber(const console::HeadlessMachine& m) {
    return numberAfter(m, 17, "BIBLE READING:  Reading ");
}

}  // namespace planner::testing
