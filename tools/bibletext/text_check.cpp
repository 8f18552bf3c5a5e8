#include "tools/bibletext/text_check.hpp"

namespace bibletext {

std::vector<std::string> differencesFromTable(const planner::BibleText& text, const bible::VerseTable& table,
                                              std::size_t limit) {
    std::vector<std::string> differences;
    const std::size_t tableVerses = static_cast<std::size_t>(table.totalVerses);
    if (text.verses.size() != tableVerses) {
        differences.push_back("the text holds " + std::to_string(text.verses.size()) + " verses, the table " +
                              std::to_string(tableVerses));
    }
    if (!table.hasWords()) {
        differences.emplace_back("the verse table has no word counts");
        return differences;
    }
    // The text's own order is canonical already (its reader refuses anything else), so walking
    // both in step finds a verse left out, doubled or moved at the first place they part.
    const std::size_t common = std::min(text.verses.size(), tableVerses);
    for (std::size_t i = 0; i < common && differences.size() < limit; ++i) {
        const planner::BibleVerse& v = text.verses[i];
        const bible::Chapter& c = table.chapters[bible::chapterOfVerse(table, static_cast<int>(i))];
        const int verse = static_cast<int>(i) - c.firstVerse + 1;
        const std::string expected = bible::describeVerse(table, static_cast<int>(i));
        if (v.book != c.book || v.chapter != c.chapter || v.verse != verse) {
            differences.push_back("verse " + std::to_string(i + 1) + " of the text is " + std::to_string(v.book) + " " +
                                  std::to_string(v.chapter) + ":" + std::to_string(v.verse) + ", the table's is " +
                                  expected);
            // Everything after a verse out of place is out of step too.
            return differences;
        }
        const int words = planner::wordCount(planner::verseText(text, i));
        if (words != table.words[i]) {
            differences.push_back(expected + " has " + std::to_string(words) + " words, the table " +
                                  std::to_string(table.words[i]));
        }
    }
    return differences;
}

}  // namespace bibletext
