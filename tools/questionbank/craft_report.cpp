/*
 * Measures whether the right choice can be guessed from its form: its length, its size among
 * numbers, its count of words, or the answer letter before it. makeCraftReport walks the bank once
 * and adds the questions to running ChanceCount tallies, which set what happened against what
 * blind guessing would give. craftProblems then reports the tallies too far from chance, while
 * formatCraftReport prints the figures whether or not they pass. Wordy answers take another path:
 * they are judged one question at a time and need no tally.
 */
#include "tools/questionbank/craft_report.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string_view>

namespace questionbank {

namespace {

// Beyond this a count is no longer the luck of the draw.
constexpr double LimitDeviations = 3.0;
// The chance that a blind guess hits one given choice.
constexpr double OneIn4 = 1.0 / quiz::ChoiceCount;
// Where a problem of the whole bank, not of one line, is reported.
constexpr const char* BankName = "question bank";

struct NumberWord {
    std::string_view word;
    long value;
};
// "hundred" is listed so that numberToken knows it, but tokenValue multiplies by it before it
// searches this table. "thousand" is handled by name in both and is not listed.
constexpr std::array<NumberWord, 28> NumberWords = {{
    {"one", 1},       {"two", 2},       {"three", 3},    {"four", 4},      {"five", 5},       {"six", 6},
    {"seven", 7},     {"eight", 8},     {"nine", 9},     {"ten", 10},      {"eleven", 11},    {"twelve", 12},
    {"thirteen", 13}, {"fourteen", 14}, {"fifteen", 15}, {"sixteen", 16},  {"seventeen", 17}, {"eighteen", 18},
    {"nineteen", 19}, {"twenty", 20},   {"thirty", 30},  {"forty", 40},    {"fifty", 50},     {"sixty", 60},
    {"seventy", 70},  {"eighty", 80},   {"ninety", 90},  {"hundred", 100},
}};

// Only blanks are taken off. Text of nothing but blanks gives an empty string; past that test the
// second search is sure to find a character.
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Several blanks in a row yield no empty words, so the size of the result is the word count.
std::vector<std::string> splitWords(const std::string& text) {
    std::vector<std::string> out;
    std::string word;
    for (char c : text) {
        if (c == ' ') {
            if (!word.empty()) out.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) out.push_back(word);
    return out;
}

// A numeral ("144,000") or a number word, lower-cased and without the punctuation around it.
std::optional<std::string> numberToken(std::string word) {
    while (!word.empty() && (std::ispunct(static_cast<unsigned char>(word.back())) != 0)) word.pop_back();
    while (!word.empty() && (std::ispunct(static_cast<unsigned char>(word.front())) != 0)) word.erase(0, 1);
    if (word.empty()) return std::nullopt;
    // A word that starts with a digit must hold only digits and commas: "144,000" becomes
    // "144000", while "3rd" is no number.
    if (std::isdigit(static_cast<unsigned char>(word[0])) != 0) {
        std::string digits;
        for (char c : word) {
            if (std::isdigit(static_cast<unsigned char>(c)) != 0) {
                digits += c;
            } else if (c != ',') {
                return std::nullopt;
            }
        }
        // Nine digits at most, so that std::stol in tokenValue cannot overflow a long.
        return digits.size() <= 9 ? std::optional<std::string>(digits) : std::nullopt;
    }
    for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (word == "thousand") return word;
    for (const auto& w : NumberWords) {
        if (w.word == word) return word;
    }
    return std::nullopt;
}

// Adds one token to a number under way: total holds the finished thousands and current what has
// come since. "Two hundred and fifty thousand" takes current through 2, 200 and 250, then moves
// 250000 to total and clears current. The number is total + current, and choiceNumber ignores the
// value returned here.
long tokenValue(const std::string& token, long& current, long& total) {
    if (std::isdigit(static_cast<unsigned char>(token[0])) != 0) return current += std::stol(token);
    if (token == "thousand") {
        // With nothing before it, "thousand" counts as one thousand; "hundred" below is treated
        // alike.
        total += (current == 0 ? 1 : current) * 1000;
        current = 0;
        return total;
    }
    if (token == "hundred") return current = (current == 0 ? 1 : current) * 100;
    for (const auto& w : NumberWords) {
        if (w.word == token) current += w.value;
    }
    return current;
}

std::string signedFixed(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%+.1f", value);
    return text;
}

std::string countText(const ChanceCount& c) {
    char text[64];
    std::snprintf(text, sizeof text, "%4d %6.1f %5s", c.count, c.expected, signedFixed(c.deviations()).c_str());
    return text;
}

void checkLimit(std::vector<Problem>& problems, const std::string& file, const ChanceCount& c,
                const std::string& what) {
    // The absolute value makes a figure that is too low as much a problem as one that is too high.
    // A tally without any variance has a deviation of 0 and passes.
    if (std::fabs(c.deviations()) <= LimitDeviations) return;
    char chance[32];
    std::snprintf(chance, sizeof chance, "%.1f", c.expected);
    problems.push_back({file, 0,
                        what + " " + std::to_string(c.count) + " times against " + chance + " by chance (" +
                            signedFixed(c.deviations()) + " standard deviations)"});
}

// Compares lengths without outer blanks. Lengths 5, 5, 3, 4 add nothing to the longest tally,
// because the top is tied, but do add to the shortest one. figures.questions grows in either case,
// so it can be larger than the number of trials behind a tally.
void addLengths(LengthFigures& figures, const SourceQuestion& q) {
    std::array<std::size_t, quiz::ChoiceCount> lengths{};
    for (std::size_t i = 0; i < lengths.size(); ++i) lengths[i] = trimmed(q.choices[i]).size();
    // Needs an answer from 'a' to 'd'; any other letter would index outside the four choices.
    const std::size_t right = static_cast<std::size_t>(q.answer - 'a');
    ++figures.questions;
    const auto longest = *std::max_element(lengths.begin(), lengths.end());
    const auto shortest = *std::min_element(lengths.begin(), lengths.end());
    // With a tie at the top no choice is strictly longest: the question adds nothing either way.
    if (std::count(lengths.begin(), lengths.end(), longest) == 1)
        figures.longest.add(lengths[right] == longest, OneIn4);
    if (std::count(lengths.begin(), lengths.end(), shortest) == 1)
        figures.shortest.add(lengths[right] == shortest, OneIn4);
}

void addNumbers(NumberFigures& figures, const SourceQuestion& q) {
    std::array<long, quiz::ChoiceCount> values{};
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto value = choiceNumber(q.choices[i]);
        // One choice that is not a number drops the whole question, before it is counted.
        if (!value) return;
        values[i] = *value;
    }
    const long right = values[static_cast<std::size_t>(q.answer - 'a')];
    const long low = *std::min_element(values.begin(), values.end());
    const long high = *std::max_element(values.begin(), values.end());
    // The chance of a class is the share of the choices in it, so ties are allowed for. With 3, 3,
    // 7, 12 a blind guess is the smallest with 0.5, a middle one with 0.25 and the largest with
    // 0.25.
    const auto share = [&](auto inClass) {
        return static_cast<double>(std::count_if(values.begin(), values.end(), inClass)) * OneIn4;
    };
    ++figures.questions;
    figures.smallest.add(right == low, share([&](long v) { return v == low; }));
    figures.largest.add(right == high, share([&](long v) { return v == high; }));
    // When all four values are equal there is no middle: the chance is 0 and the tally stays as it
    // was.
    figures.middle.add(right != low && right != high, share([&](long v) { return v != low && v != high; }));
}

}  // namespace

// chance * (1 - chance) is the variance of a single yes-or-no trial. Summing it treats the
// questions as independent and lets trials with different chances share one tally.
void ChanceCount::add(bool happened, double chance) {
    count += happened ? 1 : 0;
    expected += chance;
    variance += chance * (1 - chance);
}

// How many standard deviations the count lies from its expected value. For 100 questions at 1/4,
// 25 are expected with a variance of 18.75, so a count of 40 gives about +3.5. An empty tally
// gives 0 instead of a division by zero.
double ChanceCount::deviations() const { return variance > 0 ? (count - expected) / std::sqrt(variance) : 0.0; }

// Gives a value only when the choice holds exactly one run of number words: "Forty days" is 40, "7
// and 12" is none. The words are cut at their dashes first, then each part is tested and added up.
std::optional<long> choiceNumber(const std::string& choice) {
    const std::vector<std::string> words = splitWords(choice);
    // "Twenty-four" is one number of two words.
    std::vector<std::string> parts;
    for (const auto& w : words) {
        std::size_t start = 0;
        for (std::size_t dash = w.find('-'); dash != std::string::npos; dash = w.find('-', start)) {
            parts.push_back(w.substr(start, dash - start));
            start = dash + 1;
        }
        // The rest after the last dash, or the whole word when it has none.
        parts.push_back(w.substr(start));
    }
    int runs = 0;
    long current = 0;
    long total = 0;
    bool inRun = false;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const auto token = numberToken(parts[i]);
        if (token) {
            // Only the step into a run is counted, so "two hundred" is one run of two tokens.
            if (!inRun) ++runs;
            inRun = true;
            tokenValue(*token, current, total);
            continue;
        }
        // "two hundred and fifty" stays one number; "7 and 12" are two.
        const bool joins = inRun && parts[i] == "and" && i > 0 && i + 1 < parts.size() &&
                           (numberToken(parts[i - 1]) == "hundred" || numberToken(parts[i - 1]) == "thousand") &&
                           numberToken(parts[i + 1]);
        // A joining "and" leaves inRun set, so the number after it goes on adding to the same
        // value instead of opening a second run.
        if (!joins) inRun = false;
    }
    // current and total are not reset between runs; with a second run the mixed sum is thrown away
    // here.
    if (runs != 1) return std::nullopt;
    return total + current;
}

