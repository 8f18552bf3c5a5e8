/*
 * Shows one reading in full on a screen of its own and lets the user scroll it and mark it as
 * done. readReading takes the reference from the readings file, has it resolved to runs of verse
 * numbers and turned into a flat list of screen lines, then loops: draw everything, wait for a
 * key, act on it. Scrolling changes only the index of the top line; marking changes the planner's
 * state, from which the share of the Bible read is counted again. The parsing, wrapping, counting
 * and key functions outside the unnamed namespace touch no console, so they can be tested alone.
 */
#include "planner/reader.hpp"

#include <algorithm>

#include "console/keys.hpp"
#include "planner/day_screen.hpp"
#include "planner/keys_and_marker.hpp"
#include "tools/bible/books.hpp"

namespace planner {
namespace {

constexpr int TitleRow = 1;
constexpr int LegendRow = 25;
constexpr char Horizontal = '\xC4';

// Psalms are named in the singular, as "Psalm 23". findBook's result is used without a test, so
// the chapter's book must be one the table holds.
std::string chapterHeading(const bible::VerseTable& table, const bible::Chapter& chapter) {
    if (chapter.book == bible::PsalmsBook) return std::string(bible::OnePsalm) + " " + std::to_string(chapter.chapter);
    std::string name(bible::fullBookName(chapter.book));
    // "Jude", not "Jude 1": a book of one chapter is named alone.
    if (bible::findBook(table, chapter.book)->chapterCount == 1) return name;
    return name + " " + std::to_string(chapter.chapter);
}

// The text's bytes as they may be shown: a control character would be drawn as its glyph, so
// the blank it most likely stood for is drawn instead.
std::string shownBytes(std::string_view text) {
    // Each byte is replaced by one blank, so the length stays the same. The cast matters where
    // char is signed: without it the code page 437 bytes from 0x80 up would be negative, count as
    // below 0x20 and be blanked too.
    std::string shown(text);
    for (char& c : shown) {
        if (static_cast<unsigned char>(c) < 0x20 || c == '\x7F') c = ' ';
    }
    return shown;
}

constexpr int NoteWidth = 78;

// A message in place of the text, wrapped as the verses are, from column 2.
void addNote(std::vector<ReaderLine>& lines, std::string_view text) {
    for (std::string& line : wrapWords(text, NoteWidth)) {
        lines.push_back(ReaderLine{ReaderLineKind::Note, {}, std::move(line)});
    }
}

void put(console::Console& con, int row, int column, Colours colours, std::string_view text) {
    con.locate(row, column);
    con.color(colours.foreground, colours.background);
    con.print(text);
}

// What the reader keeps between two drawings. `top` is the index in `lines` of the line on the
// first text row; `progress` stays empty when there is no Bible text to count against.
struct ReaderView {
    std::string reference;
    std::vector<ReaderLine> lines;
    std::string progress;
    int top = 0;
};

Colours headingColours(const PlannerState& s) { return dateColours(s); }
Colours numberColours(const PlannerState& s) { return Colours{s.boxForeground, s.boxBackground}; }

void drawTitle(console::Console& con, const PlannerState& s, const ReaderView& view) {
    put(con, TitleRow, 2, headingColours(s), view.reference);
    const std::string counter = "Reading " + std::to_string(s.shownReading) + " of " + std::to_string(PlanReadings);
    // Centred on the full 80 columns, whatever the reference at the left takes up: "Reading 1 of
    // 366" has 16 characters and starts in column 33.
    put(con, TitleRow, (80 - static_cast<int>(counter.size())) / 2 + 1, textColours(s), counter);
    if (!view.progress.empty()) {
        // Set to end in column 79, with the last column left blank: "0.6% of the Bible read" has
        // 22 characters and starts in column 58.
        put(con, TitleRow, 80 - static_cast<int>(view.progress.size()), headingColours(s), view.progress);
    }
}

void drawLegend(console::Console& con, const PlannerState& s) {
    // The whole row in the legend's colours, as the day screen's legend stands on black.
    put(con, LegendRow, 1, legendColours(s), std::string(80, ' '));
    // These two bytes are the up and down arrows of code page 437. They are control characters,
    // which is why this text must not go through shownBytes.
    put(con, LegendRow, 1, keyColours(s), "\x18\x19");
    put(con, LegendRow, 4, legendColours(s), "line");
    put(con, LegendRow, 9, keyColours(s), "PgUp/PgDn/Space");
    put(con, LegendRow, 25, legendColours(s), "page");
    put(con, LegendRow, 30, keyColours(s), "Home/End");
    put(con, LegendRow, 39, legendColours(s), "start/end");
    put(con, LegendRow, 49, keyColours(s), "Ins");
    put(con, LegendRow, 53, legendColours(s), "mark reading");
    put(con, LegendRow, 66, keyColours(s), "ESC/Enter");
    put(con, LegendRow, 76, legendColours(s), "back");
}

// Draws the whole screen anew from the view and the state, so a caller changes those and calls
// this again; nothing is updated in place.
void drawReader(console::Console& con, const PlannerState& s, const ReaderView& view) {
    con.color(textColours(s).foreground, textColours(s).background);
    con.clear();
    drawTitle(con, s, view);
    const Colours rule{s.boxForeground, s.boxBackground};
    put(con, TitleRow + 1, 1, rule, std::string(80, Horizontal));
    for (int row = 0; row < ReaderPageRows; ++row) {
        const std::size_t index = static_cast<std::size_t>(view.top + row);
        // Past the last line the rows simply stay blank from the clearing above.
        if (index >= view.lines.size()) break;
        const ReaderLine& line = view.lines[index];
        const int screenRow = ReaderFirstRow + row;
        switch (line.kind) {
            case ReaderLineKind::Heading:
                put(con, screenRow, (80 - static_cast<int>(line.text.size())) / 2 + 1, headingColours(s), line.text);
                break;
            case ReaderLineKind::Verse:
                if (!line.number.empty()) {
                    // The number is set against column 4, with column 5 left blank: "38" starts in
                    // column 3, and a number of three digits in column 2. A wrapped verse's
                    // further lines carry no number and show only text.
                    put(con, screenRow, VerseTextColumn - 1 - static_cast<int>(line.number.size()), numberColours(s),
                        line.number);
                }
                put(con, screenRow, VerseTextColumn, textColours(s), line.text);
                break;
            case ReaderLineKind::Note: put(con, screenRow, 2, textColours(s), line.text); break;
            case ReaderLineKind::Blank: break;
        }
    }
    put(con, ReaderFirstRow + ReaderPageRows, 1, rule, std::string(80, Horizontal));
    drawLegend(con, s);
}

// The marker holds a single number, and all readings from 1 up to it count as done. The references
// are therefore read from the file again at each call; with nothing marked the loop does not run
// and the list is empty.
std::vector<std::string> markedReferences(console::Console& con, const PlannerState& s) {
    std::vector<std::string> references;
    // Keeps a marker beyond the plan's 366 readings from asking for records past its end.
    const int marked = std::min(s.markedReading, PlanReadings);
    for (int reading = 1; reading <= marked; ++reading) {
        con.get(ReadingFile, reading);
        const std::string reference = con.fieldText(ReadingFile, 0);
        // A plan shorter than the marker counts only the readings it holds.
        if (isMissingRecord(reference)) break;
        references.push_back(trimmedReference(reference));
    }
    return references;
}

}  // namespace

// The ranges include both ends and index text.verses directly. A reference that cannot be parsed
// gives an empty list, not an error, and readReading turns that into a note on the screen.
std::vector<bible::VerseRange> readingVerses(const BibleText& text, std::string_view reference) {
    const bible::ParsedReference parsed = bible::parseReference(std::string(reference), text.table);
    std::vector<bible::VerseRange> verses;
    if (!parsed.error.empty()) return verses;
    for (const bible::Segment& segment : parsed.segments) verses.push_back(bible::rangeOf(text.table, segment));
    return verses;
}

// Fills each line with as many words as fit and joins them with single blanks, so runs of blanks
// in the text shrink to one. `width` must be positive, because an overlong word is cut down by
// that many characters at a time.
std::vector<std::string> wrapWords(std::string_view text, int width) {
    std::vector<std::string> lines;
    std::string line;
    const std::size_t limit = static_cast<std::size_t>(width);
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == ' ') {
            ++at;
            continue;
        }
        std::size_t end = text.find(' ', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view word = text.substr(at, end - at);
        at = end;
        // What was gathered so far goes out first, to keep the words in order. With a width of 74,
        // a word of 80 characters gives a full line of 74; the remaining 6 start the next line,
        // where following words may join them.
        while (word.size() > limit) {
            // No blank for a whole line: cut the word where the line ends.
            if (!line.empty()) lines.push_back(std::move(line));
            lines.emplace_back(word.substr(0, limit));
            line.clear();
            word.remove_prefix(limit);
        }
        // The 1 is the blank that would join the word to the line; a line of exactly `limit`
        // characters still fits.
        if (!line.empty() && line.size() + 1 + word.size() > limit) {
            lines.push_back(std::move(line));
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += word;
    }
    // Text without words still gives one empty line, so even an empty verse keeps a line to carry
    // its number.
    if (!line.empty() || lines.empty()) lines.push_back(std::move(line));
    return lines;
}

std::vector<ReaderLine> readingLines(const BibleText& text, const std::vector<bible::VerseRange>& verses) {
    std::vector<ReaderLine> lines;
    for (const bible::VerseRange& range : verses) {
        for (int verse = range.first; verse <= range.last; ++verse) {
            const bible::Chapter& chapter = text.table.chapters[bible::chapterOfVerse(text.table, verse)];
            // Every chapter has its heading where the reading enters it, at its start or inside.
            if (verse == range.first || verse == chapter.firstVerse) {
                // A blank line parts a heading from the verses before it, but does not open the
                // list.
                if (!lines.empty()) lines.push_back(ReaderLine{});
                lines.push_back(ReaderLine{ReaderLineKind::Heading, {}, chapterHeading(text.table, chapter)});
            }
            const std::size_t index = static_cast<std::size_t>(verse);
            std::string number = std::to_string(text.verses[index].verse);
            for (std::string& wrapped : wrapWords(shownBytes(verseText(text, index)), VerseTextWidth)) {
                lines.push_back(ReaderLine{ReaderLineKind::Verse, std::move(number), std::move(wrapped)});
                // Only the verse's first line keeps the number. The string was moved from just
                // above, and clearing it makes sure it is empty for the lines that follow.
                number.clear();
            }
        }
    }
    return lines;
}

int coveredVerses(const BibleText& text, const std::vector<std::string>& references) {
    // One flag for each verse of the text, so overlapping references, or the same one twice, add a
    // verse only once.
    std::vector<bool> read(text.verses.size(), false);
    int covered = 0;
    for (const std::string& reference : references) {
        for (const bible::VerseRange& range : readingVerses(text, reference)) {
            for (int verse = range.first; verse <= range.last; ++verse) {
                if (read[static_cast<std::size_t>(verse)]) continue;
                read[static_cast<std::size_t>(verse)] = true;
                ++covered;
            }
        }
    }
    return covered;
}

std::string progressText(int covered, int total) {
    // Whole-number division rounds down: 191 of 31102 verses gives 191000 / 31102 = 6 tenths,
    // shown as 0.6%. A total of zero gives 0.0% instead of a division by zero.
    const long long tenths = total > 0 ? static_cast<long long>(covered) * 1000 / total : 0;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "% of the Bible read";
}

ReaderKey readerKeyFor(std::string_view code) {
    if (code == "\x1b" || code == "\r") return ReaderKey::Back;
    if (code == " ") return ReaderKey::PageDown;
    // Keys without a character arrive as two bytes, a zero and then the scan code. Anything else
    // left at this point, an empty code included, is ignored.
    if (code.size() != 2 || code[0] != '\0') return ReaderKey::Ignored;
    switch (static_cast<std::uint8_t>(code[1])) {
        case console::ScanCode::Down: return ReaderKey::LineDown;
        case console::ScanCode::Up: return ReaderKey::LineUp;
        case console::ScanCode::PgDn: return ReaderKey::PageDown;
        case console::ScanCode::PgUp: return ReaderKey::PageUp;
        case console::ScanCode::Home: return ReaderKey::Start;
        case console::ScanCode::End: return ReaderKey::End;
        case console::ScanCode::Ins: return ReaderKey::MarkReading;
        default: return ReaderKey::Ignored;
    }
}

int topAfterKey(ReaderKey key, int top, int lineCount) {
    // The last page is a full one, so End and paging down never show the text ending high up.
    const int lastTop = std::max(0, lineCount - ReaderPageRows);
    int next = top;
    switch (key) {
        case ReaderKey::LineDown: next = top + 1; break;
        case ReaderKey::LineUp: next = top - 1; break;
        case ReaderKey::PageDown: next = top + ReaderPageRows; break;
        case ReaderKey::PageUp: next = top - ReaderPageRows; break;
        case ReaderKey::Start: next = 0; break;
        case ReaderKey::End: next = lastTop; break;
        case ReaderKey::Back:
        case ReaderKey::MarkReading:
        case ReaderKey::Ignored: break;
    }
    return std::clamp(next, 0, lastTop);
}

void readReading(console::Console& con, PlannerState& state) {
    ReaderView view;
    con.get(ReadingFile, state.shownReading);
    // This copy must be taken before the progress is counted, because markedReferences reads other
    // records of the same file. The cleaned text serves both as the title and as the reference to
    // be parsed.
    view.reference = shownBytes(trimmedReference(con.fieldText(ReadingFile, 0)));
    std::string error;
    const std::optional<BibleText> text = loadBibleText(con.directory() / BibleTextName, error);
    // Called once on opening and again after each Ins. Without the Bible text it does nothing, and
    // drawTitle then leaves the progress out.
    const auto updateProgress = [&] {
        if (text)
            view.progress = progressText(coveredVerses(*text, markedReferences(con, state)), text->table.totalVerses);
    };
    if (!text) {
        addNote(view.lines, "The Bible text cannot be read: " + std::string(BibleTextName) +
                                " is not beside the planner's other files, or is damaged.");
        view.lines.emplace_back();
        addNote(view.lines, "The reading can still be marked here with Ins, as on the day screen.");
    } else {
        view.lines = readingLines(*text, readingVerses(*text, view.reference));
        if (view.lines.empty()) addNote(view.lines, "This reading names no passage of the Bible.");
        updateProgress();
    }
    for (;;) {
        drawReader(con, state, view);
        con.waitUntilKeyWaiting();
        const ReaderKey key = readerKeyFor(con.readKey());
        switch (key) {
            case ReaderKey::Back: {
                const Colours legend = legendColours(state);
                con.color(legend.foreground, legend.background);
                return;
            }
            case ReaderKey::MarkReading:
                // The place in the text is kept: only the progress is worked out again, after
                // markReading has had its chance to change the marked reading it depends on.
                markReading(con, state);
                updateProgress();
                break;
            case ReaderKey::Ignored: break;
            default: {
                // All keys that move arrive here. An unchanged top means there was nowhere to go,
                // so Home on the first page beeps just as Up does.
                const int next = topAfterKey(key, view.top, static_cast<int>(view.lines.size()));
                // At either end, as at the ends of the year on the day screen.
                if (next == view.top) con.beep();
                view.top = next;
            }
        }
    }
}

}  // namespace planner
