/*
 * Checks the compilers and the heading check by giving them whole sources built in memory and
 * comparing bytes, line numbers and reasons. yearOfDays and yearOfReadings build valid years and
 * HeadingFixture a short plan of eight days; a case spoils one spot and expects the refusal at
 * that spot. The expected line numbers rest on the builders giving a day three lines and a reading
 * one, so a change to their layout moves them all.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tools/bible/verse_table.hpp"
#include "tools/plannerdata/heading_check.hpp"
#include "tools/plannerdata/planner_sources.hpp"

namespace plannerdata {
namespace {

// A whole, valid year: day n takes lines 3n-2 (day), 3n-1 (heading) and 3n (text).
std::string yearOfDays(const std::function<void(int, std::string&, std::string&)>& change = {}) {
    std::string source;
    for (int n = 1; n <= YearDays; ++n) {
        std::string heading = "Heading " + std::to_string(n);
        std::string text = "The text of day " + std::to_string(n) + ".";
        // An empty function must not be called, since std::function would throw; the default
        // argument leaves the year unchanged.
        if (change) change(n, heading, text);
        if (heading == "-") continue;  // the whole day left out
        source.append("day ")
            .append(std::to_string(n))
            .append("\nheading: ")
            .append(heading)
            .append("\ntext: ")
            .append(text)
            .append("\n");
    }
    return source;
}

// Reading n stands on line n, and a count other than 366 gives a year too short or too long.
std::string yearOfReadings(int count = YearDays) {
    std::string source;
    for (int n = 1; n <= count; ++n) source += "Reading " + std::to_string(n) + "\n";
    return source;
}

TEST(PlannerDataDays, AValidYearCompilesToItsRecords) {
    // The comment and the empty line in front show that both are skipped without disturbing the
    // order of the days.
    const std::string source = "# a comment\n\n" + yearOfDays([](int n, std::string& heading, std::string& text) {
                                   if (n == 2) heading = "Psalm 23*";
                                   if (n == 3)
                                       heading =
                                           "Nineteen characters*";  // the star at position 20, the last one allowed
                                   if (n == 4) text = " Kept: only one blank after the colon is dropped.";
                                   if (n == 5) heading = "Caf\u00e9 \u00bd";  // UTF-8 in, code page 437 out
                               });
    const Compiled compiled = compileDays(source);
    // The streamed part is evaluated only when the assertion fails, so front() is not called on an
    // empty list.
    ASSERT_TRUE(compiled.ok()) << compiled.refusals.front().line << ": " << compiled.refusals.front().reason;
    // A record is 160 bytes of text and 40 of heading, 200 in all, with nothing between records.
    ASSERT_EQ(compiled.bytes.size(), 366u * 200u);
    auto record = [&](int n) { return compiled.bytes.substr(static_cast<std::size_t>(n - 1) * 200, 200); };
    // The text has 18 characters and 142 blanks, making 160; the heading has 9 and 31 blanks,
    // making 40.
    EXPECT_EQ(record(1), std::string("The text of day 1.").append(142, ' ') + std::string("Heading 1").append(31, ' '));
    EXPECT_EQ(record(2).substr(160), std::string("Psalm 23*").append(31, ' '));
    // The source line has two blanks after "text:", one from the builder and one from the value.
    // Only the first is dropped.
    EXPECT_EQ(record(4).substr(0, 7), " Kept: ");
    // The accented letter and the fraction take one byte each here, 0x82 and 0xAB, where UTF-8
    // used two.
    EXPECT_EQ(record(5).substr(160, 6), "Caf\x82 \xAB");
    EXPECT_EQ(record(366).substr(160, 11), "Heading 366");
}

// The changes touch day 5 alone, whose lines are 13 for "day", 14 for the heading and 15 for the
// text.
TEST(PlannerDataDays, RefusesWithLineAndReason) {
    struct Case {
        const char* what;
        std::function<void(int, std::string&, std::string&)> change;
        int line;
        const char* reason;
    };
    // Five words and four blanks make 154 characters, within the 160 allowed, and no word reaches
    // 50, so only the wrapping can refuse this text. Two words would need 61 characters, so no two
    // fit on one line.
    const std::string fiveThirties = std::string(30, 'a') + ' ' + std::string(30, 'b') + ' ' + std::string(30, 'c') +
                                     ' ' + std::string(30, 'd') + ' ' + std::string(30, 'e');
    const Case cases[] = {
        {"a heading of 41 characters",
         [](int n, std::string& h, std::string&) {
             if (n == 5) h = std::string(41, 'h');
         },
         14, "heading: 41 characters, at most 40"},
        {"a text of 161 characters",
         [](int n, std::string&, std::string& t) {
             if (n != 5) return;
             t.clear();
             // 32 times "word " is 160 characters, and the "s" makes 161. The words are short, so
             // the length alone is at fault.
             for (int i = 0; i < 32; ++i) t += "word ";
             t += "s";
         },
         15, "text: 161 characters, at most 160"},
        {"a text that breaks into a fifth line",
         [&](int n, std::string&, std::string& t) {
             if (n == 5) t = fiveThirties;
         },
         15, "text: does not fit four screen lines; line 4 would hold 67 characters, at most 50"},
        {"a word with nowhere to break",
         [](int n, std::string&, std::string& t) {
             // The text is only 52 characters long, so the length check passes and the word of
             // exactly 50 is what gets refused.
             if (n == 5) t = "A " + std::string(50, 'x');
         },
         15, "text: a word of 50 characters or more has nowhere to break"},
        {"a star at position 25",
         [](int n, std::string& h, std::string&) {
             if (n == 5) h = "Psalm 23: the shepherd's*";
         },
         14, "heading: a \"*\" at position 25 marks nothing; it must stand within the first 20 characters"},
        {"a star with nothing before it",
         [](int n, std::string& h, std::string&) {
             // The star at position 3 lies within the window, so the late star check lets it
             // through; only blanks stand before it.
             if (n == 5) h = "  *Week one";
         },
         14, "heading: nothing stands before the \"*\", so the heading shows empty"},
        {"a missing day",
         [](int n, std::string& h, std::string&) {
             if (n == 5) h = "-";
         },
         13, "day 5 expected here, found day 6"},
        {"a character outside code page 437",
         [](int n, std::string&, std::string& t) {
             if (n == 5) t = "Peace \u262e be with you.";
         },
         15, "text: the character at byte 7 is not in code page 437"},
        {"a control character",
         [](int n, std::string& h, std::string&) {
             // The tab is the fourth byte of the value, after the three letters of "Tab".
             if (n == 5) h = "Tab\there";
         },
         14, "heading: the character at byte 4 is not in code page 437"},
    };
    for (const Case& c : cases) {
        const Compiled compiled = compileDays(yearOfDays(c.change));
        // Must be an ASSERT: it leaves the test when the list is empty, before front() is called
        // on it.
        ASSERT_FALSE(compiled.refusals.empty()) << c.what;
        EXPECT_EQ(compiled.refusals.front().line, c.line) << c.what;
        EXPECT_EQ(compiled.refusals.front().reason, c.reason) << c.what;
        // The 365 other days were valid, yet none of their records may remain.
        EXPECT_TRUE(compiled.bytes.empty()) << c.what << ": nothing is written for a refused source";
    }
}

// Some of these short sources earn several refusals. "heading: Lost" is refused for its place and
// again because there are no days. Only the first is compared, so the order in which refusals are
// added matters here.
TEST(PlannerDataDays, RefusesABrokenStructure) {
    struct Case {
        const char* what;
        std::string source;
        int line;
        const char* reason;
    };
    const Case cases[] = {
        {"a day without text", "day 1\nheading: One\n\nday 2\n", 1, "day 1 has no text"},
        {"a second heading", "day 1\nheading: One\nheading: Two\ntext: T\n", 3, "day 1 has a second heading"},
        {"a heading before any day", "heading: Lost\n", 1, "heading: comes before any \"day N\""},
        {"an unknown line", "day 1\nheadline: One\n", 2, "expected \"day N\", \"heading:\" or \"text:\""},
        {"a day past the year", yearOfDays() + "day 367\nheading: Extra\ntext: More.\n", 1099,
         "day 367 is past the end of the year"},
        {"a year cut short", "day 1\nheading: One\ntext: T\n", 3,
         "the file stops after day 1; days 1 to 366 are needed"},
    };
    for (const Case& c : cases) {
        const Compiled compiled = compileDays(c.source);
        ASSERT_FALSE(compiled.refusals.empty()) << c.what;
        EXPECT_EQ(compiled.refusals.front().line, c.line) << c.what;
        EXPECT_EQ(compiled.refusals.front().reason, c.reason) << c.what;
    }
    // The same source as in the last case above, which was refused only because a whole year was
    // asked for.
    EXPECT_TRUE(compileDays("day 1\nheading: One\ntext: T\n", Extent::FirstOnly).ok()) << "a fixture may stop early";
}

TEST(PlannerDataReadings, CompilesExactlyAYearOfShortReferences) {
    const Compiled year = compileReadings(yearOfReadings());
    ASSERT_TRUE(year.ok());
    ASSERT_EQ(year.bytes.size(), 366u * 20u);
    // The last record starts at 365 * 20 = 7300; its 11 characters and 9 blanks fill the 20 bytes.
    EXPECT_EQ(year.bytes.substr(365 * 20), std::string("Reading 366").append(9, ' '));

    struct Case {
        const char* what;
        std::string source;
        int line;
        const char* reason;
    };
    std::string tooLong = yearOfReadings();
    // Nine characters are replaced and the newline stays, so the later readings keep their lines.
    // The new text has 21 characters, one too many.
    tooLong.replace(tooLong.find("Reading 7\n"), 9, "1 Thessalonians 1-5 x");
    std::string empty = yearOfReadings();
    // Two blanks rather than nothing, to show that a line of blanks counts as empty too.
    empty.replace(empty.find("Reading 9\n"), 9, "  ");
    const Case cases[] = {
        {"a reading of 21 characters", tooLong, 7, "reading: 21 characters, at most 20"},
        {"an empty reading", empty, 9, "reading 9 is empty"},
        {"365 readings", yearOfReadings(365), 365, "365 readings; exactly 366 are needed, one a line"},
        {"367 readings", yearOfReadings(367), 367, "more than 366 readings"},
    };
    for (const Case& c : cases) {
        const Compiled compiled = compileReadings(c.source);
        ASSERT_FALSE(compiled.refusals.empty()) << c.what;
        EXPECT_EQ(compiled.refusals.front().line, c.line) << c.what;
        EXPECT_EQ(compiled.refusals.front().reason, c.reason) << c.what;
    }
}

// Eight days over 21 verses: Ruth 1 (4 verses) and 2 (3), Psalms 1 (2), 2 (3) and 3 (4), Obadiah (5).
struct HeadingFixture {
    bible::VerseTable table;
    // The first seven readings make up the week that day 7, the pause day, looks back on, from
    // Ruth 1:1 to Psalms 3:4. Obadiah on day 8 lies beyond it, which gives the cases a span that
    // reaches too far.
    std::string readings = "Ruth 1:1-2\nRuth 1:3-4\nRuth 2\nPsalm 1\nPsalm 2\nPsalm 3:1-2\nPsalm 3:3-4\nObadiah\n";
    std::vector<std::string> headings{"Ruth 1:1 - In Moab",  "Ruth 1:4 - Orpah",   "Ruth 2:2 - Gleaning",
                                      "Psalm 1:1 - Blessed", "Psalm 2:1 - Why",    "Psalm 3:2 - Many",
                                      "Ruth 1-Psalms 3*",    "Obadiah 1:4 - Eagle"};
    HeadingFixture() {
        std::string error;
        // The last two columns are the chapter and its number of verses. Psalms ends at chapter 3,
        // so a later psalm names nothing in this table.
        table = *bible::parseVerseTable(
            "8\tRuth\t1\t4\n8\tRuth\t2\t3\n19\tPsalms\t1\t2\n19\tPsalms\t2\t3\n"
            "19\tPsalms\t3\t4\n31\tObadiah\t1\t5\n",
            error);
    }
    // Day n's heading stands on line 3n - 1.
    [[nodiscard]] std::string days() const {
        std::string source;
        for (std::size_t n = 1; n <= headings.size(); ++n) {
            source += "day " + std::to_string(n) + "\nheading: " + headings[n - 1] + "\ntext: T.\n";
        }
        return source;
    }
};

// The unchanged fixture must pass both lists first; otherwise a fault in it would show up in the
// cases below as if their own heading had caused it.
TEST(PlannerDataHeadings, PauseDaysNameASpanOfTheirWeekAndOtherDaysAVerseOfTheirReading) {
    const HeadingFixture good;
    const HeadingCheck check = checkHeadings(good.days(), good.readings, good.table);
    EXPECT_TRUE(check.refusals.empty()) << check.refusals.front().reason;
    EXPECT_TRUE(check.misplaced.empty()) << check.misplaced.front().reason;

    struct Case {
        const char* what;
        int day;
        const char* heading;
        const char* reason;  // empty: accepted
        bool refused;        // a refusal, or only listed as misplaced
    };
    // "Psalms 1:2-2:1" begins inside the reading of day 4, Psalm 1, but ends in the next psalm: a
    // heading must lie wholly within the reading, not just start there.
    const Case cases[] = {
        {"part of the week", 7, "Psalms 1-2*", "", true},
        {"the week's last reading only", 7, "Psalm 3:3-4*", "", true},
        {"past the week's end", 7, "Ruth 1-Obadiah*",
         "heading: \"Ruth 1-Obadiah\" reaches past the week's readings, Ruth 1:1 to Psalms 3:4", true},
        {"not a span", 7, "Pause: Ruth*", "heading: \"Pause: Ruth\" names no span: no book name", true},
        {"a pause day without its star", 7, "Ruth 1-Psalms 3", "day 7 is a pause day: its heading must end in \"*\"",
         true},
        {"a star on an ordinary day", 3, "Ruth 2*", "day 3 is not a pause day: its heading must not hold \"*\"", true},
        {"a verse of the day before", 2, "Ruth 1:1 - In Moab",
         "day 2: \"Ruth 1:1\" is not in the day's reading, Ruth 1:3-4", false},
        {"a verse running past the reading", 4, "Psalms 1:2-2:1 - On",
         "day 4: \"Psalms 1:2-2:1\" is not in the day's reading", false},
        {"no verse", 4, "Blessed is the man", "day 4: the heading names no verse before \" - \"", false},
    };
    for (const Case& c : cases) {
        // A new fixture for each case, so one case's heading does not stay behind for the next.
        HeadingFixture fixture;
        fixture.headings[static_cast<std::size_t>(c.day - 1)] = c.heading;
        const HeadingCheck got = checkHeadings(fixture.days(), fixture.readings, fixture.table);
        // The finding must be in the list the case names, and the other list must stay empty. An
        // accepted case therefore needs both to be empty.
        const std::vector<Refusal>& found = c.refused ? got.refusals : got.misplaced;
        const std::vector<Refusal>& other = c.refused ? got.misplaced : got.refusals;
        EXPECT_TRUE(other.empty()) << c.what;
        if (*c.reason == '\0') {
            EXPECT_TRUE(found.empty()) << c.what << ": " << found.front().reason;
            continue;
        }
        ASSERT_EQ(found.size(), 1u) << c.what;
        // The heading's line in the days source: 20 for day 7, 8 for day 3.
        EXPECT_EQ(found[0].line, 3 * c.day - 1) << c.what;
        // Searched for rather than compared whole, because some cases give only part of the
        // message.
        EXPECT_NE(found[0].reason.find(c.reason), std::string::npos) << c.what << ": " << found[0].reason;
    }
}

TEST(PlannerDataHeadings, AReadingThatNamesNoVersesIsRefused) {
    HeadingFixture fixture;
    // Both names have seven characters, and the newline stays in place. The table has no Psalm 9.
    fixture.readings.replace(fixture.readings.find("Psalm 2\n"), 7, "Psalm 9");
    const HeadingCheck check = checkHeadings(fixture.days(), fixture.readings, fixture.table);
    // Exactly one: the unreadable reading of day 5 must not bring a second refusal for the pause
    // day of the same week.
    ASSERT_EQ(check.refusals.size(), 1u);
    EXPECT_EQ(check.refusals[0].line, 14);
    EXPECT_EQ(check.refusals[0].reason, "the reading of day 5, \"Psalm 9\", names no run of verses");
}

}  // namespace
}  // namespace plannerdata
