/*
 * Checks the verse table and the reference parser that works on it, from malformed input to the
 * exact verse indexes of a span. Most of the tests use a small fixture of four books, whose 26
 * verses are numbered from 0 straight through: Ruth 0 to 6, Psalms 7 to 15, Song of Solomon 16 to
 * 20 and Obadiah 21 to 25. The expected numbers below depend on these chapter lengths, so a change
 * to the fixture changes them too. Error cases look for a telling part of the message, not for its
 * full wording.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/verse_fixture.hpp"
#include "tools/bible/books.hpp"
#include "tools/bible/reference.hpp"
#include "tools/bible/verse_table.hpp"

namespace bible {
namespace {

TEST(VerseTable, IndexesChaptersAndRejectsMalformedTables) {
    VerseTable table = fixtureTable();
    EXPECT_EQ(table.totalVerses, 26);
    ASSERT_EQ(table.books.size(), 4u);
    EXPECT_FALSE(table.hasWords());
    EXPECT_EQ(verseIndex(table, 8, 1, 1), 0);
    // Ruth's chapters have 4 and 3 verses and the first psalm here has 2, so the second psalm
    // starts at 9 and its third verse is 11.
    EXPECT_EQ(verseIndex(table, 19, 2, 3), 11);
    EXPECT_EQ(verseIndex(table, 31, 1, 5), 25);
    // A verse past the end of its chapter and a book that is not in the table both give -1.
    EXPECT_EQ(verseIndex(table, 19, 1, 3), -1);
    EXPECT_EQ(verseIndex(table, 1, 1, 1), -1);
    // Verse 11 is the last of the second psalm and 12 the first of the third, so the range crosses
    // a chapter's end.
    EXPECT_EQ(describeRange(table, 11, 12), "Psalms 2:3 to Psalms 3:1");

    struct Case {
        const char* text;
        const char* error;
    };
    // Columns are book number, name, chapter and verse count, with two optional ones for the words
    // of each verse and the verses where passages open. Each table breaks one rule. The last four
    // concern passages: "3,2" descends, 1 may not be listed, 4 lies past a chapter of 3 verses,
    // and an empty column is not the same as "-".
    for (const Case& c : {
             Case{"8\tRuth\t1\t4\n9\tRuth\t1\t3\n", "book 9 is 1 Samuel, not Ruth"},
             Case{"8\tRuth\t1\t4\n8\tRuth\t3\t3\n", "out of sequence"},
             Case{"19\tPsalms\t1\t4\n8\tRuth\t1\t3\n", "books out of order"},
             Case{"8\tRuth\t2\t4\n", "does not start at chapter 1"},
             Case{"8 Ruth 1 4\n", "separated by tabs"},
             Case{"8\tRuth\t1\t0\n", "separated by tabs"},
             Case{"# nothing\n", "no chapters"},
             Case{"8\tRuth\t1\t2\t5,6\t-\n8\tRuth\t2\t3\n", "line 2: the word columns are on some chapters"},
             Case{"8\tRuth\t1\t3\t5,6\t-\n", "Ruth 1 needs a word count for each of its 3 verses"},
             Case{"8\tRuth\t1\t2\t5,0\t-\n", "needs a word count"},
             Case{"8\tRuth\t1\t3\t5,6,7\t3,2\n", "ascending verse numbers after 1"},
             Case{"8\tRuth\t1\t3\t5,6,7\t1\n", "ascending verse numbers after 1"},
             Case{"8\tRuth\t1\t3\t5,6,7\t4\n", "ascending verse numbers after 1"},
             Case{"8\tRuth\t1\t3\t5,6,7\t\n", "ascending verse numbers after 1"},
         }) {
        std::string error;
        EXPECT_FALSE(parseVerseTable(c.text, error)) << c.text;
        // The message is searched for the expected part, so its wording around that part may
        // change freely.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave: " << error;
    }
}

TEST(VerseTable, CarriesTheWordsOfEachVerseAndWherePassagesOpen) {
    std::string error;
    // The first chapter opens a further passage at verse 3, the second has "-" for none. The
    // verses of both chapters lie one after another in the lists, so verse 1 of chapter 2 is entry
    // 3.
    auto table = parseVerseTable("8\tRuth\t1\t3\t10,20,30\t3\n8\tRuth\t2\t2\t4,5\t-\n", error);
    ASSERT_TRUE(table) << error;
    ASSERT_TRUE(table->hasWords());
    EXPECT_EQ(table->words, (std::vector<int>{10, 20, 30, 4, 5}));
    // Every chapter opens a passage at its first verse.
    EXPECT_EQ(table->opensPassage, (std::vector<bool>{true, false, true, true, false}));
}

TEST(VerseTable, TheCommittedTableHoldsTheWholeBibleWithItsWords) {
    std::string error;
    // Reads the real table from the path the build passes in as VERSE_TABLE, so this test guards
    // the data and not just the parser.
    auto table = loadVerseTable(VERSE_TABLE, error);
    ASSERT_TRUE(table) << error;
    EXPECT_EQ(table->books.size(), static_cast<std::size_t>(BookCount));
    EXPECT_EQ(table->chapters.size(), 1189u);
    EXPECT_EQ(table->totalVerses, 31102);
    ASSERT_TRUE(table->hasWords());
    // John 11:35, "Jesus wept."
    EXPECT_EQ(table->words[static_cast<std::size_t>(verseIndex(*table, 43, 11, 35))], 2);
}

TEST(ParseReference, ReadsBooksChaptersAndVerseRanges) {
    VerseTable table = fixtureTable();
    struct Case {
        const char* text;
        std::vector<Segment> segments;
    };
    // A segment is written as book, first chapter, first verse, last chapter, last verse. Whole
    // chapters end at the last verse the table gives them, so "Ruth 1-2" ends at 2:3. A span
    // across books becomes one segment for each book: "Ruth 2:3-Song 1" takes all three psalms in
    // between.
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
             Case{"Ruth 2-Ps. 1", {{8, 2, 1, 2, 3}, {19, 1, 1, 1, 2}}},
             Case{"Ruth 2:3-Song 1", {{8, 2, 3, 2, 3}, {19, 1, 1, 3, 4}, {22, 1, 1, 1, 3}}},
             Case{"Ps. 3:4-Obadiah", {{19, 3, 4, 3, 4}, {22, 1, 1, 2, 2}, {31, 1, 1, 1, 5}}},
         }) {
        ParsedReference parsed = parseReference(c.text, table);
        ASSERT_EQ(parsed.error, "") << c.text;
        // Must stop the test on a mismatch, as the loop below indexes both lists by the expected
        // size.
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

TEST(ParseReference, ReadsASpanToABookWhoseNameBeginsWithADigit) {
    std::string error;
    // Ruth has 10 + 22 = 32 verses here, so 1 Samuel starts at index 32 and its verse 1:5 is 36.
    auto table = parseVerseTable("8\tRuth\t1\t10\n8\tRuth\t2\t22\n9\t1 Samuel\t1\t28\n", error);
    ASSERT_TRUE(table) << error;
    // The dash follows a verse in one text and a chapter in the other. In both, the "1" after it
    // belongs to the book's name and must not be read as the end of a range.
    for (const char* text : {"Ruth 2:15-1 Sam. 1:5", "Ruth 2-1 Sam. 1:5"}) {
        ParsedReference parsed = parseReference(text, *table);
        ASSERT_EQ(parsed.error, "") << text;
        ASSERT_EQ(parsed.segments.size(), 2U) << text;
        EXPECT_EQ(rangeOf(*table, parsed.segments.back()).last, 32 + 4) << text;
    }
    // Ruth 2:15 comes after the 10 verses of chapter 1 and 14 of chapter 2, at index 24.
    EXPECT_EQ(rangeOf(*table, parseReference("Ruth 2:15-1 Sam. 1:5", *table).segments.front()).first, 10 + 14);
}

TEST(ParseReference, TellsAFullNameFromAnAbbreviation) {
    VerseTable table = fixtureTable();
    ParsedReference parsed = parseReference("Ruth 2; Psalm 1; Song 1:2; Obad. 1:1", table);
    ASSERT_EQ(parsed.error, "");
    // "Ruth" is both; "Psalm" is the full name of one psalm.
    EXPECT_EQ(parsed.spellings, (std::vector<BookSpelling>{BookSpelling::Full, BookSpelling::Full,
                                                           BookSpelling::Abbreviated, BookSpelling::Abbreviated}));
    // One entry is kept for each named part, not for each chapter: the two psalms share a single
    // spelling.
    EXPECT_EQ(parseReference("Psalms 1-2", table).spellings, std::vector<BookSpelling>{BookSpelling::Full});
    EXPECT_EQ(parseReference("Ps. 1", table).spellings, std::vector<BookSpelling>{BookSpelling::Abbreviated});
    // A span names only its ends.
    parsed = parseReference("Ruth 2-Song 1", table);
    EXPECT_TRUE(parsed.span);
    // The Psalms lie between the two ends and are read, but the text does not name them.
    EXPECT_EQ(parsed.spellings,
              (std::vector<BookSpelling>{BookSpelling::Full, BookSpelling::Unnamed, BookSpelling::Abbreviated}));
}

TEST(ParseReference, SaysWhatIsWrong) {
    VerseTable table = fixtureTable();
    struct Case {
        const char* text;
        const char* error;
    };
    // Several cases differ from a valid text by one character. "Ruth 1:3-2" is backwards because a
    // lone number after a verse is a verse, "Ruth 1:2-1234" has more than the three digits a
    // number may have, and "Ruth 1; " lacks a part after its separator.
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
             Case{"Ruth 1:2-", "no number after '-'"},
             Case{"Ruth 1:2-1234", "no number after '-'"},
             Case{"Ruth 1;Psalm 1", "separated by \"; \""},
             Case{"Ruth 1; ", "separated by \"; \""},
             Case{"Ruth 1; Ruth 2-Ps. 1", "a span across books stands alone"},
             Case{"Ruth 2-Ps. 1; Psalm 2", "a span across books stands alone"},
             Case{"Psalm 2-Ruth 1", "must end in a later book"},
             Case{"Ruth 1-Ruth 2", "must end in a later book"},
             Case{"Genesis 1", "Genesis is not in the verse table"},
             Case{"Rut 1", "no book name"},
             Case{"Ruth  1", "no chapter number"},
             Case{"Psalms 2", "one psalm is \"Psalm\""},
             Case{"Psalm 1-2", "several are \"Psalms\""},
             Case{"Psalm 1:1-2:1", "several are \"Psalms\""},
         }) {
        ParsedReference parsed = parseReference(c.text, table);
        // A failed parse must not hand back the parts read before the error, as in "Ruth 1; Ruth
        // 2-Ps. 1".
        EXPECT_TRUE(parsed.segments.empty()) << c.text;
        EXPECT_NE(parsed.error.find(c.error), std::string::npos) << c.text << " gave: " << parsed.error;
    }
}

TEST(ParseSpan, RunsWithoutAGap) {
    VerseTable table = fixtureTable();
    struct Case {
        const char* text;
        int first;
        int last;
        const char* error;
    };
    // Numbers are verse indexes, both ends included. "Ruth 1-2; Psalm 1" joins 0 to 6 and 7 to 8.
    // "Ruth 1; Psalm 1" ends at 3 and goes on at 7, which leaves a gap. "Ruth 2:3-Psalm 2:1" is
    // refused because its last part reads from the first psalm on and so covers two.
    for (const Case& c : {
             Case{"Ruth 1:3-2:2", 2, 5, ""},
             Case{"Psalms 1-3", 7, 15, ""},
             Case{"Ruth 2-Ps. 1", 4, 8, ""},
             Case{"Ruth 2:3-Psalms 2:1", 6, 9, ""},
             Case{"Ruth 2:3-Psalm 2:1", 0, 0, "several are \"Psalms\""},
             Case{"Ruth 2-Psalm 1", 4, 8, ""},
             Case{"Psalms 3:4-Obadiah", 0, 0, "one psalm is \"Psalm\""},
             Case{"Ps. 3:4-Obadiah", 15, 25, ""},
             Case{"Ruth 1-2; Psalm 1", 0, 8, ""},
             Case{"Ruth 1; Psalm 1", 0, 0, "follow one another without a gap"},
             Case{"Ruth 2-Ps. 1 and more", 0, 0, "unexpected \" and more\""},
             Case{"Ruth 2-Ps. 4", 0, 0, "has no chapter 4"},
         }) {
        ParsedSpan span = parseSpan(c.text, table);
        EXPECT_NE(span.error.find(c.error), std::string::npos) << c.text << " gave: " << span.error;
        // An empty text is found in any message, so the check above says nothing for the good
        // cases; here the error must really be empty.
        if (*c.error == '\0') {
            EXPECT_EQ(span.error, "") << c.text;
            EXPECT_EQ(span.range.first, c.first) << c.text;
            EXPECT_EQ(span.range.last, c.last) << c.text;
        }
    }
}

}  // namespace
}  // namespace bible
