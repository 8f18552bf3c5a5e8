#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "console/devices/sound_outputs.hpp"
#include "console/devices/synth.hpp"
#include "console/errors.hpp"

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
// nothing where the screen is; SDL's reason is kept for when the screen is given back.
TEST(NoDevice, EveryFallbackIsSilentAndImmediate) {
    struct Case {
        const char* driver;    // SDL_AUDIODRIVER
        const char* audioDev;  // AUDIODEV, the device SDL's ALSA driver opens
        const char* setting;   // CORVANE_AUDIO
        const char* reason;    // in failure(), as SDL gives it; nullptr for none
    };
    const Case cases[] = {
        {"no-such-driver", nullptr, nullptr,
         "cannot open the sound device: Audio target 'no-such-driver' not available"},
        {"no-such-driver", nullptr, "auto",
         "cannot open the sound device: Audio target 'no-such-driver' not available"},
        {"no-such-driver", nullptr, "", "cannot open the sound device: Audio target 'no-such-driver' not available"},
        // ALSA complains on stderr before it gives up
        {"alsa", "hw:CARD=NoSuchCard", "auto", "cannot open the sound device: "},
        {"dummy", nullptr, "none", nullptr},
    };
    for (const Case& c : cases) {
        std::string name = std::string(c.driver) + " " + (c.setting != nullptr ? c.setting : "<unset>");
        ::setenv("SDL_AUDIODRIVER", c.driver, 1);
        if (c.audioDev != nullptr) ::setenv("AUDIODEV", c.audioDev, 1);
        ::testing::internal::CaptureStderr();
        std::unique_ptr<SoundOutput> out = openSoundOutput(c.setting);
        ASSERT_NE(out, nullptr) << name;
        // Silence rings no bell either; a device that is missing leaves the beep to the bell.
        const bool silence = c.setting != nullptr && std::string_view(c.setting) == "none";
        EXPECT_EQ(out->beep(), silence) << name << (silence ? ": the bell rings" : ": the console rings no bell");
        out->queue({{440, 5000, 0}, {0, 5000, 0}});
        EXPECT_EQ(out->pendingMs(), 0) << name << ": nothing to wait for";
        if (c.reason != nullptr) {
            EXPECT_EQ(out->failure().rfind(c.reason, 0), 0u) << name << " gave: " << out->failure();
            EXPECT_GT(out->failure().size(), std::string_view("cannot open the sound device: ").size()) << name;
        } else {
            EXPECT_EQ(out->failure(), "") << name;
        }
        out.reset();
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << name;
        ::unsetenv("SDL_AUDIODRIVER");
        ::unsetenv("AUDIODEV");
    }
}

// Silence asked for is silence: the beep is taken, so the console rings no bell for it.
TEST(SoundSetting, NoneTakesTheBeepsToo) {
    std::unique_ptr<SoundOutput> out = openSoundOutput("none");
    EXPECT_TRUE(out->beep());
    out->queue({{440, 5000, 0}});
    EXPECT_EQ(out->pendingMs(), 0);
}

// A value that names no output, or a file that cannot be written, is a mistake the user should
// hear of rather than a silence to wonder about.
TEST(SoundSetting, AValueNoOutputTakesIsRefused) {
    const char* refused[] = {"bogus", "AUTO", "wav:", "wav:/no/such/folder/out.wav"};
    for (const char* setting : refused) {
        try {
            openSoundOutput(setting);
            ADD_FAILURE() << setting << " was taken";
        } catch (const UnusableSetting& refusal) {
            EXPECT_STRNE(refusal.what(), "") << setting;
        }
    }
}

// SDL's dummy driver plays in real time to nowhere: a device as far as the program can tell.
bool sdlIsMapped() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find("libSDL2") != std::string::npos) return true;
    }
    return false;
}

TEST(DeviceOutput, QueuesWithoutWaitingAndLeavesSignalsAlone) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::unique_ptr<SoundOutput> out = openSoundOutput("auto");
    EXPECT_FALSE(out->beep()) << "a beep before any music rings the terminal's bell";
    EXPECT_FALSE(sdlIsMapped()) << "SDL is loaded by the first music, not before nor for a beep";
    out->queue({{440, 1000, 0}});
    ::unsetenv("SDL_AUDIODRIVER");
    EXPECT_TRUE(sdlIsMapped());
    EXPECT_GT(out->pendingMs(), 0) << "queue() returns while the music plays";
    EXPECT_LE(out->pendingMs(), 1000);
    EXPECT_TRUE(out->beep());
    // Left to SDL, the signals would be taken and the program could not be stopped with them.
    for (int signal : {SIGINT, SIGTERM}) {
        struct sigaction action {};
        sigaction(signal, nullptr, &action);
        EXPECT_EQ(action.sa_handler, SIG_DFL) << "signal " << signal;
    }
}

}  // namespace
}  // namespace console
