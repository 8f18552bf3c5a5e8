#include "console/music.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/errors.hpp"

namespace console {
namespace {

// Pitches written out rather than computed, so a wrong formula cannot agree with itself.
constexpr double C0 = 65.4064;   // N1, the lowest note
constexpr double C2 = 261.6256;  // middle C
constexpr double Cs2 = 277.1826;
constexpr double D2 = 293.6648;
constexpr double A1 = 220.0;
constexpr double A2 = 440.0;
constexpr double B2 = 493.8833;
constexpr double C3 = 523.2511;
constexpr double A3 = 880.0;
constexpr double A4 = 1760.0;
constexpr double B6 = 7902.1328;  // N84, the highest note

Note tone(double hz, double soundMs, double silentMs) { return {hz, soundMs, silentMs}; }
Note rest(double ms) { return {0, ms, 0}; }

std::string describe(const std::vector<Note>& notes) {
    std::string s;
    for (const Note& n : notes)
        s += "{" + std::to_string(n.frequencyHz) + " Hz, " + std::to_string(n.soundMs) + " + " +
             std::to_string(n.silentMs) + " ms} ";
    return s;
}

void expectNotes(std::string_view music, const std::vector<Note>& got, const std::vector<Note>& want) {
    ASSERT_EQ(got.size(), want.size()) << '"' << music << "\" gave " << describe(got);
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].frequencyHz, want[i].frequencyHz, 0.001) << '"' << music << "\" note " << i;
        EXPECT_NEAR(got[i].soundMs, want[i].soundMs, 1e-6) << '"' << music << "\" note " << i;
        EXPECT_NEAR(got[i].silentMs, want[i].silentMs, 1e-6) << '"' << music << "\" note " << i;
    }
}

// From the start settings: T120 L4 O4 MN, so a quarter is 500 ms, 437.5 sounding.
TEST(MusicString, NotesFromTheStartSettings) {
    struct Case {
        std::string_view music;
        std::vector<Note> notes;
    };
    const Case cases[] = {
        {"", {}},
        {"A", {tone(A4, 437.5, 62.5)}},
        {"O2 A", {tone(A2, 437.5, 62.5)}},
        {"O2C O2D", {tone(C2, 437.5, 62.5), tone(D2, 437.5, 62.5)}},
        // sharps and flats, also across the octave's edge
        {"O2 C# C+ D-", {tone(Cs2, 437.5, 62.5), tone(Cs2, 437.5, 62.5), tone(Cs2, 437.5, 62.5)}},
        {"O2 B# O3 C- O2 B", {tone(C3, 437.5, 62.5), tone(B2, 437.5, 62.5), tone(B2, 437.5, 62.5)}},
        {"O0 C O6 B", {tone(C0, 437.5, 62.5), tone(B6, 437.5, 62.5)}},
        // lengths and dots
        {"O2 A8 A1 A64", {tone(A2, 218.75, 31.25), tone(A2, 1750, 250), tone(A2, 27.34375, 3.90625)}},
        {"O2 L8 A L2 A", {tone(A2, 218.75, 31.25), tone(A2, 875, 125)}},
        {"O2 A. A.. A16.", {tone(A2, 656.25, 93.75), tone(A2, 984.375, 140.625), tone(A2, 164.0625, 23.4375)}},
        // articulation
        {"ML O2 A MS A MN A", {tone(A2, 500, 0), tone(A2, 375, 125), tone(A2, 437.5, 62.5)}},
        // tempo
        {"T60 O2 A T240 A", {tone(A2, 875, 125), tone(A2, 218.75, 31.25)}},
        {"T255 ML O2 L64 A T32 L1 A", {tone(A2, 240000.0 / (64 * 255), 0), tone(A2, 7500, 0)}},
        // the longest note there is: a whole at the slowest tempo with five dots, under a minute
        {"T32 ML O2 L1 A.....", {tone(A2, 7500 * 1.5 * 1.5 * 1.5 * 1.5 * 1.5, 0)}},
        // octave steps stop at the ends
        {"O2 < A > > A", {tone(A1, 437.5, 62.5), tone(A3, 437.5, 62.5)}},
        {"O0 < < C O6 > > B", {tone(C0, 437.5, 62.5), tone(B6, 437.5, 62.5)}},
        // rests are silent all through, whatever the articulation
        {"P4 MS P2. ML P8", {rest(500), rest(1500), rest(250)}},
        {"N0 L8 N0.", {rest(500), rest(375)}},
        // N takes the note length and dots
        {"N34 N1 N84", {tone(A2, 437.5, 62.5), tone(C0, 437.5, 62.5), tone(B6, 437.5, 62.5)}},
        {"L2 N34.", {tone(A2, 1312.5, 187.5)}},
        // case, blanks and tabs anywhere, ";" after a number or on its own
        {"o2 l8 a", {tone(A2, 218.75, 31.25)}},
        {"mlo2a", {tone(A2, 500, 0)}},
        {" O 2 \tL\t8  A  ", {tone(A2, 218.75, 31.25)}},
        {"O2 A 8 .", {tone(A2, 328.125, 46.875)}},
        {"T 60 O2 A", {tone(A2, 875, 125)}},
        {"L8;O2;A;;", {tone(A2, 218.75, 31.25)}},
        {"O2;A8;A", {tone(A2, 218.75, 31.25), tone(A2, 437.5, 62.5)}},
        {";", {}},
        // settings alone play nothing
        {"T200 L16 O5 MS MB", {}},
    };
    for (const Case& c : cases) {
        ParsedMusic parsed = parseMusic(c.music, MusicState{});
        expectNotes(c.music, parsed.notes, c.notes);
    }
}

