#pragma once
// The music macro language: text in, timed notes out.
#include <string_view>
#include <vector>

#include "console/sound.hpp"

namespace console {

enum class Articulation { Normal, Legato, Staccato };

// Settings that carry over from one play() to the next.
struct MusicState {
    int tempo = 120;     // quarter notes per minute, 32-255
    int noteLength = 4;  // 1 whole .. 64 sixty-fourth
    int octave = 4;      // 0-6
    Articulation articulation = Articulation::Normal;
    bool background = false;  // MB: play() returns at once
};

struct ParsedMusic {
    std::vector<Note> notes;
    MusicState stateAfter;
};

// Throws RuntimeError 5 for a bad string; the caller's state is untouched then.
ParsedMusic parseMusic(std::string_view music, const MusicState& start);

// Equal-tempered pitch of note number 1-84 (O2 A, note 34, is 440 Hz).
double noteFrequencyHz(int noteNumber);

}  // namespace console
