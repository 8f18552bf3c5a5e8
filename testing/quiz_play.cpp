/*
 * Plays the quiz on the headless machine and tells from the screen where it stands. playToEnd()
 * runs it until an exception ends it. The other functions build expected rows and records, or
 * recognise a screen by fixed text at fixed places, with rows and columns counted from 1. The two
 * expect functions compare the screen with an earlier one, inside and outside the area of the quit
 * box.
 */
#include "testing/quiz_play.hpp"

#include <cstdio>
#include <string>
#include <utility>

#include "quiz/play/play_rules.hpp"
#include "quiz/shell/startup.hpp"

namespace quiz::testing {

// A wrong exit status or a script that runs out of keys is recorded as a test failure with the
// screen attached, and also gives false. Should runQuiz() simply return, the result is false with
// no failure recorded.
bool playToEnd(console::HeadlessMachine& m, int expectedStatus) {
    try {
        quiz::runQuiz(m.console);
    } catch (const console::ProgramExit& exit) {
        EXPECT_EQ(exit.status, expectedStatus) << "ended on:\n" << m.screenText();
        return exit.status == expectedStatus;
    } catch (const console::ScriptExhausted&) {
        ADD_FAILURE() << "the program waited for a key nobody gave, on:\n" << m.screenText();
    }
    return false;
}

// The question, choices and reference are brought to fixed widths of 80, 30 and 13, which cuts
// longer text as well as padding shorter. The answer is taken as given.
QuestionRecord questionRecord(std::string question, std::string answer, std::string reference) {
    QuestionRecord q;
    question.resize(80, ' ');
    q.question = question;
    for (int i = 0; i < 4; ++i) {
        std::string choice = std::string("Choice ") + static_cast<char>('a' + i);
        choice.resize(30, ' ');
        q.choices[static_cast<std::size_t>(i)] = choice;
    }
    q.answer = std::move(answer);
    reference.resize(13, ' ');
    q.reference = reference;
    return q;
}

// Columns count from 1, so {15, "Question"} fills columns 15 to 22. A later part overwrites an
// earlier one, and a text running past column 80 makes the row longer.
std::string rowOf(std::initializer_list<std::pair<int, std::string>> parts) {
    std::string row(80, ' ');
    for (const auto& [column, text] : parts) row.replace(static_cast<std::size_t>(column - 1), text.size(), text);
    return row;
}

std::string framedRow(std::initializer_list<std::pair<int, std::string>> parts) {
    std::string row = rowOf(parts);
    // Set after the parts, so the frame wins over text placed in the first or last column.
    row.front() = '\xDB';
    row.back() = '\xDB';
    return row;
}

std::uint8_t attribute(int foreground, int background) { return console::makeAttribute(foreground, background); }

// The quit box leaves row 20 as it was, so the prompt alone would also match while the box is
// open.
bool onQuestionScreen(const console::HeadlessMachine& m) {
    return m.text(20, 12, 67) == "Type letter or use up and down arrows (2,8) and <enter>." && !quitBoxOpen(m);
}

bool atClosingPrompt(const console::HeadlessMachine& m) { return m.text(24, 27, 52) == "Press any key to continue."; }

bool onBoard(const console::HeadlessMachine& m) {
    return m.text(24, 21, 56) == "F2:  Get new round.       Esc:  Quit" && m.text(2, 36, 41) == "Round " &&
           !quitBoxOpen(m);
}

bool atEndScreen(const console::HeadlessMachine& m) { return m.text(24, 29, 49) == "Press any key to end."; }

bool quitBoxOpen(const console::HeadlessMachine& m) { return m.text(8, 7, 20) == "QUIT (y or n)?"; }

// Gives {3, 12} for "Question 3-12" and {0, 0} when the line does not begin that way.
std::pair<int, int> shownQuestion(const console::HeadlessMachine& m) {
    const std::string line = m.text(6, 15, 64);
    int category = 0;
    int record = 0;
    if (std::sscanf(line.c_str(), "Question %d-%d", &category, &record) != 2) return {0, 0};
    return {category, record};
}

// The answers go round in fours: record 1 is a, 4 is d and 5 is a again. Records count from 1.
char fixtureAnswer(int record) { return "abcd"[(record - 1) % 4]; }

// Finds the cell by 0xC9, the double-line top left corner in code page 437, at its frame position.
// Gives 0 when no cell has it.
int boxCell(const console::HeadlessMachine& m) {
    for (int cell = 1; cell <= BoardCells; ++cell) {
        if (m.console.charAt(cellFrameRow(cell), cellFrameColumn(cell)) == 0xC9) return cell;
    }
    return 0;
}

bool cellShowsUsed(const console::HeadlessMachine& m, int cell) {
    return m.text(cellFrameRow(cell) + 1, cellFrameColumn(cell) + 1, cellFrameColumn(cell) + 3) == "\xDB\xDB\xDB";
}

namespace {

// The same rows and columns as the loops in expectRestoredUnderBox(), so that the two checks
// together leave no cell out and must change together.
bool underBox(int row, int column) { return row >= 6 && row <= 10 && column >= 5 && column <= 22; }

}  // namespace

void expectRestoredUnderBox(const console::ScreenModel& before, const console::HeadlessMachine& m, int background) {
    for (int row = 6; row <= 10; ++row) {
        for (int column = 5; column <= 22; ++column) {
            const console::Cell& was = before.at(row, column);
            EXPECT_EQ(m.console.charAt(row, column), was.character) << "row " << row << " column " << column;
            // The remainder by 16 is the old foreground: a cell that was 0x1E must now have
            // foreground 14 on the background given, whatever its own was.
            EXPECT_EQ(m.attr(row, column), attribute(was.attribute % 16, background))
                << "row " << row << " column " << column;
        }
    }
}

void expectUnchangedOutsideBox(const console::ScreenModel& before, const console::HeadlessMachine& m) {
    for (int row = 1; row <= console::ScreenRows; ++row) {
        for (int column = 1; column <= console::ScreenColumns; ++column) {
            if (underBox(row, column)) continue;
            const console::Cell& was = before.at(row, column);
            const console::Cell& now = m.screen().at(row, column);
            EXPECT_TRUE(was == now) << "row " << row << " column " << column;
        }
    }
}

}  // namespace quiz::testing
