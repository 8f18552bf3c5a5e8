#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "console/sound.hpp"
#include "console/sound/synth.hpp"

namespace console {
namespace {

TEST(Synth, TonesFadeInAndOutAndSilenceIsZero) {
    // 100 ms of A, 20 ms of silence, a 30 ms rest, 10 ms of A.
    std::vector<std::int16_t> s = renderNotes({{440, 100, 20}, {0, 30, 0}, {440, 10, 0}});
    ASSERT_EQ(s.size(), 7056u);  // 160 ms at 44100 Hz
    auto level = [&](std::size_t i) { return std::abs(int{s[i]}); };
    // No jump at either end of a tone: that is what clicks.
    EXPECT_LT(level(0), ToneAmplitude / 20);
    EXPECT_LT(level(4409), ToneAmplitude / 20);
    EXPECT_EQ(level(220), ToneAmplitude);  // full level 5 ms in
    for (std::size_t i = 4410; i < 6615; ++i) ASSERT_EQ(s[i], 0) << "sample " << i << " should be silent";
    EXPECT_NE(s[6615], 0);
    EXPECT_NE(s[7055], 0);
}

TEST(Synth, LengthsDoNotDriftOverManyShortNotes) {
    // 14.706 ms notes do not fill whole samples; the rounding must not add up.
    std::vector<Note> notes(1000, Note{1000, 240000.0 / (64 * 255), 0});
    EXPECT_EQ(renderNotes(notes).size(), 648529u);  // 14705.88 ms
}

// A machine without a sound card: the program goes on silently, waits for nothing and prints
// nothing where the screen is.
TEST(NoDevice, EveryFallbackIsSilentAndImmediate) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    const std::string settings[] = {"<unset>", "auto", "none", "wav:/no/such/folder/out.wav", "whatever"};
    for (const std::string& setting : settings) {
        ::testing::internal::CaptureStderr();
        std::unique_ptr<SoundOutput> out = openSoundOutput(setting == "<unset>" ? nullptr : setting.c_str());
        ASSERT_NE(out, nullptr) << setting;
        EXPECT_FALSE(out->beep()) << setting << ": the console rings the bell instead";
        out->queue({{440, 5000, 0}, {0, 5000, 0}});
        EXPECT_EQ(out->pendingMs(), 0) << setting << ": nothing to wait for";
        out.reset();
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << setting;
    }
    ::unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace console
