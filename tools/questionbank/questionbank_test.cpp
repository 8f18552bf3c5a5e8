#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tools/questionbank/bank_source.hpp"

namespace questionbank {
namespace {

// A valid source of 4 x 30 questions; `edit` may change line n (1-based) of the result.
std::string validSource() {
    std::ostringstream s;
    const char letters[] = "abcdbadcacbdcadbdbcadcbabdacdb";  // 30, spread 8/8/7/7, no runs or cycles
    // Runs on through all four levels, so no two questions have the same text; a repeat would
    // count as a duplicate in checkBank.
    int n = 0;
    for (int level = 1; level <= 4; ++level) {
        s << "level " << level << "\n\n";
        for (int i = 0; i < 30; ++i, ++n) {
            s << "q: Question number " << n << " of the test bank?\n"
              << "a: First " << n << "\nb: Second\nc: Third\nd: Fourth\n"
              << "answer: " << letters[i] << "\nref: Gen. 1:" << (i + 1) << "\n\n";
        }
    }
    return s.str();
}

std::string replaceLine(const std::string& text, int lineNumber, const std::string& line) {
    std::istringstream in(text);
    std::ostringstream out;
    std::string current;
    // Lines count from 1, and a number beyond the end changes nothing.
    for (int n = 1; std::getline(in, current); ++n) out << (n == lineNumber ? line : current) << "\n";
    return out.str();
}

TEST(QuestionSource, AValidSourceCompilesToTheFixedRecordsAndBack) {
    const auto bank = parseBankSource(validSource(), "cat1.txt");
    ASSERT_TRUE(bank.problems.empty()) << bank.problems.front().text();
    ASSERT_EQ(bank.questions.size(), 120u);
    const std::string bytes = compileCategory(bank.questions);
    // 120 records of 214 bytes: 80 for the question, four choices of 30, one answer letter and 13
    // for the reference.
    ASSERT_EQ(bytes.size(), 25680u);
    // The question has 35 characters and is filled up with 45 blanks. The answer letter follows
    // the question and choices at 80 + 4 * 30 = 200.
    EXPECT_EQ(bytes.substr(0, 80), (std::string("Question number 0 of the test bank?") + std::string(45, ' ')));
    EXPECT_EQ(bytes.substr(200, 14), "aGen. 1:1     ");
    EXPECT_EQ(bytes.substr(214 * 30 + 200, 1), "a") << "record 31 is the first of level 2";
    const auto again = parseBankSource(decompileCategory(bytes, 1), "back.txt");
    ASSERT_TRUE(again.problems.empty());
    EXPECT_EQ(compileCategory(again.questions), bytes);
}

TEST(QuestionSource, RefusalsNameTheLineAndTheReason) {
    // Line 3 is the first "q:", 4-7 its choices, 8 the answer, 9 the reference.
    struct Case {
        int line;
        std::string replacement;
        int reportedLine;
        std::string reason;
    };
    // The first two are one character over their width, 81 for 80 and 31 for 30; the reference has
    // 15 for 13. The quotes are typographic ones in UTF-8, which code page 437 does not have.
    const Case cases[] = {
        {3, "q: " + std::string(81, 'x'), 3, "longer than its width of 80"},
        {4, "a: " + std::string(31, 'x'), 4, "longer than its width of 30"},
        {9, "ref: Gen. 10:10-11:2", 9, "longer than its width of 13"},
        {8, "answer: e", 8, "one of the letters a, b, c, d"},
        {8, "answer: A", 8, "one of the letters a, b, c, d"},
        {5, "b: \xE2\x80\x9Cquoted\xE2\x80\x9D", 5, "cannot be shown in code page 437"},
        {6, "d: misplaced", 6, "expected \"c:\""},
        {1, "level 2", 1, "expected \"level 1\""},
    };
    for (const Case& c : cases) {
        const auto bank = parseBankSource(replaceLine(validSource(), c.line, c.replacement), "cat2.txt");
        ASSERT_FALSE(bank.problems.empty()) << c.replacement;
        // Looks at the first problem only, because one bad line may bring on others after it.
        const Problem& p = bank.problems.front();
        EXPECT_EQ(p.line, c.reportedLine) << c.replacement;
        EXPECT_NE(p.reason.find(c.reason), std::string::npos) << c.replacement << " -> " << p.text();
        EXPECT_EQ(p.file, "cat2.txt");
    }
}

TEST(QuestionSource, ALevelWithOtherThanThirtyQuestionsIsRefused) {
    std::string text = validSource();
    // Drop the last question of level 1 (its 8 lines and the blank after it).
    const std::size_t level2 = text.find("level 2");
    // Searches backwards from the next level's heading, which finds the last question before it.
    const std::size_t lastQuestion = text.rfind("q: ", level2);
    text.erase(lastQuestion, level2 - lastQuestion);
    const auto bank = parseBankSource(text, "cat3.txt");
    ASSERT_EQ(bank.problems.size(), 1u);
    EXPECT_EQ(bank.problems[0].line, 1);
    EXPECT_NE(bank.problems[0].reason.find("has 29 questions"), std::string::npos);
}

// VERSE_TABLE is a path that the build must define. A failed load is recorded as a test failure
// and yields an empty table, so the caller does not read through a missing one.
bible::VerseTable verses() {
    std::string error;
    auto table = bible::loadVerseTable(VERSE_TABLE, error);
    EXPECT_TRUE(table) << error;
    return table ? *table : bible::VerseTable{};
}

TEST(BankCheck, ReferencesMustNameAnExistingVerse) {
    const bible::VerseTable table = verses();
    ASSERT_EQ(table.books.size(), 66u);
    struct Case {
        const char* reference;
        bool good;
    };
    // Good and bad stand side by side at the edges: Psalm 119 ends at verse 176, Genesis at 50:26,
    // and Jude has a single chapter. The others vary the form: a missing period, no verse, a range
    // running backwards, a full book name.
    const Case cases[] = {
        {"Gen. 6:14", true},    {"1 Sam. 17:49", true},  {"Song 2:1", true},      {"Rev. 21:21", true},
        {"Ps. 119:176", true},  {"Ps. 119:177", false},  {"Jude 1:25", true},     {"Jude 2:1", false},
        {"Gen. 50:26", true},   {"Gen. 51:1", false},    {"Gen 6:14", false},     {"Gen. 6", false},
        {"Gen. 6:14-16", true}, {"Gen. 6:16-14", false}, {"Genesis 6:14", false}, {"Obad. 1:21", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(referenceProblem(c.reference, table).empty(), c.good)
            << c.reference << ": " << referenceProblem(c.reference, table);
    }
}

TEST(BankCheck, DuplicatesAcrossFilesAndUnevenOrPatternedLettersAreFound) {
    const bible::VerseTable table = verses();
    auto bank = parseBankSource(validSource(), "cat1.txt");
    ASSERT_TRUE(bank.problems.empty());
    NamedBank first{"cat1.txt", bank.questions};
    EXPECT_TRUE(checkBank({first}, table).empty());

    NamedBank second{"cat2.txt", bank.questions};
    // Makes the other questions differ from the first file's. Their choices and references stay
    // the same, and the single problem expected below shows that these may repeat.
    for (auto& q : second.questions) q.question = "Other " + q.question;
    second.questions[5].question = "QUESTION number 0, of the test bank";  // same words, other case and punctuation
    auto problems = checkBank({first, second}, table);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].file, "cat2.txt");
    EXPECT_NE(problems[0].reason.find("cat1.txt:3"), std::string::npos) << problems[0].text();

    NamedBank uneven{"cat3.txt", bank.questions};
    // validSource has 8 of its most frequent letters in a level and passes; 9 is too many.
    for (int i = 0; i < 30; ++i) uneven.questions[i].answer = "abcdbadcacbdcadbdbcadcbabdacaa"[i];  // 9 a
    // Starts with abc three times over. The index is shifted so that each level reads its own
    // string from the beginning.
    for (int i = 30; i < 60; ++i) uneven.questions[i].answer = "abcabcabcdbdcadbdbcadcbabdacdb"[i - 30];
    for (int i = 60; i < 90; ++i) uneven.questions[i].answer = "abbbcdbadcacdcadbdbcadcbabdacd"[i - 60];
    problems = checkBank({uneven}, table);
    // Joined into one text, because only the presence of the three messages matters, not their
    // order or number.
    std::string all;
    for (const auto& p : problems) all += p.text() + "\n";
    EXPECT_NE(all.find("level 1 has the answer a 9 times"), std::string::npos) << all;
    EXPECT_NE(all.find("level 2 repeats a cycle of 3"), std::string::npos) << all;
    EXPECT_NE(all.find("level 3 has three answers b in a row"), std::string::npos) << all;
}

}  // namespace
}  // namespace questionbank
