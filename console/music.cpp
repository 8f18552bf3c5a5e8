// The music macro language. The whole string is parsed before anything is returned, so a bad
// string plays nothing and leaves the caller's settings as they were.
#include "console/music.hpp"

#include <cctype>
#include <cmath>
#include <string>

#include "console/errors.hpp"

namespace console {

namespace {

constexpr int LowestOctave = 0;
constexpr int HighestOctave = 6;
constexpr int HighestNote = 84;
// A whole note at the slowest tempo lasts 7.5 s; five dots on it still stay under this.
constexpr double LongestNoteMs = 60000;

// Semitones above C of the letters A..G.
constexpr int LetterSemitone[7] = {9, 11, 0, 2, 4, 5, 7};

class MusicReader {
public:
    MusicReader(std::string_view music, const MusicState& start) : state_(start) {
        // Blanks and tabs count nowhere, not even between a command and its number.
        text_.reserve(music.size());
        for (char c : music)
            if (c != ' ' && c != '\t') text_.push_back(c);
    }

    ParsedMusic read() {
        while (pos_ < text_.size()) readCommand();
        return {std::move(notes_), state_};
    }

private:
    [[noreturn]] void fail(const std::string& why) const {
        throw RuntimeError(ErrorNumber::IllegalFunctionCall, "music string: " + why);
    }

    [[nodiscard]] bool atEnd() const { return pos_ >= text_.size(); }
    [[nodiscard]] char peek() const { return atEnd() ? '\0' : text_[pos_]; }
    char take() { return static_cast<char>(std::toupper(static_cast<unsigned char>(text_[pos_++]))); }
    [[nodiscard]] bool atDigit() const { return !atEnd() && (std::isdigit(static_cast<unsigned char>(peek())) != 0); }

    // A number that the command may leave out; a ";" right after it is part of it.
    bool readOptionalNumber(int& value) {
        if (!atDigit()) return false;
        long v = 0;
        while (atDigit()) {
            v = v * 10 + (text_[pos_++] - '0');
            if (v > 100000) v = 100000;  // far out of every range; keeps the sum from overflowing
        }
        if (peek() == ';') ++pos_;
        value = static_cast<int>(v);
        return true;
    }

    int readNumber(char command, int lowest, int highest) {
        int value = 0;
        if (!readOptionalNumber(value)) fail(std::string("\"") + command + "\" needs a number");
        if (value < lowest || value > highest) fail(std::string("\"") + command + "\" out of range");
        return value;
    }

    // Each dot makes the note half as long again.
    double readDots() {
        double factor = 1;
        while (peek() == '.') {
            ++pos_;
            factor *= 1.5;
        }
        if (peek() == ';') ++pos_;
        return factor;
    }

    [[nodiscard]] double lengthMs(int length, double dotFactor) const {
        const double ms = 240000.0 / (static_cast<double>(length) * state_.tempo) * dotFactor;
        // Dots have no limit of their own, and every millisecond becomes samples.
        if (!(ms <= LongestNoteMs)) fail("note longer than a minute");
        return ms;
    }

    void addTone(int noteNumber, int length, double dotFactor) {
        if (noteNumber < 1 || noteNumber > HighestNote) fail("note outside the range");
        double totalMs = lengthMs(length, dotFactor);
        double soundMs = totalMs;
        switch (state_.articulation) {
            case Articulation::Normal: soundMs = totalMs * 7 / 8; break;
            case Articulation::Legato: break;
            case Articulation::Staccato: soundMs = totalMs * 3 / 4; break;
        }
        notes_.push_back({noteFrequencyHz(noteNumber), soundMs, totalMs - soundMs});
    }

    // Rests are never shortened by the articulation: they are silence all through.
    void addRest(int length, double dotFactor) { notes_.push_back({0, lengthMs(length, dotFactor), 0}); }

    void readCommand() {
        char c = take();
        switch (c) {
            case 'A':
            case 'B':
            case 'C':
            case 'D':
            case 'E':
            case 'F':
            case 'G': {
                int number = 12 * state_.octave + LetterSemitone[c - 'A'] + 1;
                char accidental = peek();
                if (accidental == '#' || accidental == '+') {
                    ++number;
                    ++pos_;
                } else if (accidental == '-') {
                    --number;
                    ++pos_;
                }
                int length = state_.noteLength;
                if (readOptionalNumber(length) && (length < 1 || length > 64)) fail("note length out of range");
                addTone(number, length, readDots());
                break;
            }
            case 'N': {
                int number = readNumber(c, 0, HighestNote);
                double dots = readDots();
                if (number == 0)
                    addRest(state_.noteLength, dots);
                else
                    addTone(number, state_.noteLength, dots);
                break;
            }
            case 'P': {
                int length = readNumber(c, 1, 64);
                addRest(length, readDots());
                break;
            }
            case 'L': state_.noteLength = readNumber(c, 1, 64); break;
            case 'O': state_.octave = readNumber(c, LowestOctave, HighestOctave); break;
            case 'T': state_.tempo = readNumber(c, 32, 255); break;
            case '<':
                if (state_.octave > LowestOctave) --state_.octave;
                break;
            case '>':
                if (state_.octave < HighestOctave) ++state_.octave;
                break;
            case 'M': {
                if (atEnd()) fail("\"M\" needs N, L, S, F or B");
                switch (take()) {
                    case 'N': state_.articulation = Articulation::Normal; break;
                    case 'L': state_.articulation = Articulation::Legato; break;
                    case 'S': state_.articulation = Articulation::Staccato; break;
                    case 'F': state_.background = false; break;
                    case 'B': state_.background = true; break;
                    default: --pos_; fail("\"M\" needs N, L, S, F or B");
                }
                break;
            }
            case ';': break;
            default: --pos_; fail("unknown command");
        }
    }

    std::string text_;
    std::size_t pos_ = 0;
    MusicState state_;
    std::vector<Note> notes_;
};

}  // namespace

ParsedMusic parseMusic(std::string_view music, const MusicState& start) { return MusicReader(music, start).read(); }

double noteFrequencyHz(int noteNumber) { return 440.0 * std::pow(2.0, (noteNumber - 34) / 12.0); }

}  // namespace console