TEST(MusicString, SettingsCarryToTheNextString) {
    struct Case {
        std::string_view music;
        int tempo, noteLength, octave;
        Articulation articulation;
        bool background;
    };
    const Case cases[] = {
        {"", 120, 4, 4, Articulation::Normal, false},
        {"T60 L2 O3 ML MB A", 60, 2, 3, Articulation::Legato, true},
        {"MS", 120, 4, 4, Articulation::Staccato, false},
        {"MB MF", 120, 4, 4, Articulation::Normal, false},
        {"O3 < < > A", 120, 4, 2, Articulation::Normal, false},
        // a note's own length does not change L
        {"A8 A16.", 120, 4, 4, Articulation::Normal, false},
    };
    for (const Case& c : cases) {
        MusicState after = parseMusic(c.music, MusicState{}).stateAfter;
        EXPECT_EQ(after.tempo, c.tempo) << '"' << c.music << '"';
        EXPECT_EQ(after.noteLength, c.noteLength) << '"' << c.music << '"';
        EXPECT_EQ(after.octave, c.octave) << '"' << c.music << '"';
        EXPECT_EQ(after.articulation, c.articulation) << '"' << c.music << '"';
        EXPECT_EQ(after.background, c.background) << '"' << c.music << '"';
    }

    // The second string plays with what the first one set.
    ParsedMusic first = parseMusic("T60 L2 O3 ML", MusicState{});
    ParsedMusic second = parseMusic("A", first.stateAfter);
    expectNotes("A after T60 L2 O3 ML", second.notes, {tone(A3, 2000, 0)});
}

TEST(MusicString, BadStringsAreErrorFive) {
    const std::string_view bad[] = {
        "H",
        "X",
        "=",
        "$",
        "O2 A B C Z",  // unknown commands, also after good ones
        "L",
        "L0",
        "L65",
        "O",
        "O7",
        "T",
        "T31",
        "T256",  // missing or out of range
        "P",
        "P0",
        "P65",
        "N",
        "N85",
        "N-1",
        "A0",
        "A65",
        "M",
        "MX",
        "M;",  // M without its letter
        "O0 C-",
        "O6 B+",
        "O0 < C-",  // steps past the lowest or highest note
        "L4.",
        "O2 .",  // a dot with no note to lengthen
        "T32 L1 C......",
        "T32 P1......",
        "T32 L1 N1......",  // longer than a minute
    };
    // Terabytes of samples, and then an endless note.
    const std::string endless[] = {"T32L1C" + std::string(40, '.'), "T32L1C" + std::string(1800, '.')};
    std::vector<std::string_view> all(std::begin(bad), std::end(bad));
    all.insert(all.end(), std::begin(endless), std::end(endless));
    for (std::string_view music : all) {
        try {
            parseMusic(music, MusicState{});
            ADD_FAILURE() << '"' << music.substr(0, 20) << "\" was accepted";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), ErrorNumber::IllegalFunctionCall) << '"' << music.substr(0, 20) << '"';
        }
    }
}

}  // namespace
}  // namespace console
