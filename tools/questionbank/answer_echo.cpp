#include "tools/questionbank/answer_echo.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace questionbank {

namespace {

// Words that say nothing about an answer, however often they repeat.
constexpr std::array<std::string_view, 52> CommonWords = {
    "the",  "and",  "for",  "from",  "with",  "his",  "her",  "hers",  "him",   "its",   "their", "them", "they",
    "she",  "who",  "whom", "whose", "which", "what", "when", "where", "why",   "how",   "was",   "were", "are",
    "been", "did",  "does", "had",   "has",   "have", "this", "that",  "these", "those", "not",   "all",  "one",
    "unto", "upon", "into", "out",   "thy",   "thee", "thou", "lord",  "god",   "said",  "say",   "says", "made",
};

// Endings that make another form of the same word: plurals, peoples, verb forms.
// A final "e" goes too, so that "love" meets "loveth" and "loved".
constexpr std::array<std::string_view, 15> Endings = {
    "itess", "ites", "ite", "ians", "ian", "ans", "ers", "ish", "ing", "eth", "est", "es", "ed", "s", "e",
};

bool isCommon(std::string_view word) {
    return word.size() < 3 || std::find(CommonWords.begin(), CommonWords.end(), word) != CommonWords.end();
}

// Lower-case runs of letters; an apostrophe ends a word, so "Pharaoh's" gives "pharaoh".
std::vector<std::string> words(std::string_view text) {
    std::vector<std::string> out;
    std::string word;
    bool skipping = false;  // inside the letters after an apostrophe
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalpha(u) != 0) {
            if (!skipping) word += static_cast<char>(std::tolower(u));
            continue;
        }
        skipping = c == '\'' && !word.empty();
        if (!word.empty()) out.push_back(word);
        word.clear();
    }
    if (!word.empty()) out.push_back(word);
    return out;
}

// The word itself and what is left of it after each ending that fits, "ies" read as "y".
std::vector<std::string> stems(const std::string& word) {
    std::vector<std::string> out = {word};
    for (std::string_view ending : Endings) {
        if (word.size() >= ending.size() + 3 && word.compare(word.size() - ending.size(), ending.size(), ending) == 0) {
            out.push_back(word.substr(0, word.size() - ending.size()));
        }
    }
    if (word.size() >= 6 && word.compare(word.size() - 3, 3, "ies") == 0)
        out.push_back(word.substr(0, word.size() - 3) + "y");
    return out;
}

bool sameWord(const std::string& a, const std::string& b) {
    const auto left = stems(a);
    const auto right = stems(b);
    return std::any_of(left.begin(), left.end(),
                       [&](const std::string& s) { return std::find(right.begin(), right.end(), s) != right.end(); });
}

// The first word of `text` that is `word` in another form, if any.
std::optional<std::string> formIn(const std::string& word, std::string_view text) {
    for (const std::string& other : words(text)) {
        if (!isCommon(other) && sameWord(word, other)) return other;
    }
    return std::nullopt;
}

}  // namespace

namespace {

// The first uncommon word of `choice` found in `question` in some form, with that form.
std::optional<AnswerEcho> echoIn(const std::string& choice, const std::string& question) {
    for (const std::string& word : words(choice)) {
        if (isCommon(word)) continue;
        if (const auto inQuestion = formIn(word, question)) return AnswerEcho{word, *inQuestion};
    }
    return std::nullopt;
}

}  // namespace

std::optional<AnswerEcho> answerEcho(const SourceQuestion& question) {
    auto echo = echoIn(question.choices[static_cast<std::size_t>(question.answer - 'a')], question.question);
    if (!echo) return std::nullopt;
    // When a wrong choice repeats the question as well ("The queen of ...", or "Faith" and "Hope"
    // for "Of faith, hope and charity, which ..."), the repeat points at no one choice.
    for (std::size_t c = 0; c < question.choices.size(); ++c) {
        if (static_cast<char>('a' + c) != question.answer && echoIn(question.choices[c], question.question)) {
            return std::nullopt;
        }
    }
    return echo;
}

std::vector<Problem> listAnswerEchoes(const std::vector<NamedBank>& bank) {
    std::vector<Problem> echoes;
    for (const auto& file : bank) {
        for (const auto& q : file.questions) {
            if (const auto echo = answerEcho(q)) {
                echoes.push_back({file.file, q.line,
                                  "the right choice's \"" + echo->answerWord + "\" repeats \"" + echo->questionWord +
                                      "\" of the question"});
            }
        }
    }
    return echoes;
}

}  // namespace questionbank
