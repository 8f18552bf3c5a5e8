#pragma once
// The stored form of a question: one fixed-width record of a category file. The quiz reads it and
// the bank tool writes it, so both take the layout from here.
#include <array>
#include <string>

namespace quiz {

inline constexpr int CategoryCount = 5;
inline constexpr int LevelCount = 4;
inline constexpr int RecordsPerLevel = 30;
inline constexpr int RecordsPerFile = LevelCount * RecordsPerLevel;

inline constexpr int QuestionWidth = 80;
inline constexpr int ChoiceCount = 4;
inline constexpr int ChoiceWidth = 30;
inline constexpr int AnswerWidth = 1;
inline constexpr int ReferenceWidth = 13;
// The fields in the order they are laid over a record, from its first byte.
inline constexpr std::array<int, 7> QuestionRecordFields = {QuestionWidth, ChoiceWidth, ChoiceWidth,   ChoiceWidth,
                                                            ChoiceWidth,   AnswerWidth, ReferenceWidth};
inline constexpr int QuestionRecordLength = QuestionWidth + ChoiceCount * ChoiceWidth + AnswerWidth + ReferenceWidth;
inline constexpr long long CategoryFileLength = static_cast<long long>(RecordsPerFile) * QuestionRecordLength;
static_assert(QuestionRecordLength == 214 && CategoryFileLength == 25680);

// The seven fields of a question record, exactly as stored (blank padding included).
struct QuestionRecord {
    std::string question;
    std::array<std::string, ChoiceCount> choices;  // a to d
    std::string answer;
    std::string reference;
};

}  // namespace quiz
