// bibletext check TEXT.GZ VERSES.TSV: the planner's Bible text against the verse table the data
// tools keep; tools/bibletext/make-bible-text.sh makes the text.
#include <iostream>
#include <string>

#include "planner/bible_text.hpp"
#include "tools/bibletext/text_check.hpp"

// Exits with 2 for a wrong command line, 1 when either file fails to load or the two differ, and 0
// when they agree, so a script can tell them apart.
int main(int argc, char** argv) {
    if (argc != 4 || std::string(argv[1]) != "check") {
        std::cerr << "usage: bibletext check TEXT.GZ VERSES.TSV\n";
        return 2;
    }
    std::string error;
    const auto text = planner::loadBibleText(argv[2], error);
    if (!text) {
        std::cerr << "bibletext: " << error << '\n';
        return 1;
    }
    const auto table = bible::loadVerseTable(argv[3], error);
    if (!table) {
        std::cerr << "bibletext: " << error << '\n';
        return 1;
    }
    // Uses the default limit, so a badly mismatched text prints a short list instead of a line for
    // thousands of verses.
    const auto differences = bibletext::differencesFromTable(*text, *table);
    for (const std::string& difference : differences) std::cerr << "bibletext: " << difference << '\n';
    if (!differences.empty()) return 1;
    // Only the success line goes to standard output; differences and errors go to standard error.
    std::cout << argv[2] << ": " << text->verses.size() << " verses in " << text->table.books.size()
              << " books, each as the verse table has it\n";
    return 0;
}
