// Renders the quiz's tunes to WAV files through the real output and listens to them: every note
// must be heard at its pitch, for its length, at its time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "console/devices/sound_outputs.hpp"
#include "console/devices/synth.hpp"
#include "console/music.hpp"
#include "quiz/play/tunes.hpp"

namespace console {
namespace {

namespace fs = std::filesystem;

// Reads four bytes, lowest first: 44 AC 00 00 in hex gives 44100. The top byte is widened to
// unsigned before its shift, since 128 << 24 does not fit a signed int. The caller must make sure
// that four bytes exist at the offset.
std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t le16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

// The samples of a file as a player would read it, checking what a player relies on.
std::vector<std::int16_t> readWav(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> b{std::istreambuf_iterator<char>(in), {}};
    EXPECT_GE(b.size(), 44u);
    // The expectation above does not stop the function, so this return is what keeps the fixed
    // header offsets below from reading past the end of a short file.
    if (b.size() < 44) return {};
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    // The RIFF size leaves out the first 8 bytes, and the data size further down leaves out the
    // whole 44-byte header. Both must already be right while the output is open.
    EXPECT_EQ(le32(b, 4), b.size() - 8);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(le16(b, 20), 1);  // PCM
    EXPECT_EQ(le16(b, 22), 1);  // mono
    EXPECT_EQ(le32(b, 24), 44100u);
    EXPECT_EQ(le16(b, 34), 16);
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    EXPECT_EQ(le32(b, 40), b.size() - 44);
    std::vector<std::int16_t> samples((b.size() - 44) / 2);
    // The cast restores the sign: bytes FF FF read as 65535 and become -1.
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>(le16(b, 44 + 2 * i));
    return samples;
}

// Describes both what was measured in the samples and what the parsed notes call for, so that the
// two can be compared field by field.
struct HeardNote {
    double startMs = 0;
    double lengthMs = 0;
    double frequencyHz = 0;
};

// Converts a position or a length alike: 441 samples are 10 ms.
double msAt(std::int64_t sample) { return sample * 1000.0 / 44100; }

// Tones are told apart by silence (exact zeros) or, when they are slurred, by the dip of the
// fades between them. The pitch is the mean spacing of the zero crossings.
std::vector<std::pair<std::int64_t, std::int64_t>> soundPieces(const std::vector<std::int16_t>& s) {
    int peak = 0;
    for (std::int16_t v : s) peak = std::max(peak, std::abs(int{v}));
    // Half the loudest sample separates tone from fade. This relies on a steady tone staying at or
    // above that level in each sample; a wave that sank lower within its cycle would be cut there.
    const int half = peak / 2;
    const auto n = static_cast<std::int64_t>(s.size());

    std::vector<std::pair<std::int64_t, std::int64_t>> pieces;
    // The outer loop finds runs without an exact zero, and the inner one cuts each run at its
    // dips. A file of pure silence yields no pieces.
    for (std::int64_t i = 0; i < n;) {
        if (s[i] == 0) {
            ++i;
            continue;
        }
        std::int64_t runStart = i;
        while (i < n && s[i] != 0) ++i;
        std::int64_t runEnd = i, pieceStart = runStart;
        for (std::int64_t j = runStart; j < runEnd;) {
            if (std::abs(int{s[j]}) >= half) {
                ++j;
                continue;
            }
            std::int64_t dipStart = j;
            while (j < runEnd && std::abs(int{s[j]}) < half) ++j;
            // Only a dip with loud samples on both sides separates two tones. The fade-in at the
            // start of a run and the fade-out at its end are quiet too, but belong to their note.
            if (dipStart > runStart && j < runEnd) {
                // The cut falls in the middle of the dip: quiet from 1000 up to 1040 gives 1020.
                // That sample ends one piece and starts the next, so no time is lost between
                // slurred notes.
                std::int64_t boundary = (dipStart + j) / 2;
                pieces.push_back({pieceStart, boundary});
                pieceStart = boundary;
            }
        }
        // What follows the last cut, or the whole run if it had no dip.
        pieces.push_back({pieceStart, runEnd});
    }
    return pieces;
}

std::vector<HeardNote> listen(const std::vector<std::int16_t>& s) {
    std::vector<HeardNote> heard;
    for (auto [from, to] : soundPieces(s)) {
        std::int64_t first = -1, last = -1, crossings = 0;
        // Starts one past the beginning, so a sample is never compared with one from the piece
        // before.
        for (std::int64_t i = from + 1; i < to; ++i) {
            if ((s[i] > 0) != (s[i - 1] > 0)) {
                if (first < 0) first = i;
                last = i;
                ++crossings;
            }
        }
        // The first and last of n crossings lie n - 1 half periods apart. With 11 crossings over
        // 441 samples, that is 5 periods in 0.01 s, or 500 Hz. Fewer than two crossings span no
        // time, so the pitch is given as 0 instead of dividing by zero.
        double hz = crossings > 1 ? (crossings - 1) / 2.0 / ((last - first) / 44100.0) : 0;
        heard.push_back({msAt(from), msAt(to - from), hz});
    }
    return heard;
}

struct Played {
    std::vector<Note> notes;
    double totalMs = 0;
};

// Queues the strings one after another, settings carried, as the program plays them.
template <typename Strings>
Played playToWav(const Strings& strings, const fs::path& file, std::vector<std::int16_t>& samples) {
    std::unique_ptr<SoundOutput> out = openSoundOutput(("wav:" + file.string()).c_str());
    // Carried from string to string, so a setting made in one still holds in the next. Each call
    // of this function starts again from the defaults.
    MusicState state;
    Played played;
    for (std::string_view music : strings) {
        ParsedMusic parsed = parseMusic(music, state);
        state = parsed.stateAfter;
        out->queue(parsed.notes);
        EXPECT_EQ(out->pendingMs(), 0) << "a file never keeps the program waiting";
        played.notes.insert(played.notes.end(), parsed.notes.begin(), parsed.notes.end());
    }
    for (const Note& note : played.notes) played.totalMs += note.soundMs + note.silentMs;
    // Read while the output is still open: a killed program leaves the file as it is now.
    samples = readWav(file);
    return played;
}

// Rebuilds the expected timeline from the parsed notes and compares it with the one heard in the
// samples.
void expectHeard(const std::string& name, const Played& played, const std::vector<std::int16_t>& samples) {
    EXPECT_NEAR(msAt(static_cast<std::int64_t>(samples.size())), played.totalMs, 2) << name << ": total length";
    std::vector<HeardNote> heard = listen(samples);
    std::vector<HeardNote> expected;
    double atMs = 0;
    for (const Note& note : played.notes) {
        // A rest has no frequency and cannot be heard as a note, but its time still counts below,
        // so the notes after it are expected later.
        if (note.frequencyHz > 0) expected.push_back({atMs, note.soundMs, note.frequencyHz});
        atMs += note.soundMs + note.silentMs;
    }
    // Must stop here on a mismatch, since the loop below indexes both lists with the same i.
    ASSERT_EQ(heard.size(), expected.size()) << name << ": notes heard";
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // One per cent is well below a semitone, which is about six per cent, so a neighbouring
        // note does not pass. For 440 Hz the limits are 435.6 and 444.4.
        EXPECT_NEAR(heard[i].frequencyHz / expected[i].frequencyHz, 1.0, 0.01)
            << name << " note " << i + 1 << ": " << heard[i].frequencyHz << " Hz for " << expected[i].frequencyHz;
        EXPECT_NEAR(heard[i].lengthMs, expected[i].lengthMs, 2) << name << " note " << i + 1 << ": length";
        EXPECT_NEAR(heard[i].startMs, expected[i].startMs, 2) << name << " note " << i + 1 << ": start";
    }
}

class WavRender : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests that run at the same time out of each
        // other's files.
        dir = fs::temp_directory_path() / ("sound_tests_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(WavRender, EachTuneIsHeardNoteForNote) {
    for (std::size_t t = 0; t < quiz::TuneTable.size(); ++t) {
        std::string name = "tune " + std::to_string(t + 1);
        std::vector<std::int16_t> samples;
        // An array of one, because playToWav takes a range of strings; each tune is thus parsed
        // from default settings.
        const std::string_view one[] = {quiz::TuneTable[t]};
        Played played = playToWav(one, dir / ("tune" + std::to_string(t + 1) + ".wav"), samples);
        std::size_t tones = 0;
        for (const Note& note : played.notes) tones += note.frequencyHz > 0 ? 1 : 0;
        EXPECT_GE(tones, 8u) << name;
        EXPECT_LE(tones, 14u) << name;
        expectHeard(name, played, samples);
    }
}

TEST_F(WavRender, FallingRunIsSixtyNotesDownFiveOctaves) {
    std::vector<std::int16_t> samples;
    Played played = playToWav(quiz::FallingRun, dir / "falling.wav", samples);
    ASSERT_EQ(played.notes.size(), 60u);
    // These are B8 and C4, 59 semitones apart: sixty notes with both ends counted.
    EXPECT_NEAR(played.notes.front().frequencyHz, 7902.13, 0.01);
    EXPECT_NEAR(played.notes.back().frequencyHz, 261.63, 0.01);
    // Also covers the joins between strings, where the c of one octave is followed by the b of the
    // octave below.
    for (std::size_t i = 1; i < played.notes.size(); ++i)
        EXPECT_LT(played.notes[i].frequencyHz, played.notes[i - 1].frequencyHz) << "note " << i + 1;
    expectHeard("falling run", played, samples);
}

TEST_F(WavRender, BeepGoesIntoTheFile) {
    fs::path file = dir / "beep.wav";
    // Goes straight to the output without any music string, so the beep's pitch and length come
    // from the output itself.
    std::unique_ptr<SoundOutput> out = openSoundOutput(("wav:" + file.string()).c_str());
    EXPECT_TRUE(out->beep());
    std::vector<HeardNote> heard = listen(readWav(file));
    // Must hold before heard[0] is read.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_NEAR(heard[0].frequencyHz, 800, 8);
    EXPECT_NEAR(heard[0].lengthMs, 250, 2);
}

}  // namespace
}  // namespace console
