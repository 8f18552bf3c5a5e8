/*
 * Turns two tables of music strings into sound by handing strings to the console's play(), with no
 * state of its own between calls. A random draw picks one string from TuneTable, while the falling
 * run plays FallingRun whole, from first string to last.
 */
#include "quiz/play/tunes.hpp"

#include <algorithm>
#include <cmath>

namespace quiz {

// Kept exactly as written, stray blanks included: the parser skips them.
const std::array<std::string_view, 10> TuneTable = {
    "T120 MN O2 L4  c L2 cc L4 < ga L2 b L4 >c <b L2 a g",
    "T120 MN O2 L4 geedeg L2g L4 aa >c <aagg",
    "T120 MN O2 L4 g L2 g L4 dg L2 ad L4 bab>c< L2ba",
    "T160 ML O2 L2 d L4 c+. < L8 b L2 a. L4 g L2 f+ e d",
    " T140 MN O2 L4 bbbb b. > c+8 <b2 f+ f+ e f+ g+2",
    "T120 MN O2 L4 f2 f ML fgef2 MN a2 a ML ab-ga2",
    "T90 ML O2 L4 d g2 b8g8 L2 b L4 ag2 ed2",
    "T 120 MN O2 L4 g2 MLg f+ed g2 a2 b2",
    "T120 ML O2 L4 d2 f+ga2b >c+d2 c+<b L2 a.",
    "T120 ML O2 L4 a >d MN<b MLb agf+2 a >d MN<b MLb agf+2",
};

// The strings must stay in this order, octave 6 down to octave 2, for the pitch to keep falling
// across the joins.
const std::array<std::string_view, 5> FallingRun = {
    "mbl64t230o6;ba#ag#gf#fed#dc#c", "mbl64t230o5;ba#ag#gf#fed#dc#c", "mbl64t230o4;ba#ag#gf#fed#dc#c",
    "mbl64t230o3;ba#ag#gf#fed#dc#c", "mbl64t230o2;ba#ag#gf#fed#dc#c",
};

void playRandomTune(console::Console& con) {
    // Single precision: the same random() value always picks the same tune.
    float draw = con.random() * 10.0f;
    // A random() value of 0.37 gives draw 3.7, floor 3 and t = 4, which is TuneTable[3].
    int t = static_cast<int>(std::floor(draw)) + 1;
    // Keeps the index inside the table should the product ever reach 10: t would be 11 and becomes
    // 10.
    t = std::clamp(t, 1, static_cast<int>(TuneTable.size()));
    con.play(TuneTable[static_cast<std::size_t>(t - 1)]);
}

void playFallingRun(console::Console& con) {
    for (std::string_view part : FallingRun) con.play(part);
}

}  // namespace quiz
