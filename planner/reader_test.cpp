/*
 * Checks the reader in two ways: through the whole planner, by queued keys and the screen they
 * lead to, and directly through the functions that resolve, wrap and count verses. The screen
 * tests write a small plan into a scratch directory and mostly compare rows or whole screens
 * between separate runs, each of which starts the planner afresh. The direct tests load the real
 * Bible text named by the build, so their verse counts are those of that text.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "planner/reader.hpp"
#include "testing/reader_fixture.hpp"

namespace planner {
namespace {

using namespace planner::testing;

// The reader's text rows, without their trailing blanks.
std::vector<std::string> textRows(const console::ScreenModel& screen) {
    // Leading blanks are kept, so comparing these rows also checks the columns the text stands in.
    std::vector<std::string> rows;
    for (int row = ReaderFirstRow; row < ReaderFirstRow + ReaderPageRows; ++row) {
        rows.push_back(trimmed(screenRow(screen, row)));
    }
    return rows;
}

BibleText bibleText() {
    std::string error;
    auto text = loadBibleText(PLANNER_BIBLE_TEXT, error);
    // A helper that returns a value cannot use ASSERT, so a failed load is recorded here and the
    // test goes on with an empty text.
    EXPECT_TRUE(text) << error;
    return text ? std::move(*text) : BibleText{};
}

// The last key of each case opens the reader; each Right before it moves the day screen on by one
// reading.
TEST(Reader, EnterOpensTheReadingShownAtItsFirstVerse) {
    struct Case {
        const char* what;
        std::vector<console::KeyPress> keys;
        const char* title;
        const char* heading;
        const char* firstVerse;
    };
    const Case cases[] = {
        {"today's",
         {EnterKey},
         " Genesis 1-3                    Reading 1 of 366",
         "Genesis 1",
         "   1 In the beginning God created the heaven and the earth."},
        {"paged to, inside a chapter",
         {RightKey, EnterKey},
         " 1 Kings 8:38-10:29             Reading 2 of 366",
         "1 Kings 8",
         "  38 What prayer and supplication soever be made by any man, or by all thy"},
        {"a book of one chapter",
         {RightKey, RightKey, EnterKey},
         " Jude",
         "Jude",
         "   1 Jude, the servant of Jesus Christ, and brother of James, to them that are"},
        {"one psalm",
         {RightKey, RightKey, RightKey, RightKey, EnterKey},
         " Psalm 23",
         "Psalm 23",
         "   1 The LORD is my shepherd; I shall not want."},
    };
    ScratchDir dir;
    writeReaderYear(dir.path());
    for (const Case& c : cases) {
        const ReaderRun run = runWithKeys(dir.path(), c.keys);
        // Only as much of the row as the expected title has is compared, which leaves out the
        // progress at the right.
        EXPECT_EQ(screenRow(run.screen, 1).substr(0, std::string(c.title).size()), c.title) << c.what;
        // The blanks in front are those of centring in 80 columns: "Genesis 1" has 9 characters,
        // so (80 - 9) / 2 gives 35 of them.
        EXPECT_EQ(trimmed(screenRow(run.screen, 3)),
                  std::string((80 - std::string(c.heading).size()) / 2, ' ') + c.heading)
            << c.what;
        EXPECT_EQ(trimmed(screenRow(run.screen, 4)), c.firstVerse) << c.what;
        EXPECT_EQ(trimmed(screenRow(run.screen, 25)),
                  "↑↓ line PgUp/PgDn/Space page Home/End start/end Ins mark reading ESC/Enter back")
            << c.what;
    }
}

TEST(Reader, ShowsJustTheVersesOfTheReading) {
    const BibleText text = bibleText();
    struct Case {
        const char* reference;
        std::vector<std::string> headings;
        int verses;
    };
    // The sums list the verses chapter by chapter. 1 Kings 8 counts 29 because the reading enters
    // it at verse 38 of 66, and the third case runs over the end of a book. The last names no
    // book, so it must give no lines at all.
    const Case cases[] = {
        {"Genesis 1-3", {"Genesis 1", "Genesis 2", "Genesis 3"}, 80},
        {"1 Kings 8:38-10:29", {"1 Kings 8", "1 Kings 9", "1 Kings 10"}, 29 + 28 + 29},
        {"Genesis 49-Ex. 2", {"Genesis 49", "Genesis 50", "Exodus 1", "Exodus 2"}, 33 + 26 + 22 + 25},
        {"Ruth 4; 1 Sam. 1", {"Ruth 4", "1 Samuel 1"}, 22 + 28},
        {"Reading 9", {}, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> headings;
        int verses = 0;
        for (const ReaderLine& line : readingLines(text, readingVerses(text, c.reference))) {
            if (line.kind == ReaderLineKind::Heading) headings.push_back(line.text);
            // A number stands only on a verse's first line, so counting numbers counts verses
            // however often they wrap.
            if (!line.number.empty()) ++verses;
        }
        EXPECT_EQ(headings, c.headings) << c.reference;
        EXPECT_EQ(verses, c.verses) << c.reference;
    }
}

// The whole Bible through the wrapping: no line wider than the text's columns, and every word
// there in its order.
TEST(Reader, WrapsEveryVerseAtBlanksWithinTheScreen) {
    const BibleText text = bibleText();
    // One range over the whole text; both ends are included, hence the minus 1.
    const std::vector<ReaderLine> lines = readingLines(text, {{0, text.table.totalVerses - 1}});
    std::size_t verse = 0;
    std::string joined;
    // Compares the lines joined since the last number with the words of the verse they came from.
    // Splitting the original at white space evens out its blanks, as the wrapping does. `verse`
    // has already been raised for the verse being checked, so its index is one less.
    const auto checkVerse = [&] {
        std::istringstream words(std::string(verseText(text, verse - 1)));
        std::string word;
        std::string expected;
        while (words >> word) expected += (expected.empty() ? "" : " ") + word;
        EXPECT_EQ(joined, expected) << "verse " << verse;
    };
    for (const ReaderLine& line : lines) {
        ASSERT_LE(line.text.size(), static_cast<std::size_t>(VerseTextWidth)) << line.text;
        if (line.kind != ReaderLineKind::Verse) continue;
        if (!line.number.empty()) {
            // A new number means the verse before it is complete. The last verse has no successor
            // and is checked after the loop.
            if (verse > 0) checkVerse();
            ++verse;
            joined.clear();
            ASSERT_LE(line.number.size(), static_cast<std::size_t>(VerseNumberWidth));
        }
        joined += (joined.empty() ? "" : " ") + line.text;
    }
    checkVerse();
    EXPECT_EQ(verse, 31102u);
    // No verse need hold a word longer than a line, so cutting one is tried separately: 80
    // characters at a width of 74 leave 6.
    EXPECT_EQ(wrapWords(std::string(80, 'x'), 74), (std::vector<std::string>{std::string(74, 'x'), "xxxxxx"}));
}

TEST(Reader, PagesToTheEndAndBack) {
    ScratchDir dir;
    writeReaderYear(dir.path());
    // These two screens, the first page and the last, are what the cases below must arrive at by
    // other keys.
    const ReaderRun start = runWithKeys(dir.path(), {EnterKey});
    const ReaderRun end = runWithKeys(dir.path(), {EnterKey, EndKey});
    // Genesis 1-3 ends with the last words of 3:24 on the last row.
    EXPECT_EQ(textRows(end.screen).back(), "     the tree of life.");
    EXPECT_EQ(end.beeps, 0);

    struct Case {
        const char* what;
        std::vector<console::KeyPress> keys;
        const ReaderRun& expected;
        int beeps;
    };
    std::vector<console::KeyPress> pagesDown(10, PgDnKey);
    // Copied before Enter is put in front of pagesDown, so that each list gets its own single
    // Enter. backUp then holds Enter, ten pages down and ten pages up.
    std::vector<console::KeyPress> backUp = pagesDown;
    backUp.insert(backUp.begin(), EnterKey);
    backUp.insert(backUp.end(), 10, PgUpKey);
    pagesDown.insert(pagesDown.begin(), EnterKey);
    // Two beeps for ten presses mean that eight of them moved the page. The way back up meets the
    // same limit at the start, which makes four beeps for the round trip.
    const Case cases[] = {
        {"Home after End", {EnterKey, EndKey, HomeKey}, start, 0},
        {"Down then Up", {EnterKey, DownKey, UpKey}, start, 0},
        {"Up at the start beeps", {EnterKey, UpKey}, start, 1},
        // Genesis 1-3 takes eight pages and a bit: the ninth page down is the last, the rest beep.
        {"PgDn past the end", pagesDown, end, 2},
        {"PgDn past the end and PgUp past the start", backUp, start, 4},
        {"Down at the end beeps", {EnterKey, EndKey, DownKey}, end, 1},
    };
    for (const Case& c : cases) {
        const ReaderRun run = runWithKeys(dir.path(), c.keys);
        EXPECT_TRUE(sameCells(run.screen, c.expected.screen)) << c.what;
        EXPECT_EQ(run.beeps, c.beeps) << c.what;
    }

    // One line down must drop the first row, move the others up by one and bring in a new last
    // row.
    const std::vector<std::string> first = textRows(start.screen);
    const std::vector<std::string> down = textRows(runWithKeys(dir.path(), {EnterKey, DownKey}).screen);
    EXPECT_EQ(std::vector<std::string>(first.begin() + 1, first.end()),
              std::vector<std::string>(down.begin(), down.end() - 1));
    const std::vector<std::string> page = textRows(runWithKeys(dir.path(), {EnterKey, PgDnKey}).screen);
    EXPECT_EQ(textRows(runWithKeys(dir.path(), {EnterKey, SpaceKey}).screen), page);
    // Enter takes the first of the 22 places, which leaves 21 presses of Down, as many as the page
    // has rows, so the result must equal one page down.
    std::vector<console::KeyPress> lineByLine(22, DownKey);
    lineByLine.front() = EnterKey;
    EXPECT_EQ(textRows(runWithKeys(dir.path(), lineByLine).screen), page);
}

TEST(Reader, EscAndEnterReturnToTheDayScreenAsItWas) {
    ScratchDir dir;
    writeReaderYear(dir.path());
    for (const bool monochrome : {false, true}) {
        const ReaderRun day = runWithKeys(dir.path(), {RightKey}, monochrome);
        for (const console::KeyPress& back : {EscKey, EnterKey}) {
            // The day screen is compared cell by cell with a run that never opened the reader,
            // after a page down inside it. An Enter that leaves the reader must also not reach the
            // day screen, where it would open the reader again.
            const ReaderRun returned = runWithKeys(dir.path(), {RightKey, EnterKey, PgDnKey, back}, monochrome);
            EXPECT_TRUE(sameCells(returned.screen, day.screen)) << "monochrome " << monochrome;
        }
    }
}

TEST(Reader, InsMarksTheReadingAndTheTopLineCountsWhatIsRead) {
    ScratchDir dir;
    writeReaderYear(dir.path());
    console::HeadlessMachine m(dir.path());
    setToday(m, 2026, 3, 1);
    // Two steps right from reading 1 lead to reading 3, Jude, which is the number Ins must write
    // to the marker.
    m.backend.press(RightKey);
    m.backend.press(RightKey);
    m.backend.press(EnterKey);
    m.backend.press(InsKey);
    ASSERT_EQ(runPlanner(m), Ending::WaitingForKey);
    EXPECT_EQ(fileBytes(dir.path() / "marker"), " 3  ");
    // Genesis 1-3, 1 Kings 8:38-10:29 and Jude: 191 of 31102 verses.
    EXPECT_EQ(trimmed(m.row(1)).substr(57), "0.6% of the Bible read");
    EXPECT_EQ(m.row(4).substr(0, 10), "   1 Jude,");

    const BibleText text = bibleText();
    // Genesis 2 lies within Genesis 1-3 and adds nothing, nor does the reference that names no
    // passage.
    EXPECT_EQ(coveredVerses(text, {"Genesis 1-3", "Genesis 2", "Reading 9", "Jude"}), 80 + 25);
    struct Case {
        int covered;
        const char* text;
    };
    // The cases stand on both sides of a step: 31000 / 31102 is still 0, while 32000 / 31102 is 1
    // tenth. One verse short of the whole must stay at 99.9%.
    for (const Case& c :
         {Case{0, "0.0%"}, Case{31, "0.0%"}, Case{32, "0.1%"}, Case{31101, "99.9%"}, Case{31102, "100.0%"}}) {
        EXPECT_EQ(progressText(c.covered, 31102), std::string(c.text) + " of the Bible read");
    }
}

TEST(Reader, StartsFromTheMarkerAndCountsThePlanToTheReadingMarked) {
    struct Case {
        const char* marker;
        const char* progress;
    };
    // Marker 2 covers 80 + 86 = 166 verses, or 0.5%. Marker 4 takes in Jude and the reading after
    // it and still shows 0.6%, which holds up to 217 verses.
    for (const Case& c : {Case{" 2  ", "0.5% of the Bible read"}, Case{" 4  ", "0.6% of the Bible read"}}) {
        ScratchDir dir;
        writeReaderYear(dir.path());
        writeBytes(dir.path() / "marker", c.marker);
        const ReaderRun run = runWithKeys(dir.path(), {EnterKey});
        EXPECT_EQ(trimmed(screenRow(run.screen, 1)).substr(57), c.progress) << c.marker;
    }
}

TEST(Reader, WithoutTheBibleTextSaysSoAndStillMarks) {
    ScratchDir dir;
    // The days and readings are written one by one here, leaving out the Bible text.
    writeDays(dir.path(), 366);
    writeReadings(dir.path(), 366, readerPlanReading);
    console::HeadlessMachine m(dir.path());
    setToday(m, 2026, 3, 1);
    m.backend.press(EnterKey);
    m.backend.press(InsKey);
    ASSERT_EQ(runPlanner(m), Ending::WaitingForKey);
    // The 32 characters are the blank in column 1 and the first 31 of the message.
    EXPECT_EQ(m.row(3).substr(0, 32), " The Bible text cannot be read: ") << m.screenText();
    EXPECT_EQ(m.console.screen().at(5, 1).character, ' ') << m.screenText();
    EXPECT_EQ(fileBytes(dir.path() / "marker"), " 1  ");
}

// An overlong line would wrap into column 1 of the row below it, or scroll the screen.
TEST(Reader, FitsTheScreenWithoutScrolling) {
    ScratchDir dir;
    writeReaderYear(dir.path());
    // Three screens: the start of a reading with a long reference, its last page, and the page
    // drawn again after marking.
    for (const std::vector<console::KeyPress>& keys :
         {std::vector<console::KeyPress>{EnterKey}, {RightKey, EnterKey, EndKey}, {RightKey, EnterKey, InsKey}}) {
        const ReaderRun run = runWithKeys(dir.path(), keys);
        EXPECT_EQ(run.screen.scrollCount, 0u);
        for (int row = 1; row <= 23; ++row) {
            if (row == 2) continue;  // the rule across the screen
            EXPECT_EQ(run.screen.at(row, 1).character, ' ') << "row " << row;
            // The title row ends in column 79, as verse text does at its widest, so column 80 must
            // stay blank in all these rows.
            EXPECT_EQ(run.screen.at(row, 80).character, ' ') << "row " << row;
        }
        EXPECT_EQ(screenRow(run.screen, 24), screenRow(run.screen, 2));
    }
}

}  // namespace
}  // namespace planner
