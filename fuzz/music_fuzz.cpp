// The music language and the synthesiser behind it, on any text a program could hand to play().
// Input: music strings separated by '|' (no command of the language), played one after another
// so the settings carry over as they do between play() calls.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/devices/synth.hpp"
#include "console/errors.hpp"
#include "console/music.hpp"
#include "fuzz/fuzz_support.hpp"

namespace {

// Music longer than this is parsed and checked but not rendered: a few seconds of samples show
// every edge of the synthesiser, and the fuzzer stays fast.
constexpr double RenderCapMs = 4000;

void checkState(const console::MusicState& state) {
    FUZZ_CHECK(state.tempo >= 32 && state.tempo <= 255, std::to_string(state.tempo));
    FUZZ_CHECK(state.noteLength >= 1 && state.noteLength <= 64, std::to_string(state.noteLength));
    FUZZ_CHECK(state.octave >= 0 && state.octave <= 6, std::to_string(state.octave));
}

// Only silence is zero: a tone's samples are all non-zero, a rest's and a gap's all zero.
void checkSamples(const std::vector<console::Note>& notes, const std::vector<std::int16_t>& samples) {
    double atMs = 0;
    for (const console::Note& note : notes) {
        const std::int64_t start = console::samplesForMs(atMs);
        atMs += note.soundMs;
        const std::int64_t toneEnd = console::samplesForMs(atMs);
        atMs += note.silentMs;
        const std::int64_t end = console::samplesForMs(atMs);
        FUZZ_CHECK(end <= static_cast<std::int64_t>(samples.size()), "a note past the end of the samples");
        for (std::int64_t i = start; i < end; ++i) {
            const bool sounding = note.frequencyHz > 0 && i < toneEnd;
            FUZZ_CHECK((samples[static_cast<std::size_t>(i)] != 0) == sounding, "sample " + std::to_string(i));
        }
    }
    FUZZ_CHECK(console::samplesForMs(atMs) == static_cast<std::int64_t>(samples.size()), "samples after the last note");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input = fuzz::asText(data, size);
    console::MusicState state;
    const double lowestHz = console::noteFrequencyHz(1);
    const double highestHz = console::noteFrequencyHz(84);
    for (;;) {
        const std::size_t bar = input.find('|');
        const std::string_view music = input.substr(0, bar);
        console::ParsedMusic parsed;
        try {
            parsed = console::parseMusic(music, state);
        } catch (const console::RuntimeError& error) {
            FUZZ_CHECK(error.number() == console::ErrorNumber::IllegalFunctionCall, error.what());
            parsed.stateAfter = state;
        }
        checkState(parsed.stateAfter);
        state = parsed.stateAfter;

        double totalMs = 0;
        for (const console::Note& note : parsed.notes) {
            FUZZ_CHECK(note.frequencyHz == 0 ||
                           (note.frequencyHz >= lowestHz * 0.999 && note.frequencyHz <= highestHz * 1.001),
                       std::to_string(note.frequencyHz));
            // The parser refuses a note too long to play, so every length is a number.
            FUZZ_CHECK(std::isfinite(note.soundMs) && std::isfinite(note.silentMs), std::to_string(note.soundMs));
            FUZZ_CHECK(note.soundMs >= 0 && note.silentMs >= 0, std::to_string(note.soundMs));
            totalMs += note.soundMs + note.silentMs;
        }
        if (totalMs <= RenderCapMs) {
            const std::vector<std::int16_t> samples = console::renderNotes(parsed.notes);
            for (std::int16_t s : samples) FUZZ_CHECK(std::abs(s) <= console::ToneAmplitude, std::to_string(s));
            checkSamples(parsed.notes, samples);
        }
        if (bar == std::string_view::npos) return 0;
        input.remove_prefix(bar + 1);
    }
}