// An empty result means that the right choice does not stand out. Only a right choice with more
// words is looked for, not one with fewer.
std::string wordyAnswerReason(const SourceQuestion& question) {
    const std::size_t right = static_cast<std::size_t>(question.answer - 'a');
    const std::size_t rightWords = splitWords(question.choices[right]).size();
    std::size_t mostOther = 0;
    for (std::size_t i = 0; i < question.choices.size(); ++i) {
        if (i != right) mostOther = std::max(mostOther, splitWords(question.choices[i]).size());
    }
    const std::string quoted = "the right choice \"" + trimmed(question.choices[right]) + "\"";
    // Tested first, because one word against several already stands out with a lead of one.
    // Otherwise a lead of two is needed: 3 words against 2 pass, 4 against 2 do not.
    if (rightWords > 1 && mostOther == 1) return quoted + " is the only one of more than one word";
    if (rightWords >= mostOther + 2)
        return quoted + " has " + std::to_string(rightWords) + " words, the others at most " +
               std::to_string(mostOther);
    return {};
}

// The length rows come out in a fixed order: one for each file, then the levels, then the whole
// bank. Only the level and whole-bank rows are marked as limited; the file rows are there to be
// read.
CraftReport makeCraftReport(const std::vector<NamedBank>& bank) {
    CraftReport report;
    std::array<LengthFigures, quiz::LevelCount> levels;
    for (std::size_t l = 0; l < levels.size(); ++l) {
        levels[l].label = "level " + std::to_string(l + 1);
        levels[l].limited = true;
    }
    LengthFigures all;
    all.label = "all";
    all.limited = true;
    for (const auto& file : bank) {
        LengthFigures category;
        category.label = std::filesystem::path(file.file).filename().string();
        LetterRuns runs;
        runs.file = file.file;
        int run = 0;
        for (std::size_t i = 0; i < file.questions.size(); ++i) {
            const SourceQuestion& q = file.questions[i];
            addLengths(category, q);
            // A question whose level is out of range still counts for its file and for the whole
            // bank.
            if (q.level >= 1 && q.level <= quiz::LevelCount)
                addLengths(levels[static_cast<std::size_t>(q.level - 1)], q);
            addLengths(all, q);
            addNumbers(report.numbers, q);
            if (const std::string reason = wordyAnswerReason(q); !reason.empty())
                report.wordyAnswers.push_back({file.file, q.line, reason});
            // The first question of a file has no letter before it, so repeats are not counted
            // from one file to the next. They are counted across a change of level.
            if (i > 0) runs.repeats.add(q.answer == file.questions[i - 1].answer, OneIn4);
            // The test for the last question comes first and keeps the look at the next one within
            // the list.
            const bool ends = i + 1 == file.questions.size() || file.questions[i + 1].answer != q.answer;
            ++run;
            if (ends) {
                // The run's length is the index, so slot 0 stays 0. The letters a a b c c c have
                // runs of 2, 1 and 3 and leave 0, 1, 1, 1.
                if (runs.runsOfLength.size() <= static_cast<std::size_t>(run)) runs.runsOfLength.resize(run + 1);
                ++runs.runsOfLength[static_cast<std::size_t>(run)];
                run = 0;
            }
        }
        report.lengths.push_back(std::move(category));
        report.runs.push_back(std::move(runs));
    }
    report.lengths.insert(report.lengths.end(), levels.begin(), levels.end());
    report.lengths.push_back(std::move(all));
    return report;
}

