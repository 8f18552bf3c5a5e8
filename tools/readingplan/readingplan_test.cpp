#include "plan.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <sstream>
#include <string>
#include <vector>

namespace readingplan {
namespace {

// 26 verses: a book of two chapters, psalms, a long name and a one-chapter book.
constexpr const char* fixtureTable =
    "# book, name, chapter, verses\n"
    "8\tRuth\t1\t4\n"
    "8\tRuth\t2\t3\n"
    "19\tPsalms\t1\t2\n"
    "19\tPsalms\t2\t3\n"
    "19\tPsalms\t3\t4\n"
    "22\tSong of Solomon\t1\t3\n"
    "22\tSong of Solomon\t2\t2\n"
    "31\tObadiah\t1\t5\n";

VerseTable fixture() {
    std::istringstream in(fixtureTable);
    std::string error;
    auto table = parseVerseTable(in, error);
    EXPECT_TRUE(table) << error;
    return table ? *table : VerseTable{};
}

const std::vector<std::string> goodPlan{
    "Ruth 1-2", "Psalms 1:1-2:2", "Psalms 2:3-3:4", "Song of Solomon 1-2", "Obadiah",
};

TEST(VerseTable, IndexesChaptersAndRejectsMalformedTables) {
    VerseTable table = fixture();
    EXPECT_EQ(table.totalVerses, 26);
    ASSERT_EQ(table.books.size(), 4u);
    EXPECT_EQ(verseIndex(table, 8, 1, 1), 0);
    EXPECT_EQ(verseIndex(table, 19, 2, 3), 11);
    EXPECT_EQ(verseIndex(table, 31, 1, 5), 25);
    EXPECT_EQ(verseIndex(table, 19, 1, 3), -1);
    EXPECT_EQ(verseIndex(table, 1, 1, 1), -1);

    struct Case {
        const char* text;
        const char* error;
    };
    for (const Case& c : {
             Case{"8\tRuth\t1\t4\n9\tRuth\t1\t3\n", "book 9 is 1 Samuel, not Ruth"},
             Case{"8\tRuth\t1\t4\n8\tRuth\t3\t3\n", "out of sequence"},
             Case{"19\tPsalms\t1\t4\n8\tRuth\t1\t3\n", "books out of order"},
             Case{"8\tRuth\t2\t4\n", "does not start at chapter 1"},
             Case{"8 Ruth 1 4\n", "separated by tabs"},
             Case{"8\tRuth\t1\t0\n", "separated by tabs"},
             Case{"# nothing\n", "no chapters"},
         }) {
        std::istringstream in(c.text);
        std::string error;
        EXPECT_FALSE(parseVerseTable(in, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave: " << error;
    }
}

TEST(ParseReference, ReadsBooksChaptersAndVerseRanges) {
    VerseTable table = fixture();
    struct Case {
        const char* text;
        std::vector<Segment> segments;
    };
    for (const Case& c : {
             Case{"Ruth 1-2", {{8, 1, 1, 2, 3}}},
             Case{"Ruth 2", {{8, 2, 1, 2, 3}}},
             Case{"Ruth 1:3", {{8, 1, 3, 1, 3}}},
             Case{"Psalm 2:2-3", {{19, 2, 2, 2, 3}}},
             Case{"Psalms 1:2-3:1", {{19, 1, 2, 3, 1}}},
             Case{"Ps. 3", {{19, 3, 1, 3, 4}}},
             Case{"Ps. 1-2", {{19, 1, 1, 2, 3}}},
             Case{"Ruth 2; Psalm 1; Song 1:2", {{8, 2, 1, 2, 3}, {19, 1, 1, 1, 2}, {22, 1, 2, 1, 2}}},
             Case{"Song of Solomon 2", {{22, 2, 1, 2, 2}}},
             Case{"Obadiah", {{31, 1, 1, 1, 5}}},
             Case{"Obad. 1:2-4", {{31, 1, 2, 1, 4}}},
         }) {
        ParsedReference parsed = parseReference(c.text, table);
        ASSERT_EQ(parsed.error, "") << c.text;
        ASSERT_EQ(parsed.segments.size(), c.segments.size()) << c.text;
        for (std::size_t i = 0; i < c.segments.size(); ++i) {
            const Segment& got = parsed.segments[i];
            const Segment& want = c.segments[i];
            EXPECT_EQ(got.book, want.book) << c.text;
            EXPECT_EQ(got.firstChapter, want.firstChapter) << c.text;
            EXPECT_EQ(got.firstVerse, want.firstVerse) << c.text;
            EXPECT_EQ(got.lastChapter, want.lastChapter) << c.text;
            EXPECT_EQ(got.lastVerse, want.lastVerse) << c.text;
        }
    }
}

TEST(ParseReference, SaysWhatIsWrong) {
    VerseTable table = fixture();
    struct Case {
        const char* text;
        const char* error;
    };
    for (const Case& c : {
             Case{"", "empty"},
             Case{"Ruth", "without a chapter"},
             Case{"Ruth 3", "has no chapter 3"},
             Case{"Ruth 1:5", "has no verse 5"},
             Case{"Ruth 1:2-2:4", "has no verse 4"},
             Case{"Ruth 2-1", "runs backwards"},
             Case{"Ruth 1:3-2", "runs backwards"},
             Case{"Ruth 0", "no chapter number"},
             Case{"Ruth 1,2", "unexpected \",2\""},
             Case{"Ruth 1-", "no chapter number after '-'"},
             Case{"Ruth 1;Psalm 1", "separated by \"; \""},
             Case{"Ruth 1; ", "separated by \"; \""},
             Case{"Genesis 1", "Genesis is not in the verse table"},
             Case{"Rut 1", "no book name"},
             Case{"Ruth  1", "no chapter number"},
             Case{"Psalms 2", "one psalm is \"Psalm\""},
             Case{"Psalm 1-2", "several are \"Psalms\""},
             Case{"Psalm 1:1-2:1", "several are \"Psalms\""},
         }) {
        ParsedReference parsed = parseReference(c.text, table);
        EXPECT_TRUE(parsed.segments.empty()) << c.text;
        EXPECT_NE(parsed.error.find(c.error), std::string::npos) << c.text << " gave: " << parsed.error;
    }
}

TEST(FormatReading, UsesFullNamesUnlessTheReadingIsTooLong) {
    VerseTable table = fixture();
    struct Case {
        int first;
        int last;
        const char* text;
    };
    for (const Case& c : {
             Case{0, 6, "Ruth 1-2"},
             Case{0, 3, "Ruth 1"},
             Case{2, 4, "Ruth 1:3-2:1"},
             Case{4, 4, "Ruth 2:1"},
             Case{7, 8, "Psalm 1"},
             Case{7, 9, "Psalms 1:1-2:1"},
             Case{10, 11, "Psalm 2:2-3"},
             Case{4, 8, "Ruth 2; Psalm 1"},
             Case{16, 20, "Song of Solomon 1-2"},
             Case{12, 20, "Ps. 3; Song 1-2"},
             Case{19, 25, "Song 2; Obad."},
             Case{19, 23, "Song 2; Obad. 1:1-3"},
             Case{21, 25, "Obadiah"},
         }) {
        EXPECT_EQ(formatReading(table, c.first, c.last), c.text);
    }
}

TEST(CheckPlan, AcceptsAPlanThatReadsEveryVerseOnceInOrder) {
    VerseTable table = fixture();
    EXPECT_TRUE(checkPlan(table, goodPlan, 5).empty());
    EXPECT_TRUE(checkPlan(table, {"Ruth 1-2", "Psalms 1-2", "Ps. 3; Song 1-2", "Obadiah"}, 4).empty());
}

TEST(CheckPlan, ReportsTheLineAndReason) {
    VerseTable table = fixture();
    struct Case {
        const char* what;
        std::vector<std::string> plan;
        int line;
        const char* reason;
    };
    for (const Case& c : {
             Case{"skipped verse",
                  {"Ruth 1-2", "Psalms 1:1-2:1", "Psalms 2:3-3:4", "Song of Solomon 1-2", "Obadiah"},
                  3,
                  "skips Psalms 2:2"},
             Case{"repeated verse",
                  {"Ruth 1-2", "Psalms 1:1-2:2", "Psalms 2:2-3:4", "Song of Solomon 1-2", "Obadiah"},
                  3,
                  "repeats Psalms 2:2"},
             Case{"repeated inside one reading",
                  {"Ruth 1-2; Ruth 2:3", "Psalms 1:1-2:2", "Psalms 2:3-3:4", "Song of Solomon 1-2", "Obadiah"},
                  1,
                  "repeats Ruth 2:3"},
             Case{"out of order",
                  {"Ruth 1-2", "Psalms 2:3-3:4", "Psalms 1:1-2:2", "Song of Solomon 1-2", "Obadiah"},
                  3,
                  "out of order: Psalms 1:1 comes after Psalms 3:4"},
             Case{"too long",
                  {"Ruth 1-2", "Psalms 1:1-2:2", "Psalms 2:3-3:4", "Song of Solomon 1-2; Obadiah"},
                  4,
                  "is 28 characters, more than 20"},
             Case{"not ASCII", {"Ruth 1\xe2\x80\x93" "2"}, 1, "not printable ASCII"},
             Case{"carriage return", {"Ruth 1-2\r"}, 1, "not printable ASCII"},
             Case{"unreadable", {"Ruth 1-2", "Psalms one"}, 2, "no chapter number after Psalms"},
             Case{"short name that fits in full", {"Ruth 1-2", "Ps. 1-2"}, 2, "should be written \"Psalms 1-2\""},
             Case{"mixed names", {"Ruth 1-2", "Psalms 1-2", "Psalm 3; Song 1-2"}, 3,
                  "should be written \"Ps. 3; Song 1-2\""},
             Case{"chapters written as verses", {"Ruth 1:1-2:3"}, 1, "should be written \"Ruth 1-2\""},
             Case{"ends early", {"Ruth 1-2", "Psalms 1:1-2:2", "Psalms 2:3-3:4", "Song of Solomon 1-2"}, 0,
                  "never reads Obadiah 1:1 to Obadiah 1:5"},
             Case{"wrong count", {"Ruth 1-2", "Psalms 1-2", "Ps. 3; Song 1-2", "Obadiah"}, 0,
                  "has 4 readings, expected 5"},
             Case{"trailing blank line",
                  {"Ruth 1-2", "Psalms 1:1-2:2", "Psalms 2:3-3:4", "Song of Solomon 1-2", "Obadiah", ""},
                  6,
                  "empty reading"},
         }) {
        std::vector<PlanProblem> problems = checkPlan(table, c.plan, 5);
        bool found = false;
        std::string all;
        for (const PlanProblem& p : problems) {
            all += std::to_string(p.line) + ": " + p.reason + "\n";
            found = found || (p.line == c.line && p.reason.find(c.reason) != std::string::npos);
        }
        EXPECT_TRUE(found) << c.what << "; problems:\n" << all;
    }
}

// Squared distance from the mean length of the least uneven plan that cuts
// only between chapters and writes every reading in 20 characters: found by
// trying every set of chapter lines, so it does not lean on the generator.
double bestChapterLinePlan(const VerseTable& table, int count) {
    std::vector<int> lines;  // first verse of every chapter but the first
    for (std::size_t c = 1; c < table.chapters.size(); ++c) lines.push_back(table.chapters[c].firstVerse);
    double mean = static_cast<double>(table.totalVerses) / count;
    double best = -1.0;
    for (unsigned mask = 0; mask < (1u << lines.size()); ++mask) {
        if (std::popcount(mask) != count - 1) continue;
        std::vector<int> cuts{0};
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (mask & (1u << i)) cuts.push_back(lines[i]);
        }
        cuts.push_back(table.totalVerses);
        double spread = 0.0;
        bool fits = true;
        for (std::size_t r = 0; r + 1 < cuts.size(); ++r) {
            fits = fits && formatReading(table, cuts[r], cuts[r + 1] - 1).size() <= 20;
            spread += (cuts[r + 1] - cuts[r] - mean) * (cuts[r + 1] - cuts[r] - mean);
        }
        if (fits && (best < 0.0 || spread < best)) best = spread;
    }
    return best;
}

TEST(GeneratePlan, CutsTheTableIntoBalancedReadingsThatPassTheCheck) {
    VerseTable table = fixture();
    // The whole fixture in one reading cannot be written in 20 characters.
    EXPECT_TRUE(generatePlan(table, 1).empty());
    for (int count : {3, 4, 5, 6}) {
        PlanStats stats;
        std::vector<std::string> plan = generatePlan(table, count, &stats);
        ASSERT_EQ(plan.size(), static_cast<std::size_t>(count));
        for (const PlanProblem& p : checkPlan(table, plan, count)) {
            ADD_FAILURE() << count << " readings, line " << p.line << ": " << p.reason;
        }
        ASSERT_EQ(stats.lengths.size(), plan.size());
        double mean = static_cast<double>(table.totalVerses) / count;
        double spread = 0.0;
        for (int n : stats.lengths) spread += (n - mean) * (n - mean);
        double best = bestChapterLinePlan(table, count);
        ASSERT_GE(best, 0.0) << count << " readings";
        // Cutting inside a chapter is allowed only when it buys balance.
        EXPECT_LE(spread, best + 1e-9) << count << " readings";
        if (stats.chapterSplits == 0) {
            EXPECT_NEAR(spread, best, 1e-9) << count << " readings";
        }
    }
}

TEST(GeneratePlan, SplitsOnlyAChapterTooLongForOneDay) {
    std::istringstream in("19\tPsalms\t1\t30\n19\tPsalms\t2\t30\n19\tPsalms\t3\t60\n");
    std::string error;
    auto table = parseVerseTable(in, error);
    ASSERT_TRUE(table) << error;
    EXPECT_EQ(generatePlan(*table, 2), (std::vector<std::string>{"Psalms 1-2", "Psalm 3"}));
    EXPECT_EQ(generatePlan(*table, 4),
              (std::vector<std::string>{"Psalm 1", "Psalm 2", "Psalm 3:1-30", "Psalm 3:31-60"}));
}

}  // namespace
}  // namespace readingplan
