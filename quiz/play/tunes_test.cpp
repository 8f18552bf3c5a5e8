// The quiz's tunes as the quiz plays them, on a headless console.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "console/headless/headless.hpp"
#include "console/music.hpp"
#include "quiz/play/tunes.hpp"

namespace {

using console::HeadlessMachine;

// Identifies each tune by comparing the notes that reached the sound device with the parsed notes
// of each table entry. This works from default settings because every tune begins by setting its
// own tempo, style, octave and note length.
TEST(Tunes, RandomTunesReachEveryOneOfTheTen) {
    HeadlessMachine m(std::filesystem::temp_directory_path());
    // A fixed seed keeps the draws the same from run to run, so the count of tunes heard cannot
    // vary by chance.
    m.console.seedRandom(7);
    std::set<std::size_t> heard;
    for (int i = 0; i < 300; ++i) {
        quiz::playRandomTune(m.console);
        ASSERT_EQ(m.sound.plays.size(), static_cast<std::size_t>(i + 1));
        // Starts at an index that no tune has; if nothing matches it stays there and the assertion
        // below fails.
        std::size_t which = quiz::TuneTable.size();
        for (std::size_t t = 0; t < quiz::TuneTable.size(); ++t)
            if (console::parseMusic(quiz::TuneTable[t], {}).notes == m.sound.plays.back()) which = t;
        ASSERT_LT(which, quiz::TuneTable.size()) << "play " << i + 1 << " is none of the tunes";
        heard.insert(which);
    }
    EXPECT_EQ(heard.size(), quiz::TuneTable.size());
}

TEST(Tunes, FallingRunPlaysInTheBackground) {
    HeadlessMachine m(std::filesystem::temp_directory_path());
    quiz::playFallingRun(m.console);
    EXPECT_EQ(m.sound.plays.size(), 5u);
    // Five strings of twelve notes each.
    EXPECT_EQ(m.sound.notes.size(), 60u);
    EXPECT_EQ(m.backend.nowMs(), 0) << "the question screen goes on while the run plays";
}

}  // namespace