std::string formatCraftReport(const CraftReport& report) {
    std::string out =
        "The right choice against chance: times, chance, standard deviations\n"
        "                   questions   strictly longest   strictly shortest\n";
    // snprintf cuts a row that would not fit, so a very long file name shortens its row instead of
    // running past the buffer.
    char line[160];
    for (const auto& f : report.lengths) {
        std::snprintf(line, sizeof line, "  %-16s %9d   %s   %s\n", f.label.c_str(), f.questions,
                      countText(f.longest).c_str(), countText(f.shortest).c_str());
        out += line;
    }
    const NumberFigures& n = report.numbers;
    std::snprintf(line, sizeof line, "Among four numbers (%d questions): smallest %s, middle %s, largest %s\n",
                  n.questions, countText(n.smallest).c_str(), countText(n.middle).c_str(),
                  countText(n.largest).c_str());
    out += line;
    // Each one is also a problem of its own, with its line.
    out += "Right choices that stand out by their words: " + std::to_string(report.wordyAnswers.size()) + "\n";
    out += "Answer letters in file order: runs of 1, 2, 3 ... letters; repeats against chance\n";
    for (const auto& r : report.runs) {
        out += "  " + r.file + ":";
        // Starts at 1, as no run has length 0; the numbers printed are how many runs had 1 letter,
        // 2 letters and so on.
        for (std::size_t k = 1; k < r.runsOfLength.size(); ++k) out += " " + std::to_string(r.runsOfLength[k]);
        out += ";  repeats " + countText(r.repeats) + "\n";
    }
    return out;
}

