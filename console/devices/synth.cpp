#include "console/devices/synth.hpp"

#include <algorithm>
#include <cmath>

namespace console {

std::int64_t samplesForMs(double ms) { return std::llround(ms * SampleRateHz / 1000.0); }

namespace {

void renderTone(std::int16_t* out, std::int64_t count, double frequencyHz) {
    // The phase is a 32-bit fraction of a period that wraps by itself; its top bit says which
    // half the sample is in. Branch-free, so the compiler does several samples at a time: play()
    // renders whole tunes before it returns.
    const auto step = static_cast<std::uint32_t>(std::llround(frequencyHz / SampleRateHz * 4294967296.0));
    std::uint32_t phase = 0;
    for (std::int64_t i = 0; i < count; ++i) {
        out[i] = static_cast<std::int16_t>(ToneAmplitude - 2 * ToneAmplitude * static_cast<int>(phase >> 31));
        phase += step;
    }
    // Fades, never down to zero: only silence is zero.
    const std::int64_t ramp = std::min<std::int64_t>(RampSamples, (count + 1) / 2);
    const float perStep = 1.0f / static_cast<float>(ramp);
    auto fade = [&](std::int64_t i) {
        std::int64_t edge = std::min(i + 1, count - i);
        if (edge < ramp) out[i] = static_cast<std::int16_t>(out[i] * (static_cast<float>(edge) * perStep));
    };
    for (std::int64_t i = 0; i < ramp; ++i) fade(i);
    for (std::int64_t i = std::max(ramp, count - ramp); i < count; ++i) fade(i);
}

}  // namespace

std::vector<std::int16_t> renderNotes(const std::vector<Note>& notes) {
    std::vector<std::int16_t> samples;
    renderNotes(notes, samples);
    return samples;
}

void renderNotes(const std::vector<Note>& notes, std::vector<std::int16_t>& samples) {
    // Summed in the same order as below, so the last boundary lands on the end exactly.
    double totalMs = 0;
    for (const Note& note : notes) {
        totalMs += std::max(0.0, note.soundMs);
        totalMs += std::max(0.0, note.silentMs);
    }
    samples.assign(static_cast<std::size_t>(samplesForMs(totalMs)), 0);

    double atMs = 0;
    for (const Note& note : notes) {
        std::int64_t start = samplesForMs(atMs);
        atMs += std::max(0.0, note.soundMs);
        std::int64_t toneEnd = samplesForMs(atMs);
        atMs += std::max(0.0, note.silentMs);
        if (note.frequencyHz > 0 && toneEnd > start)
            renderTone(samples.data() + start, toneEnd - start, note.frequencyHz);
    }
}

}  // namespace console
