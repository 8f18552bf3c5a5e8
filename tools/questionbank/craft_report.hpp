#pragma once
// Clues a player can read from the choices alone, without knowing the answer: the right choice
// standing out by its length, by its place among numbers, by its words, or a letter repeating.
#include <optional>
#include <string>
#include <vector>

#include "tools/questionbank/bank_source.hpp"

namespace questionbank {

// How often something happened against what guessing gives for the very same questions: a sum of
// Bernoulli trials, each question with its own chance.
struct ChanceCount {
    int count = 0;
    double expected = 0;
    double variance = 0;
    void add(bool happened, double chance);
    [[nodiscard]] double deviations() const;  // signed, in standard deviations; 0 when nothing could happen
};

// The right choice as the strictly longest and the strictly shortest of the four, trimmed.
struct LengthFigures {
    std::string label;     // "category 2", "level 3", "all"
    bool limited = false;  // the levels and the whole bank are held to the limits, not each file
    int questions = 0;
    ChanceCount longest;
    ChanceCount shortest;
};

// Questions whose four choices are each one number ("12", "Forty", "About 3000"): where the right
// one stands among the values, ties counted as a guess would meet them.
struct NumberFigures {
    int questions = 0;
    ChanceCount smallest;
    ChanceCount middle;
    ChanceCount largest;
};

// The answer letters of one file in file order.
struct LetterRuns {
    std::string file;
    std::vector<int> runsOfLength;  // [n] = runs of n equal letters; [0] unused
    ChanceCount repeats;            // a letter the same as the one before
};

struct CraftReport {
    std::vector<LengthFigures> lengths;  // each category, each level, then all
    NumberFigures numbers;
    std::vector<Problem> wordyAnswers;  // right choices that stand out by their words
    std::vector<LetterRuns> runs;
};

// The value of a choice that holds exactly one number, in figures or in words.
std::optional<long> choiceNumber(const std::string& choice);
// Why a right choice stands out by its words, or empty: the only one of several words, or at
// least two words longer than every other choice.
std::string wordyAnswerReason(const SourceQuestion& question);

CraftReport makeCraftReport(const std::vector<NamedBank>& bank);
std::string formatCraftReport(const CraftReport& report);
// The limits: every length and number count within three standard deviations of chance, no
// wordy right choice, and each file's letter repeats within three standard deviations.
std::vector<Problem> craftProblems(const CraftReport& report);

}  // namespace questionbank
