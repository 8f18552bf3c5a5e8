#include "console/sound/synth.hpp"

#include <algorithm>
#include <cmath>

namespace console {

std::int64_t samplesForMs(double ms) { return std::llround(ms * SampleRateHz / 1000.0); }

namespace {

void renderTone(std::int16_t* out, std::int64_t count, double frequencyHz) {
    const double step = frequencyHz / SampleRateHz;
    const std::int64_t ramp = std::min<std::int64_t>(RampSamples, (count + 1) / 2);
    double phase = 0;
    for (std::int64_t i = 0; i < count; ++i) {
        int level = phase < 0.5 ? ToneAmplitude : -ToneAmplitude;
        // The first and last samples of the fades are not zero: only silence is zero.
        std::int64_t edge = std::min(i + 1, count - i);
        if (edge < ramp) level = static_cast<int>(level * edge / ramp);
        out[i] = static_cast<std::int16_t>(level);
        phase += step;
        if (phase >= 1) phase -= 1;
    }
}

}  // namespace

std::vector<std::int16_t> renderNotes(const std::vector<Note>& notes) {
    // Summed in the same order as below, so the last boundary lands on the end exactly.
    double totalMs = 0;
    for (const Note& note : notes) {
        totalMs += std::max(0.0, note.soundMs);
        totalMs += std::max(0.0, note.silentMs);
    }
    std::vector<std::int16_t> samples(static_cast<std::size_t>(samplesForMs(totalMs)), 0);

    double atMs = 0;
    for (const Note& note : notes) {
        std::int64_t start = samplesForMs(atMs);
        atMs += std::max(0.0, note.soundMs);
        std::int64_t toneEnd = samplesForMs(atMs);
        atMs += std::max(0.0, note.silentMs);
        if (note.frequencyHz > 0 && toneEnd > start)
            renderTone(samples.data() + start, toneEnd - start, note.frequencyHz);
    }
    return samples;
}

}  // namespace console
