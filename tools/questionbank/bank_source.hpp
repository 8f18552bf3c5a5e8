#pragma once
// The readable question sources, the compiled category files, and the checks the bank must pass.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace questionbank {

inline constexpr int QuestionWidth = 80;
inline constexpr int ChoiceWidth = 30;
inline constexpr int ReferenceWidth = 13;
inline constexpr int RecordLength = 214;
inline constexpr int Levels = 4;
inline constexpr int PerLevel = 30;

struct SourceQuestion {
    int line = 0;  // where its "q:" line stands
    int level = 0;
    std::string question;  // code page 437, unpadded
    std::array<std::string, 4> choices;
    char answer = 'a';
    std::string reference;
};

// A refusal: the file, the line and why.
struct Problem {
    std::string file;
    int line = 0;
    std::string reason;
    std::string text() const;
};

struct ParsedBank {
    std::vector<SourceQuestion> questions;  // in file order: level 1 first
    std::vector<Problem> problems;
};

// Reads one category's source; every field is checked against its width, the answer letter, the
// code page and the count of 30 a level.
ParsedBank parseBankSource(std::string_view text, const std::string& fileName);
// 120 records of 214 bytes, blank-padded.
std::string compileCategory(const std::vector<SourceQuestion>& questions);
// Back to the source form, from a compiled file.
std::string decompileCategory(std::string_view bytes, int category);

// One chapter's verse count per book, from the verse table.
struct VerseTable {
    std::vector<std::string> bookNames;              // index 0 = book 1
    std::vector<std::vector<int>> versesPerChapter;  // [book][chapter - 1]
};
VerseTable parseVerseTable(std::string_view text);

// The checks across the whole bank: the same question twice (after folding case and
// punctuation), the spread of right letters in each level, and references that name no verse.
struct NamedBank {
    std::string file;
    std::vector<SourceQuestion> questions;
};
std::vector<Problem> checkBank(const std::vector<NamedBank>& bank, const VerseTable& verses);
// "Gen. 6:14" or "1 Sam. 17:49-50": empty when the reference names an existing verse range.
std::string referenceProblem(std::string_view reference, const VerseTable& verses);

// Five files for tests whose records say where they come from.
std::string fixtureCategory(int category);

}  // namespace questionbank
