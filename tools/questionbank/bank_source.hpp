#pragma once
// The readable question sources, the compiled category files, and the checks the bank must pass.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "quiz/core/question_record.hpp"
#include "tools/bible/verse_table.hpp"

namespace questionbank {

struct SourceQuestion {
    int line = 0;  // where its "q:" line stands
    int level = 0;
    std::string question;  // code page 437, unpadded
    std::array<std::string, quiz::ChoiceCount> choices;
    char answer = 'a';
    std::string reference;
};

// A refusal: the file, the line (0 for the file or the bank as a whole) and why.
struct Problem {
    std::string file;
    int line = 0;
    std::string reason;
    [[nodiscard]] std::string text() const;
};

struct ParsedBank {
    std::vector<SourceQuestion> questions;  // in file order: level 1 first
    std::vector<Problem> problems;
};

// Reads one category's source; every field is checked against its width, the answer letter, the
// code page and the count of 30 a level.
ParsedBank parseBankSource(std::string_view text, const std::string& fileName);
// 120 records of 214 bytes, blank-padded, laid out as the quiz reads them.
std::string compileCategory(const std::vector<SourceQuestion>& questions);
// Back to the source form, from a compiled file.
std::string decompileCategory(std::string_view bytes, int category);

// The checks across the whole bank: the same question twice (after folding case and
// punctuation), the spread of right letters in each level, and references that name no verse.
struct NamedBank {
    std::string file;
    std::vector<SourceQuestion> questions;
};
std::vector<Problem> checkBank(const std::vector<NamedBank>& bank, const bible::VerseTable& verses);
// "Gen. 6:14" or "1 Sam. 17:49-50": empty when the reference names an existing verse range.
std::string referenceProblem(std::string_view reference, const bible::VerseTable& verses);

// Five files for tests whose records say where they come from.
std::string fixtureCategory(int category);

}  // namespace questionbank
