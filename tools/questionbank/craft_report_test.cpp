/*
 * Builds an in-memory bank that stays inside the limits, then spoils a fresh copy of it in one way
 * at a time and looks for the matching message in what craftProblems makes of makeCraftReport's
 * figures. Two further tests look below the messages: one reads the counts and expected values of
 * two questions with ties, the other gives single choices to choiceNumber. The edits lean on where
 * evenFile puts its longest choice, its shortest choice and its answer letters, so a change there
 * shifts the counts the table expects.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tools/questionbank/craft_report.hpp"

namespace questionbank {
namespace {

// One file of 4 x 30 questions where the longest choice and the shortest go round the letters
// and the answer letters repeat about as often as chance has them: nothing stands out.
NamedBank evenFile() {
    const std::string letters = "abbcdacdbadccbaddabcbdacabdcca";  // 30, seven repeats
    NamedBank file{"cat1.txt", {}};
    for (int n = 0; n < 120; ++n) {
        SourceQuestion q;
        // Made-up source lines, nine apart: question 5 gets 3 + 9 * 5 = 48, the line the two-word
        // case expects in its message.
        q.line = 3 + 9 * n;
        q.level = n / 30 + 1;
        q.question = "Question " + std::to_string(n);
        q.choices = {"Bravo", "Delta", "Bravo", "Delta"};
        // The longest sits at n % 4 and the shortest two places on, so they never fall on the same
        // choice. Against the letters this makes the right choice the longest 26 times in 120 and
        // the shortest 26 times, where chance gives 30.
        q.choices[static_cast<std::size_t>(n % 4)] = "Longest";
        q.choices[static_cast<std::size_t>((n + 2) % 4)] = "Ox";
        q.answer = letters[static_cast<std::size_t>(n % 30)];
        q.reference = "Gen. 1:1";
        file.questions.push_back(q);
    }
    return file;
}

// Gives a reference, so an edit can write through it. It follows the answer letter as it stands at
// the call, which must be a to d.
std::string& right(SourceQuestion& q) { return q.choices[static_cast<std::size_t>(q.answer - 'a')]; }

// The right choice changes places with the choice that reads `text`.
void swapInto(SourceQuestion& q, const std::string& text) {
    for (auto& choice : q.choices) {
        // `text` may refer to one of q's own choices, and then reads differently after the swap.
        // That does no harm here, since the moved "Ox" occurs once in a question and no later
        // choice matches it.
        if (choice == text) std::swap(choice, right(q));
    }
}

void setWrong(SourceQuestion& q, const std::string& text) {
    for (auto& choice : q.choices) {
        // Compares addresses and not words, so the right choice is kept even when a wrong one
        // reads the same.
        if (&choice != &right(q)) choice = text;
    }
}

std::string allProblems(const std::vector<Problem>& problems) {
    std::string out;
    for (const auto& p : problems) out += p.text() + "\n";
    return out;
}

TEST(CraftReport, AnEvenBankPassesAndEachLimitFailsOnItsFixture) {
    ASSERT_EQ(allProblems(craftProblems(makeCraftReport({evenFile()}))), "");
    struct Case {
        const char* name;
        std::function<void(std::vector<SourceQuestion>&)> edit;
        const char* problem;
    };
    const Case cases[] = {
        {"one level's right choices all longest",
         [](auto& qs) {
             // 30 right against 7.5 expected, with a standard deviation of sqrt(30 * 3/16) = 2.4,
             // is more than nine deviations off.
             for (int n = 30; n < 60; ++n) swapInto(qs[n], "Longest");
         },
         "strictly longest at level 2 30 times against 7.5"},
        {"every level a little over, the bank far over",
         [](auto& qs) {
             // None of these six questions had the longest as its right choice, so each level
             // gains 6 and the bank goes from 26 to 50. The fullest level has 14 against 7.5,
             // still within three deviations (7.1), while the bank is 20 over with a limit of
             // 14.2.
             for (int level = 0; level < 4; ++level) {
                 for (int n : {2, 3, 4, 5, 8, 9}) swapInto(qs[30 * level + n], "Longest");
             }
         },
         "strictly longest over the whole bank 50 times against 30.0"},
        {"right choices never the shortest",
         [](auto& qs) {
             for (auto& q : qs) {
                 if (right(q) == "Ox") swapInto(q, q.answer == 'a' ? q.choices[1] : q.choices[0]);
             }
         },
         "strictly shortest over the whole bank 0 times against 30.0"},
        {"numbers whose right one is always in the middle",
         [](auto& qs) {
             for (int n = 0; n < 40; ++n) {
                 // The values are 7, 12, 40 and 250, and the 12 is moved to the answer's place.
                 // Two of four values are middle ones, so a guess gets one half the time: 20 in
                 // 40.
                 qs[n].choices = {"7", "About 12", "Forty", "Two hundred and fifty"};
                 std::swap(qs[n].choices[1], qs[n].choices[static_cast<std::size_t>(qs[n].answer - 'a')]);
             }
         },
         "among four numbers the right one is a middle one 40 times against 20.0"},
        {"numbers whose right one is never the smallest",
         [](auto& qs) {
             // Forty questions are enough for a zero to count: 10 expected with a deviation of 2.7
             // is 3.7 deviations. With twenty it would be 5 against 1.9, inside the limit.
             for (int n = 0; n < 40; ++n) {
                 qs[n].choices = {"1", "20", "300", "4,000"};
                 const auto right = static_cast<std::size_t>(qs[n].answer - 'a');
                 std::swap(qs[n].choices[right], qs[n].choices[static_cast<std::size_t>(1 + n % 3)]);
             }
         },
         "the right one is the smallest 0 times against 10.0"},
        {"numbers whose right one is always the largest",
         [](auto& qs) {
             for (int n = 0; n < 40; ++n) {
                 qs[n].choices = {"Twenty-four", "Three", "Seventy", "Six"};
                 std::swap(qs[n].choices[2], qs[n].choices[static_cast<std::size_t>(qs[n].answer - 'a')]);
             }
         },
         "the right one is the largest 40 times"},
        {"a lone right choice of two words", [](auto& qs) { right(qs[5]) = "Mary Magdalene"; },
         "cat1.txt:48: the right choice \"Mary Magdalene\" is the only one of more than one word"},
        {"a right choice two words longer than any other",
         [](auto& qs) {
             setWrong(qs[7], "The priests");
             right(qs[7]) = "The poor and stranger";
         },
         "has 4 words, the others at most 2"},
        {"letters that repeat too often",
         [](auto& qs) {
             // Letters in pairs repeat at every second place, 60 times. The first question has
             // none before it, so chance is 119 / 4 = 29.75.
             for (int n = 0; n < 120; ++n) qs[n].answer = "aabbccdd"[n % 8];
         },
         "an answer letter repeats the one before it 60 times against 29.8"},
        {"letters that never repeat",
         [](auto& qs) {
             for (int n = 0; n < 120; ++n) qs[n].answer = "abcd"[n % 4];
         },
         "an answer letter repeats the one before it 0 times"},
    };
    for (const Case& c : cases) {
        NamedBank file = evenFile();
        c.edit(file.questions);
        const std::string problems = allProblems(craftProblems(makeCraftReport({file})));
        // Searches for one message only, because an edit can break other limits too: new answer
        // letters also change which choice is right, and with it the length counts.
        EXPECT_NE(problems.find(c.problem), std::string::npos) << c.name << ":\n" << problems;
    }
}

TEST(CraftReport, TiesAddNothingAndGuessesMeetTiedNumbersAsTheyFall) {
    NamedBank file = evenFile();
    file.questions.resize(2);
    file.questions[0].choices = {"Long one", "Long one", "Mid", "S"};  // no strictly longest
    file.questions[0].answer = 'd';
    file.questions[1].choices = {"12", "12", "Thirty", "Forty"};  // two of the four are the smallest
    // 12 is the value of two choices, so a guess meets the smallest with chance 2/4, and 30 and 40
    // with 1/4 each. By length "Thirty" alone is longest, and the two "12" tie as shortest.
    file.questions[1].answer = 'b';
    const CraftReport report = makeCraftReport({file});
    const LengthFigures& all = report.lengths.back();
    EXPECT_EQ(all.label, "all");
    EXPECT_EQ(all.longest.count, 0);
    EXPECT_DOUBLE_EQ(all.longest.expected, 0.25) << "only the numbers' question has a strictly longest";
    EXPECT_EQ(all.shortest.count, 1);
    EXPECT_DOUBLE_EQ(all.shortest.expected, 0.25) << "only the first has a strictly shortest";
    ASSERT_EQ(report.numbers.questions, 1);
    EXPECT_EQ(report.numbers.smallest.count, 1);
    EXPECT_DOUBLE_EQ(report.numbers.smallest.expected, 0.5);
    EXPECT_DOUBLE_EQ(report.numbers.middle.expected, 0.25);
    EXPECT_DOUBLE_EQ(report.numbers.largest.expected, 0.25);
}

TEST(CraftReport, ChoicesHoldingOneNumberHaveItsValue) {
    struct Case {
        const char* choice;
        long value;  // -1: not one number
    };
    const Case cases[] = {
        {"12", 12},
        {"144,000", 144000},
        {"Forty", 40},
        {"Twenty-four", 24},
        {"About 3000", 3000},
        {"Over 12,000", 12000},
        {"Two hundred and fifty", 250},
        {"An hundred and twenty", 120},
        {"Three thousand", 3000},
        {"Two whole years", 2},
        {"Until seventy times seven", -1},
        {"Moses", -1},
        {"7 and 12", -1},
        {"12b", -1},
    };
    for (const Case& c : cases) {
        const auto value = choiceNumber(c.choice);
        // An empty result becomes -1, which no choice in the table has as its value.
        EXPECT_EQ(value.value_or(-1), c.value) << c.choice;
    }
}

}  // namespace
}  // namespace questionbank
