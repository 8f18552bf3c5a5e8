/*
 * Turns a book's number into its full name or its short form by looking it up in one constant
 * table. Both lookups read the same entry, so a book's two names cannot drift apart.
 */
#include "tools/bible/books.hpp"

#include <array>

namespace bible {
namespace {

// Both names are equal for books that have no shorter form, such as Ruth or 1 Kings.
struct BookName {
    std::string_view full;
    std::string_view abbreviation;
};

// The position is the book's number less one, so the order must not change: Ruth is entry 7 and
// book 8. An entry too many does not compile, but one too few would leave empty names at the end.
constexpr std::array<BookName, BookCount> BookNames{{
    {"Genesis", "Gen."},
    {"Exodus", "Ex."},
    {"Leviticus", "Lev."},
    {"Numbers", "Num."},
    {"Deuteronomy", "Deut."},
    {"Joshua", "Josh."},
    {"Judges", "Judg."},
    {"Ruth", "Ruth"},
    {"1 Samuel", "1 Sam."},
    {"2 Samuel", "2 Sam."},
    {"1 Kings", "1 Kings"},
    {"2 Kings", "2 Kings"},
    {"1 Chronicles", "1 Chr."},
    {"2 Chronicles", "2 Chr."},
    {"Ezra", "Ezra"},
    {"Nehemiah", "Neh."},
    {"Esther", "Esth."},
    {"Job", "Job"},
    {"Psalms", "Ps."},
    {"Proverbs", "Prov."},
    {"Ecclesiastes", "Eccl."},
    {"Song of Solomon", "Song"},
    {"Isaiah", "Isa."},
    {"Jeremiah", "Jer."},
    {"Lamentations", "Lam."},
    {"Ezekiel", "Ezek."},
    {"Daniel", "Dan."},
    {"Hosea", "Hos."},
    {"Joel", "Joel"},
    {"Amos", "Amos"},
    {"Obadiah", "Obad."},
    {"Jonah", "Jonah"},
    {"Micah", "Mic."},
    {"Nahum", "Nah."},
    {"Habakkuk", "Hab."},
    {"Zephaniah", "Zeph."},
    {"Haggai", "Hag."},
    {"Zechariah", "Zech."},
    {"Malachi", "Mal."},
    {"Matthew", "Matt."},
    {"Mark", "Mark"},
    {"Luke", "Luke"},
    {"John", "John"},
    {"Acts", "Acts"},
    {"Romans", "Rom."},
    {"1 Corinthians", "1 Cor."},
    {"2 Corinthians", "2 Cor."},
    {"Galatians", "Gal."},
    {"Ephesians", "Eph."},
    {"Philippians", "Phil."},
    {"Colossians", "Col."},
    {"1 Thessalonians", "1 Thess."},
    {"2 Thessalonians", "2 Thess."},
    {"1 Timothy", "1 Tim."},
    {"2 Timothy", "2 Tim."},
    {"Titus", "Titus"},
    {"Philemon", "Philem."},
    {"Hebrews", "Heb."},
    {"James", "James"},
    {"1 Peter", "1 Pet."},
    {"2 Peter", "2 Pet."},
    {"1 John", "1 John"},
    {"2 John", "2 John"},
    {"3 John", "3 John"},
    {"Jude", "Jude"},
    {"Revelation", "Rev."},
}};

}  // namespace

// at() checks the index and throws std::out_of_range for a number outside 1 to 66; 0 becomes a
// huge index through the cast and is caught as well.
std::string_view fullBookName(int book) { return BookNames.at(static_cast<std::size_t>(book - 1)).full; }

// The view points into constant data, so callers may keep it.
std::string_view bookAbbreviation(int book) { return BookNames.at(static_cast<std::size_t>(book - 1)).abbreviation; }

}  // namespace bible
