#pragma once
// A year of readings that name real passages, the Bible text beside them, and the reader's
// screens compared whole.
#include <vector>

#include "testing/planner_fixture.hpp"

namespace planner::testing {

// Reading n of the plan the reader tests run with; the rest name no passage.
inline std::string readerPlanReading(int n) {
    switch (n) {
        case 1: return "Genesis 1-3";
        case 2: return "1 Kings 8:38-10:29";
        case 3: return "Jude";
        case 4: return "Genesis 2";
        case 5: return "Psalm 23";
        case 6: return "Genesis 49-Ex. 2";
        default: return plainReading(n);
    }
}

inline void copyBibleText(const fs::path& dir) {
    fs::copy_file(PLANNER_BIBLE_TEXT, dir / "kjv.txt.gz", fs::copy_options::overwrite_existing);
}

inline void writeReaderYear(const fs::path& dir) {
    writeDays(dir, 366);
    writeReadings(dir, 366, readerPlanReading);
    copyBibleText(dir);
}

inline const console::KeyPress EnterKey = console::characterKey(13);
inline const console::KeyPress SpaceKey = console::characterKey(' ');
inline const console::KeyPress DownKey = console::extendedKey(console::ScanCode::Down);
inline const console::KeyPress UpKey = console::extendedKey(console::ScanCode::Up);
inline const console::KeyPress PgDnKey = console::extendedKey(console::ScanCode::PgDn);
inline const console::KeyPress HomeKey = console::extendedKey(console::ScanCode::Home);
inline const console::KeyPress EndKey = console::extendedKey(console::ScanCode::End);

struct ReaderRun {
    console::ScreenModel screen;
    int beeps = 0;
};

// The planner started on 1 March 2026 in `dir`, left waiting after the keys.
inline ReaderRun runWithKeys(const fs::path& dir, const std::vector<console::KeyPress>& keys, bool monochrome = false) {
    console::HeadlessMachine m(dir);
    setToday(m, 2026, 3, 1);
    m.backend.setMonochrome(monochrome);
    for (const console::KeyPress& k : keys) m.backend.press(k);
    EXPECT_EQ(runPlanner(m), Ending::WaitingForKey);
    return ReaderRun{m.console.screen(), m.beeps()};
}

inline std::string screenRow(const console::ScreenModel& screen, int row) {
    return console::cp437ToUtf8(console::rowText(screen, row));
}

inline ::testing::AssertionResult sameCells(const console::ScreenModel& actual, const console::ScreenModel& expected) {
    ExpectedScreen wanted(0);
    wanted.cells = expected.cells;
    return sameScreen(actual, wanted);
}

}  // namespace planner::testing
