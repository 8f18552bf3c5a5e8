/*
 * Draws the screen for one day: a box with the weekday, date, day number, heading, wrapped text
 * and reading, and a key legend at the bottom. drawDayScreen fetches the day's record and the
 * reading's record first, prepares their fields with the string helpers, then draws. The box has
 * to come before the text, since its rows are blank inside and would wipe what stands there. The
 * state decides the box colours and whether the monochrome choices apply.
 */
#include "planner/day_screen.hpp"

#include <algorithm>

#include "planner/calendar.hpp"
#include "planner/stop_screens.hpp"

namespace planner {
namespace {

constexpr Colours Plain{7, 0};
constexpr Colours StarredText{12, 1};
constexpr Colours Shadow{9, 0};
constexpr Colours PgUpKey{15, 2};
constexpr Colours PgUpText{10, 0};

// Code page 437 line drawing.
constexpr char Horizontal = '\xC4';
constexpr char Vertical = '\xB3';
constexpr char FullBlock = '\xDB';

constexpr int BoxColumn = 13;
constexpr int BoxWidth = 56;
constexpr int ShadowColumn = BoxColumn + BoxWidth;

// The runs of 9, 33 and 10 plus four corner and joint characters make 56, which must stay equal to
// BoxWidth.
std::string topBorder() {
    return std::string("\xDA") + std::string(9, Horizontal) + '\xD7' + std::string(33, Horizontal) + '\xD7' +
           std::string(10, Horizontal) + '\xBF';
}
std::string sideRow() { return Vertical + std::string(BoxWidth - 2, ' ') + Vertical; }
std::string divider() { return '\xC3' + std::string(BoxWidth - 2, Horizontal) + '\xB4'; }
std::string bottomBorder() { return '\xC0' + std::string(BoxWidth - 2, Horizontal) + '\xD9'; }

void put(console::Console& con, int row, int column, Colours colours, std::string_view text) {
    con.locate(row, column);
    con.color(colours.foreground, colours.background);
    con.print(text);
}

// Items above the legend are printed as lines; none of them reaches row 24, so nothing scrolls.
void putLine(console::Console& con, int row, int column, Colours colours, std::string_view text) {
    put(con, row, column, colours, text);
    con.printLine();
}

void drawBox(console::Console& con, const PlannerState& s) {
    const Colours box{s.boxForeground, s.boxBackground};
    putLine(con, 3, BoxColumn, box, topBorder());
    for (int row = 4; row <= 7; ++row) putLine(con, row, BoxColumn, box, sideRow());
    putLine(con, 8, BoxColumn, box, divider());
    for (int row = 9; row <= 17; ++row) putLine(con, row, BoxColumn, box, sideRow());
    putLine(con, 18, BoxColumn, box, bottomBorder());
    // A monochrome screen has no lighter shade to cast a shadow with.
    if (s.monochrome) return;
    putLine(con, 19, BoxColumn, Shadow, std::string(BoxWidth, FullBlock));
    for (int row = 3; row <= 19; ++row) putLine(con, row, ShadowColumn, Shadow, std::string(1, FullBlock));
}

// Drawn with put, because a line end on row 24 could scroll the screen.
void drawLegend(console::Console& con, const PlannerState& s) {
    put(con, 24, 1, keyColours(s), "\x1B\x1A");
    put(con, 24, 5, legendColours(s), "previous/next");
    put(con, 24, 32, keyColours(s), "Ins");
    put(con, 24, 37, legendColours(s), "mark reading");
    put(con, 24, 71, keyColours(s), "ESC");
    put(con, 24, 76, legendColours(s), "exit");
}

}  // namespace

Colours dateColours(const PlannerState& s) { return s.monochrome ? Plain : Colours{14, 1}; }
Colours textColours(const PlannerState& s) { return s.monochrome ? Plain : Colours{15, 1}; }
Colours keyColours(const PlannerState& s) { return s.monochrome ? Colours{0, 7} : Colours{15, 2}; }
Colours legendColours(const PlannerState& s) { return s.monochrome ? Plain : Colours{10, 0}; }

// A NUL in the first three characters marks a record as missing; blanks do not, and neither does
// an empty field.
bool isMissingRecord(std::string_view field) { return field.substr(0, 3).find('\0') != std::string_view::npos; }

ShownHeading shownHeading(std::string_view dayHeading) {
    const std::size_t window = std::min<std::size_t>(StarWindow, dayHeading.size());
    // The rightmost star within the window counts; one further right is part of the text.
    for (std::size_t position = window; position >= 1; --position) {
        // The star and what follows it are dropped, but an earlier star stays: "A*B*C" gives "A*B"
        // when the window reaches both.
        if (dayHeading[position - 1] == '*') return ShownHeading{true, std::string(dayHeading.substr(0, position - 1))};
    }
    return ShownHeading{false, std::string(dayHeading)};
}

std::array<std::string, 4> wrapDayText(std::string_view dayText) {
    const std::size_t size = dayText.size();
    // Positions count from 1; none past the end of the text is a blank.
    auto blankAt = [&](std::size_t position) { return position <= size && dayText[position - 1] == ' '; };
    // Returns the position of the last blank among the next fifty characters, and that blank stays
    // at the end of the line it closes. Blanks that pad a short text count too: "Be still" padded
    // to fifty or more breaks at 50, so its words stay together.
    auto breakAfter = [&](std::size_t start) {
        for (std::size_t i = TextLineWidth; i >= 1; --i) {
            if (blankAt(start + i)) return start + i;
        }
        // Fifty characters without a blank: cut hard at the window's end, so the lines keep the
        // text's order and stay inside the box.
        return std::min(start + TextLineWidth, size);
    };
    // Each break is also the count of characters used so far. None exceeds the text's size, so the
    // substr calls below cannot throw, and the fourth line takes all that is left.
    const std::size_t p1 = breakAfter(0);
    const std::size_t p2 = breakAfter(p1);
    const std::size_t p3 = breakAfter(p2);
    std::array<std::string, 4> lines = {std::string(dayText.substr(0, p1)), std::string(dayText.substr(p1, p2 - p1)),
                                        std::string(dayText.substr(p2, p3 - p2)), std::string(dayText.substr(p3))};
    for (std::size_t i = 1; i < lines.size(); ++i) {
        // A word that fills all fifty places is cut before its blank, which would otherwise indent
        // the next line.
        if (!lines[i].empty() && lines[i].front() == ' ') lines[i].erase(0, 1);
    }
    return lines;
}

std::string trimmedReference(std::string_view readingReference) {
    std::size_t end = readingReference.size();
    while (end > 0 && readingReference[end - 1] == ' ') --end;
    return std::string(readingReference.substr(0, end));
}

std::string readingLine(std::string_view readingReference) {
    // Trailing blanks would count in the centring and push the line left.
    return "BIBLE READING:  " + trimmedReference(readingReference);
}

void drawDayScreen(console::Console& con, const PlannerState& s) {
    con.clear();
    con.get(DayTextFile, s.shownDayOfYear);
    const std::string heading = con.fieldText(DayTextFile, 1);
    if (isMissingRecord(heading)) showMissingFiles(con);
    const ShownHeading shown = shownHeading(heading);
    con.get(ReadingFile, s.shownReading);
    const std::string reference = con.fieldText(ReadingFile, 0);
    if (isMissingRecord(reference)) showMissingFiles(con);
    const std::array<std::string, 4> lines = wrapDayText(con.fieldText(DayTextFile, 0));

    drawBox(con, s);
    putLine(con, 5, 16, dateColours(s), DayNames[static_cast<std::size_t>(s.shownWeekday)]);
    const std::string date = dateLine(s, s.shownMonth, s.shownDay);
    // The last character lands in column 65, so the date ends where a full text line from column
    // 16 ends: "January 1, 1988" has 15 characters and starts at 51.
    putLine(con, 5, 66 - static_cast<int>(date.size()), dateColours(s), date);
    putLine(con, 7, 36, dateColours(s), "DAY #" + std::to_string(s.shownDayOfYear));
    putLine(con, 10, 16, textColours(s), shown.text);
    const Colours text = shown.starred ? StarredText : textColours(s);
    for (int i = 0; i < 4; ++i) putLine(con, 12 + i, 16, text, lines[static_cast<std::size_t>(i)]);
    const std::string reading = readingLine(reference);
    // "BIBLE READING:  Genesis 1-3" has 27 characters and starts in column 26.
    putLine(con, 17, (80 - static_cast<int>(reading.size())) / 2, textColours(s), reading);
    if (!s.onToday) {
        put(con, 22, 29, PgUpKey, "PgUp");
        // The cursor stands right after the key, so only the colour has to change.
        con.color(PgUpText.foreground, PgUpText.background);
        con.printLine("  Go back to today");
    }
    drawLegend(con, s);
}

}  // namespace planner
