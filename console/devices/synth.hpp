#pragma once
// Notes to samples: the one place that decides what the music sounds like. Pure, so the WAV and
// device outputs play the same samples and tests can look at them without a device.
#include <cstdint>
#include <vector>

#include "console/sound.hpp"

namespace console {

inline constexpr int SampleRateHz = 44100;
// Square waves are loud; this keeps them well below full scale.
inline constexpr std::int16_t ToneAmplitude = 6000;
// Linear fade in and out of each tone, so that notes start and stop without a click.
inline constexpr int RampSamples = 88;  // 2 ms

// 16-bit mono samples at SampleRateHz. Each tone sounds for soundMs and is followed by silentMs
// of silence; a note of frequency 0 is silence all through. Note boundaries are rounded on the
// running total, so a long tune does not drift from its exact length.
std::vector<std::int16_t> renderNotes(const std::vector<Note>& notes);
// The same into `samples`, replacing what it held: a caller that keeps the vector keeps its
// memory, and fresh pages cost more than the rendering itself.
void renderNotes(const std::vector<Note>& notes, std::vector<std::int16_t>& samples);

// Sample count of a stretch of milliseconds at SampleRateHz, rounded.
std::int64_t samplesForMs(double ms);

}  // namespace console