std::vector<Problem> craftProblems(const CraftReport& report) {
    std::vector<Problem> problems;
    for (const auto& f : report.lengths) {
        // Rows for single files are passed over here, though the printed report shows them.
        if (!f.limited) continue;
        // "all" is the label makeCraftReport gives the whole-bank row; changing it there alone
        // would make this text read "at all".
        const std::string where = f.label == "all" ? "over the whole bank" : "at " + f.label;
        checkLimit(problems, BankName, f.longest, "the right choice is the strictly longest " + where);
        checkLimit(problems, BankName, f.shortest, "the right choice is the strictly shortest " + where);
    }
    checkLimit(problems, BankName, report.numbers.smallest, "among four numbers the right one is the smallest");
    checkLimit(problems, BankName, report.numbers.middle, "among four numbers the right one is a middle one");
    checkLimit(problems, BankName, report.numbers.largest, "among four numbers the right one is the largest");
    // These carry their own file and line already and are passed on without a limit: a single one
    // is a problem.
    problems.insert(problems.end(), report.wordyAnswers.begin(), report.wordyAnswers.end());
    // Judged file by file, so the problem names the file and not the whole bank.
    for (const auto& r : report.runs)
        checkLimit(problems, r.file, r.repeats, "an answer letter repeats the one before it");
    return problems;
}

}  // namespace questionbank
