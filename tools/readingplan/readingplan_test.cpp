/*
 * Exercises the formatting, measuring, checking and generating of reading plans, mostly on one
 * small fixture table of 26 verses in four books. Expected texts are written out by hand for the
 * formatter and the checker, and goodPlan serves several tests as a plan known to pass. The
 * generator is instead compared with an exhaustive search over the same table, which shares
 * formatReading with it but not its way of choosing cuts. Verses are numbered from 0 across the
 * whole table, so changing the fixture shifts the numbers used in nearly all the cases.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testing/verse_fixture.hpp"
#include "tools/readingplan/plan.hpp"

namespace readingplan {
namespace {

using bible::parseVerseTable;

// Covers verses 0-6, 7-10, 11-15, 16-20 and 21-25. The longest reading has 7 verses and the
// shortest 4, a ratio of 1.75, which passes because the 1.5 limit applies only to a table with
// word counts.
const std::vector<std::string> goodPlan{
    "Ruth 1-2", "Psalms 1:1-2:2", "Psalms 2:3-3:4", "Song of Solomon 1-2", "Obadiah",
};

TEST(FormatReading, UsesFullNamesUnlessTheReadingIsTooLong) {
    VerseTable table = bible::fixtureTable();
    struct Case {
        int first;
        int last;
        const char* text;
    };
    // Ruth holds verses 0-6 with chapter 2 from 4, Psalms 7-15 with chapters from 7, 9 and 12, the
    // Song 16-20 with chapter 2 from 19, and Obadiah 21-25. Verses 12-20 in full would be "Psalm
    // 3; Song of Solomon 1-2", 28 characters, so both books are abbreviated, not just the longer
    // name. Obadiah has one chapter, so the whole book is written without a number.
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
             Case{4, 25, "Ruth 2-Obadiah"},
             Case{0, 12, "Ruth 1-Psalms 3:1"},
             Case{2, 20, "Ruth 1:3-Song 2"},
         }) {
        EXPECT_EQ(formatReading(table, c.first, c.last), c.text);
    }
}

TEST(FormatSpan, NamesTheWholeWeekWhenItFitsAndTheLargestPartWhenNot) {
    VerseTable table = bible::fixtureTable();
    BookStyle songAbbreviated{};
    songAbbreviated[22] = true;  // as a plan writes a book once one of its readings needs it
    struct Case {
        int first;
        int last;
        int width;
        const BookStyle& style;
        const char* text;
    };
    // Every book is written the plan's way, so a week too long for that keeps its largest part.
    for (const Case& c : {
             // A week is always named as one span: verses 4-8 give "Ruth 2-Psalm 1" here, where
             // formatReading gives "Ruth 2; Psalm 1". "Song of Solomon 1-Obadiah" takes 25
             // characters, too many for 19, so the Song alone is expected. "Ruth 1:3-Song 2" fills
             // a width of 15 exactly; at 13 the two verses left of Ruth 1 are given up for "Ruth
             // 2-Song 2".
             Case{7, 15, 19, BookStyle{}, "Psalms 1-3"},
             Case{4, 8, 19, BookStyle{}, "Ruth 2-Psalm 1"},
             Case{2, 12, 19, BookStyle{}, "Ruth 1:3-Psalms 3:1"},
             Case{16, 25, 19, BookStyle{}, "Song of Solomon 1-2"},
             Case{16, 25, 19, songAbbreviated, "Song 1-Obadiah"},
             Case{2, 20, 15, songAbbreviated, "Ruth 1:3-Song 2"},
             Case{2, 20, 13, songAbbreviated, "Ruth 2-Song 2"},
             Case{2, 20, 15, BookStyle{}, "Psalms 1-3"},
         }) {
        EXPECT_EQ(formatSpan(table, c.first, c.last, c.style, c.width), c.text) << c.first << "-" << c.last;
    }
}

TEST(PlanStats, CountsReadingsThatSplitAChapter) {
    VerseTable table = bible::fixtureTable();
    // Psalms 1:1-2:2, Psalms 2:3-3:4: one cut inside Psalm 2, two readings holding part of it.
    const PlanStats stats = measurePlan(table, readingsOf(table, goodPlan));
    // Counted in verses, as the fixture gives no words: verses 0-6 make 7, verses 7-10 make 4.
    EXPECT_EQ(stats.lengths, (std::vector<int>{7, 4, 5, 5, 5}));
    EXPECT_EQ(stats.chapterSplits, 1);
    // Counts readings, not chapters, so the one cut at Psalm 2:3 marks the reading before it and
    // the one after it.
    EXPECT_EQ(stats.partChapters, 2);
    EXPECT_EQ(stats.shortest, 4);
    EXPECT_EQ(stats.longest, 7);
}

TEST(CheckPlan, AcceptsAPlanThatReadsEveryVerseOnceInOrder) {
    VerseTable table = bible::fixtureTable();
    EXPECT_TRUE(checkPlan(table, goodPlan, 5).empty());
    // Psalm 3 and the Song must be abbreviated to fit, so the Psalms are abbreviated everywhere.
    EXPECT_TRUE(checkPlan(table, {"Ruth 1-2", "Ps. 1-2", "Ps. 3; Song 1-2", "Obadiah"}, 4).empty());
    EXPECT_TRUE(checkPlan(table, {"Ruth 1-2", "Psalms 1:1-2:2", "Psalms 2:3-Obadiah"}, 3).empty());
}

TEST(CheckHeadingNames, PauseHeadingsWriteEachBookAsTheReadingsDo) {
    VerseTable table = bible::fixtureTable();
    const std::string days =
        "# day texts\nday 1\nheading: Ruth 1:1 - One\ntext: T\n\nday 7\nheading: Ruth 1-Psalms 2*  \ntext: T\n";
    const std::vector<PauseHeading> found = pauseHeadings(days);
    // Stops the test here on a wrong count, since found[0] is read next.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].line, 7);
    EXPECT_EQ(found[0].text, "Ruth 1-Psalms 2");
    struct Case {
        const char* heading;
        const char* reason;  // empty when the heading passes
    };
    // goodPlan writes its books in full, so an abbreviated name fails. "Psalm 3" passes beside
    // readings that say "Psalms", because the singular for one psalm is not a second spelling;
    // "Ruth 2-Psalm 3" fails because that span takes in several psalms.
    for (const Case& c : {
             Case{"Ruth 1-Psalms 2", ""},
             Case{"Psalm 3", ""},
             Case{"Ruth 2-Ps. 3", "writes Psalms abbreviated, the readings in full (line 2)"},
             Case{"Ruth 2-Psalm 3", "several are \"Psalms\""},
             Case{"Psalm 3-Obad.", "writes Obadiah abbreviated"},
             Case{"Song 1-Obadiah", "writes Song of Solomon abbreviated"},
         }) {
        // The 9 is an arbitrary line number that has to come back unchanged in the problem.
        const auto problems = checkHeadingNames(table, goodPlan, {{9, c.heading}});
        if (*c.reason == '\0') {
            // The message is evaluated only when the expectation fails, so front() is not called
            // on an empty list.
            EXPECT_TRUE(problems.empty()) << c.heading << ": " << problems.front().reason;
            continue;
        }
        ASSERT_EQ(problems.size(), 1u) << c.heading;
        EXPECT_EQ(problems[0].line, 9);
        EXPECT_NE(problems[0].reason.find(c.reason), std::string::npos) << c.heading << ": " << problems[0].reason;
    }
}

TEST(CheckPlan, ReportsTheLineAndReason) {
    VerseTable table = bible::fixtureTable();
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
             Case{"not ASCII",
                  {"Ruth 1\xe2\x80\x93"
                   "2"},
                  1,
                  "not printable ASCII"},
             Case{"carriage return", {"Ruth 1-2\r"}, 1, "not printable ASCII"},
             Case{"unreadable", {"Ruth 1-2", "Psalms one"}, 2, "no chapter number after Psalms"},
             Case{"short name that fits in full", {"Ruth 1-2", "Ps. 1-2"}, 2, "should be written \"Psalms 1-2\""},
             Case{"mixed names",
                  {"Ruth 1-2", "Psalms 1-2", "Psalm 3; Song 1-2"},
                  3,
                  "should be written \"Ps. 3; Song 1-2\""},
             Case{"a book spelled two ways",
                  {"Ruth 1-2", "Psalms 1-2", "Ps. 3; Song 1-2", "Obadiah"},
                  3,
                  "spells Psalms two ways: in full on line 2, abbreviated here"},
             Case{"in full where the plan abbreviates",
                  {"Ruth 1-2", "Psalms 1-2", "Ps. 3; Song 1-2", "Obadiah"},
                  2,
                  "should be written \"Ps. 1-2\""},
             Case{"a span where the parts fit",
                  {"Ruth 1", "Ruth 2-Psalm 1"},
                  2,
                  "should be written \"Ruth 2; Psalm 1\""},
             Case{"chapters written as verses", {"Ruth 1:1-2:3"}, 1, "should be written \"Ruth 1-2\""},
             Case{"ends early",
                  {"Ruth 1-2", "Psalms 1:1-2:2", "Psalms 2:3-3:4", "Song of Solomon 1-2"},
                  0,
                  "never reads Obadiah 1:1 to Obadiah 1:5"},
             Case{"wrong count",
                  {"Ruth 1-2", "Psalms 1-2", "Ps. 3; Song 1-2", "Obadiah"},
                  0,
                  "has 4 readings, expected 5"},
             Case{"trailing blank line",
                  {"Ruth 1-2", "Psalms 1:1-2:2", "Psalms 2:3-3:4", "Song of Solomon 1-2", "Obadiah", ""},
                  6,
                  "empty reading"},
         }) {
        // Each plan is checked against 5 readings, which the wrong count case relies on. Shorter
        // plans therefore bring further problems along, so the loop looks for the expected line
        // and reason among all of them rather than for a single problem.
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

struct BruteForce {
    int fewestSplits = -1;             // -1 when no plan fits
    double evenestWithoutSplits = -1;  // squared distance from the mean; -1 when none fits
};

// Every way of cutting the table into `count` readings that fit in 20 characters with the longest
// at most 1.5 times the shortest, tried one by one, so the answer does not lean on the generator.
BruteForce bruteForce(const VerseTable& table, int count) {
    const int total = table.totalVerses;
    const double mean = static_cast<double>(total) / count;
    std::vector<std::vector<bool>> fitsFrom(static_cast<std::size_t>(total));  // [first][last]
    for (int first = 0; first < total; ++first) {
        for (int last = 0; last < total; ++last) {
            // The order test comes first so that formatReading is not called with a reversed
            // range. Those entries are still stored, as false, so that a row can be indexed by
            // last directly.
            fitsFrom[static_cast<std::size_t>(first)].push_back(last >= first &&
                                                                formatReading(table, first, last).size() <= 20);
        }
    }
    std::vector<bool> chapterLine(static_cast<std::size_t>(total) + 1, false);
    for (const bible::Chapter& c : table.chapters) chapterLine[static_cast<std::size_t>(c.firstVerse)] = true;
    BruteForce found;
    // One entry for each gap between neighbouring verses: cut[i] set means that a reading begins
    // at verse i + 1.
    std::vector<bool> cut(static_cast<std::size_t>(total - 1), false);
    // With the set entries in front this is the highest ordering, the one prev_permutation has to
    // start from to visit every arrangement once before it returns false. For 3 readings of 26
    // verses that is 2 cuts in 25 gaps, 300 arrangements.
    std::fill(cut.begin(), cut.begin() + count - 1, true);
    do {
        std::vector<int> starts{0};
        for (int p = 1; p < total; ++p) {
            if (cut[static_cast<std::size_t>(p - 1)]) starts.push_back(p);
        }
        // Closes the list, so that reading r is always the verses from starts[r] up to but not
        // including starts[r + 1].
        starts.push_back(total);
        int shortest = total, longest = 0, splits = 0;
        double spread = 0.0;
        bool fits = true;
        for (std::size_t r = 0; r + 1 < starts.size(); ++r) {
            const int length = starts[r + 1] - starts[r];
            shortest = std::min(shortest, length);
            longest = std::max(longest, length);
            spread += (length - mean) * (length - mean);
            fits = fits && fitsFrom[static_cast<std::size_t>(starts[r])][static_cast<std::size_t>(starts[r + 1] - 1)];
            // The end of the table is no split. A cut before verse 11, Psalm 2:3, counts as one; a
            // cut before verse 12, where Psalm 3 begins, does not.
            if (starts[r + 1] != total && !chapterLine[static_cast<std::size_t>(starts[r + 1])]) ++splits;
        }
        // In a do-while loop continue goes to the condition, so the next arrangement is still
        // produced.
        if (!fits || longest > 1.5 * shortest) continue;
        if (found.fewestSplits < 0 || splits < found.fewestSplits) found.fewestSplits = splits;
        // Evenness is kept only for plans without splits, the only ones the generator test
        // compares it for.
        if (splits == 0 && (found.evenestWithoutSplits < 0 || spread < found.evenestWithoutSplits)) {
            found.evenestWithoutSplits = spread;
        }
    } while (std::prev_permutation(cut.begin(), cut.end()));
    return found;
}

// The generator lets reading d end only within three mean readings of d times the mean, and takes
// a span across books only when it fits abbreviated; on a table this small neither leaves out a
// plan that brute force finds, so the two must agree exactly.
TEST(GeneratePlan, CutsInsideAChapterOnlyAsOftenAsTheLengthRatioNeeds) {
    VerseTable table = bible::fixtureTable();
    // The whole fixture in one reading fits only as a span across books.
    EXPECT_EQ(generatePlan(table, 1), std::vector<std::string>{"Ruth 1-Obadiah"});
    // Every reading needs at least one verse, and the table has 26.
    EXPECT_TRUE(generatePlan(table, 27).empty()) << "more readings than verses";
    for (int count : {2, 3, 4, 5, 6}) {
        const BruteForce best = bruteForce(table, count);
        PlanStats stats;
        std::vector<std::string> plan = generatePlan(table, count, &stats);
        // Where the search finds nothing the generator has to return an empty plan, not one that
        // bends a rule.
        if (best.fewestSplits < 0) {
            EXPECT_TRUE(plan.empty()) << count << " readings";
            continue;
        }
        ASSERT_EQ(plan.size(), static_cast<std::size_t>(count));
        for (const PlanProblem& p : checkPlan(table, plan, count)) {
            ADD_FAILURE() << count << " readings, line " << p.line << ": " << p.reason;
        }
        ASSERT_EQ(stats.lengths.size(), plan.size());
        // Tested separately because checkPlan does not look at the ratio on a table without word
        // counts.
        EXPECT_LE(stats.longest, 1.5 * stats.shortest) << count << " readings";
        EXPECT_EQ(stats.chapterSplits, best.fewestSplits) << count << " readings";
        // Once a chapter is split, where a passage opens counts before evenness, so the
        // generator's plan need not be the most even one and the spreads are not compared.
        if (stats.chapterSplits == 0) {
            const double mean = static_cast<double>(table.totalVerses) / count;
            double spread = 0.0;
            for (int n : stats.lengths) spread += (n - mean) * (n - mean);
            // Compared with a tolerance because a mean such as 26 / 3 is not exact, and equally
            // even plans may add their terms in another order.
            EXPECT_NEAR(spread, best.evenestWithoutSplits, 1e-9) << count << " readings";
        }
    }
}

TEST(GeneratePlan, SplitsOnlyAChapterTooLongForOneDay) {
    std::string error;
    // Each row gives book number, name, chapter and number of verses. Without word counts the
    // readings are balanced by verses, 120 in all.
    auto table = parseVerseTable("19\tPsalms\t1\t30\n19\tPsalms\t2\t30\n19\tPsalms\t3\t60\n", error);
    ASSERT_TRUE(table) << error;
    // Two readings come to 60 verses each with no split. Four readings from three chapters need
    // one, and it has to fall in Psalm 3: left whole, its 60 verses would stand against readings
    // of at most 30, a ratio of 2 or more. Halving it gives four readings of 30.
    EXPECT_EQ(generatePlan(*table, 2), (std::vector<std::string>{"Psalms 1-2", "Psalm 3"}));
    EXPECT_EQ(generatePlan(*table, 4),
              (std::vector<std::string>{"Psalm 1", "Psalm 2", "Psalm 3:1-30", "Psalm 3:31-60"}));
}

}  // namespace
}  // namespace readingplan
