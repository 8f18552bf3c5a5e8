#pragma once
// Right choices that only repeat a word of their question: a listing for a person to judge.
#include <optional>
#include <string>
#include <vector>

#include "tools/questionbank/bank_source.hpp"

namespace questionbank {

struct AnswerEcho {
    std::string answerWord;    // lower-cased, as the right choice has it
    std::string questionWord;  // the question's word it repeats, lower-cased
};

// The first uncommon word of the right choice that stands in the question too, give or take an
// ending ("Jebus" and "Jebusites", "lion" and "lions"), when no wrong choice repeats the question.
std::optional<AnswerEcho> answerEcho(const SourceQuestion& question);

// One warning per echoing question, at its "q:" line.
std::vector<Problem> listAnswerEchoes(const std::vector<NamedBank>& bank);

}  // namespace questionbank
