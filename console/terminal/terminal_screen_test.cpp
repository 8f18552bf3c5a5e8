// The backend's output read back by a terminal emulator (libvterm): what a user would see.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>
#include <vterm.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "console/cp437.hpp"
#include "console/screen_model.hpp"
#include "console/terminal/screen_renderer.hpp"
#include "console/terminal/terminal_backend.hpp"
#include "console/terminal/terminfo.hpp"
#include "testing/pty_terminal.hpp"

namespace console {
namespace {

// Model colour to terminal colour number. The model keeps blue in bit 0 and red in bit 2, the
// terminal the other way round, so the table swaps those two bits: 1 becomes 4, 6 (110) becomes 3
// (011), while 0, 2, 5 and 7 stay. Bit 3, brightness, is masked off before indexing and handled
// apart.
constexpr int CursesOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// A libvterm terminal that takes the bytes sent to the user's terminal and is then asked what it
// shows. Rows and columns are 1-based here, as in the model, and turned into libvterm's 0-based
// positions inside cell() and cursor(). It owns the emulator and hands libvterm its own address,
// so it can be neither copied nor moved.
class VirtualScreen {
public:
    VirtualScreen(int rows, int columns) : vt_(vterm_new(rows, columns)) {
        vterm_set_utf8(vt_, 1);
        screen_ = vterm_obtain_screen(vt_);
        // The lambda captures nothing, so it converts to the C function pointer libvterm wants;
        // the object comes back through `user`. Visibility has to be recorded here as it changes,
        // because cursor() reads only the position.
        callbacks_.settermprop = [](VTermProp prop, VTermValue* value, void* user) {
            if (prop == VTERM_PROP_CURSORVISIBLE)
                static_cast<VirtualScreen*>(user)->cursorVisible_ = (value->boolean != 0);
            return 1;
        };
        // libvterm keeps the pointer to callbacks_ and does not copy the struct, so it is a member
        // that lives as long as the emulator. It is registered before the reset so that properties
        // the reset reports reach cursorVisible_ too.
        vterm_screen_set_callbacks(screen_, &callbacks_, this);
        vterm_screen_reset(screen_, 1);
    }
    ~VirtualScreen() { vterm_free(vt_); }
    VirtualScreen(const VirtualScreen&) = delete;
    VirtualScreen& operator=(const VirtualScreen&) = delete;

    void feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }
    // Resizes the emulator only. A test that changes the size must also resize the pty, or the
    // program and the screen it is read back from disagree.
    void resize(int rows, int columns) { vterm_set_size(vt_, rows, columns); }

    // Cell (1,1) is libvterm's (0,0). The cell starts zeroed and stays so when the position lies
    // outside the screen, so reading past the edge gives a blank with no attributes.
    [[nodiscard]] VTermScreenCell cell(int row, int column) const {
        VTermScreenCell c{};
        vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &c);
        return c;
    }
    // libvterm holds 0 for a cell that was erased or not yet written. Reading it as a space makes
    // a blank made by erasing equal to one made by printing.
    [[nodiscard]] char32_t glyph(int row, int column) const {
        const char32_t ch = cell(row, column).chars[0];
        return ch == 0 ? U' ' : ch;
    }
    // The row as UTF-8, trailing blanks dropped.
    [[nodiscard]] std::string text(int row, int columns = ScreenColumns) const {
        // Trimming single bytes is sound in UTF-8: the bytes of a multi-byte character are all
        // 0x80 or above, so a space byte is a real space. On a terminal wider than the model,
        // cells past `columns` are not looked at.
        std::string out;
        for (int column = 1; column <= columns; ++column) appendUtf8(out, glyph(row, column));
        while (!out.empty() && out.back() == ' ') out.pop_back();
        return out;
    }
    [[nodiscard]] VTermPos cursor() const {
        VTermPos pos{};
        vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
        return VTermPos{pos.row + 1, pos.col + 1};
    }
    [[nodiscard]] bool cursorVisible() const { return cursorVisible_; }

private:
    // Owned, and freed in the destructor; screen_ belongs to it and must not be freed separately.
    VTerm* vt_;
    VTermScreen* screen_;
    VTermScreenCallbacks callbacks_{};
    bool cursorVisible_ = true;
};

// The palette number, or -1 for a colour held as RGB. As expected numbers run from 0 to 15, -1
// matches none of them and such a cell fails the comparison.
int indexOf(const VTermColor& colour) { return VTERM_COLOR_IS_INDEXED(&colour) ? colour.indexed.idx : -1; }

TerminalOptions optionsFor(const PtyTerminal& pty, const std::string& type = "xterm-256color") {
    TerminalOptions options = ptyOptions(pty);
    options.terminalType = type;
    return options;
}

// Writes the cell directly, past the model's printing functions, and so has to raise the version
// itself, as the other direct writes in these tests do.
void put(ScreenModel& screen, int row, int column, unsigned char character, std::uint8_t attribute) {
    screen.at(row, column) = Cell{character, attribute};
    ++screen.version;
}

// Every cell of the model against the emulator's screen; the first few differences as text.
std::string differences(const ScreenModel& model, const VirtualScreen& screen) {
    // Only glyphs are compared; colours and modes are left to the tests that look at them.
    std::string out;
    int count = 0;
    for (int row = 1; row <= ScreenRows; ++row) {
        for (int column = 1; column <= ScreenColumns; ++column) {
            const char32_t expected = cp437ToUnicode(model.at(row, column).character);
            // The count goes up only on a mismatch, since && stops before it otherwise. The text
            // stays empty exactly when every glyph agrees, and names five cells at most.
            if (screen.glyph(row, column) != expected && count++ < 5) {
                out += " (" + std::to_string(row) + "," + std::to_string(column) + ") code " +
                       std::to_string(model.at(row, column).character);
            }
        }
    }
    return out;
}

// Draws one screen holding all character codes and all attributes on each terminal type, then
// checks the bytes sent, the glyphs, and the colours cell by cell.
TEST(TerminalScreen, EveryGlyphAndColourShows) {
    struct Case {
        std::string type;
        bool brightAsBold;
    };
    for (const Case& row : {Case{"xterm-256color", false}, Case{"xterm", true}, Case{"linux", true}}) {
        PtyTerminal pty(ScreenRows, ScreenColumns);
        VirtualScreen screen(ScreenRows, ScreenColumns);
        auto backend = TerminalBackend::open(optionsFor(pty, row.type));
        EXPECT_FALSE(backend->isMonochrome()) << row.type;
        ScreenModel model;
        clearScreen(model);
        // 2,000 cells go through the 256 codes more than seven times, and the attributes likewise.
        // Index 37, for example, holds code 37 and attribute 37 * 7 % 256 = 3.
        for (int index = 0; index < ScreenRows * ScreenColumns; ++index) {
            // 7 is prime to 256: every attribute meets many characters.
            model.cells[index] =
                Cell{static_cast<std::uint8_t>(index % 256), static_cast<std::uint8_t>(index * 7 % 256)};
        }
        ++model.version;
        backend->present(model);
        const std::string output = pty.takeOutput();
        screen.feed(output);
        // These codes have glyphs or a blank in code page 437, but as raw bytes a terminal would
        // act on them or drop them, so they must go out as Unicode characters. This also rules out
        // cursor moves made with backspace or line feed. Escape and carriage return are not in the
        // list, since sequences and moves use them.
        for (unsigned char control : {0x00, 0x07, 0x08, 0x0A, 0x0C, 0x7F}) {
            EXPECT_EQ(output.find(static_cast<char>(control)), std::string::npos)
                << row.type << ": control byte " << int(control) << " sent";
        }
        EXPECT_EQ(differences(model, screen), "") << row.type;
        int wrong = 0;
        // Both loops stop after five wrong cells, so one mistake in the colour mapping does not
        // bury the log under 2,000 failures.
        for (int r = 1; r <= ScreenRows && wrong < 5; ++r) {
            for (int c = 1; c <= ScreenColumns && wrong < 5; ++c) {
                const std::uint8_t attribute = model.at(r, c).attribute;
                const int foreground = attribute & 15;
                const VTermScreenCell cell = screen.cell(r, c);
                // Bright red, model colour 12, is 8 + CursesOrder[4] = 9 where bright colours
                // exist. Where bright is shown as bold it is plain red, 1, with the bold mode set.
                const int expectedForeground =
                    row.brightAsBold ? CursesOrder[foreground & 7] : (foreground & 8) + CursesOrder[foreground & 7];
                const bool expectedBold = row.brightAsBold && (foreground & 8) != 0;
                // A blank shows no text colour and no boldness.
                const bool blank = cp437ToUnicode(model.at(r, c).character) == U' ';
                // Bits 4 to 6 are the background, bit 7 is blink, and both are checked on blanks
                // too. Attribute 0x9E wants background CursesOrder[1] = 4, blink, and foreground 8
                // + CursesOrder[6] = 11.
                const bool ok =
                    indexOf(cell.bg) == CursesOrder[(attribute >> 4) & 7] &&
                    bool(cell.attrs.blink) == ((attribute & 128) != 0) &&
                    (blank || (indexOf(cell.fg) == expectedForeground && bool(cell.attrs.bold) == expectedBold));
                if (!ok) {
                    ++wrong;
                    ADD_FAILURE() << row.type << ": attribute " << int(attribute) << " at (" << r << "," << c
                                  << ") shows fg " << indexOf(cell.fg) << " bg " << indexOf(cell.bg) << " bold "
                                  << cell.attrs.bold << " blink " << cell.attrs.blink;
                }
            }
        }
    }
}

// Without colours the attribute has to be told by modes alone. Two ways lead there: a colour
// terminal with NO_COLOR set, and a terminal type that has no colours.
TEST(TerminalScreen, MonochromeUsesBoldReverseUnderlineAndBlink) {
    struct Case {
        std::string type;
        bool noColor;
    };
    for (const Case& row : {Case{"xterm-256color", true}, Case{"vt100", false}}) {
        // Set only around open() and removed right after, so that it cannot turn the terminals of
        // later tests monochrome. The checks after that show the choice made at open() lasts.
        if (row.noColor) setenv("NO_COLOR", "1", 1);
        PtyTerminal pty(ScreenRows, ScreenColumns);
        VirtualScreen screen(ScreenRows, ScreenColumns);
        auto backend = TerminalBackend::open(optionsFor(pty, row.type));
        unsetenv("NO_COLOR");
        EXPECT_TRUE(backend->isMonochrome()) << row.type;
        ScreenModel model;
        clearScreen(model);
        // One attribute for each look, in the order of `looks` below: plain, bright, dark on
        // light, blue (shown underlined), and blinking.
        const std::uint8_t attributes[] = {0x07, 0x0F, 0x70, 0x01, 0x87};
        for (int i = 0; i < 5; ++i) put(model, 1, i + 1, 'A' + i, attributes[i]);
        backend->present(model);
        const std::string output = pty.takeOutput();
        screen.feed(output);
        EXPECT_EQ(screen.text(1), "ABCDE") << row.type;
        struct Look {
            bool bold, reverse, underline, blink;
        };
        const Look looks[] = {{false, false, false, false},
                              {true, false, false, false},
                              {false, true, false, false},
                              {false, false, true, false},
                              {false, false, false, true}};
        for (int i = 0; i < 5; ++i) {
            const VTermScreenCell cell = screen.cell(1, i + 1);
            EXPECT_EQ(bool(cell.attrs.bold), looks[i].bold) << row.type << " attribute " << int(attributes[i]);
            EXPECT_EQ(bool(cell.attrs.reverse), looks[i].reverse) << row.type << " attribute " << int(attributes[i]);
            EXPECT_EQ(cell.attrs.underline != 0, looks[i].underline) << row.type << " attribute " << int(attributes[i]);
            EXPECT_EQ(bool(cell.attrs.blink), looks[i].blink) << row.type << " attribute " << int(attributes[i]);
            // Default colours in every cell mean no colour sequence slipped in beside the modes.
            EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) && VTERM_COLOR_IS_DEFAULT_BG(&cell.bg))
                << row.type << " attribute " << int(attributes[i]) << ": a colour was sent";
        }
    }
}

// Three updates to a screen already shown: a few scattered cells, nothing at all, and the cursor
// alone.
TEST(TerminalScreen, SendsOnlyWhatChanged) {
    PtyTerminal pty(ScreenRows, ScreenColumns);
    VirtualScreen screen(ScreenRows, ScreenColumns);
    auto backend = TerminalBackend::open(optionsFor(pty));
    ScreenModel model;
    clearScreen(model);
    // Fills each row with its own letter, 'B' on row 1 to 'Z' on row 25, so a glyph drawn on the
    // wrong row shows up in differences().
    for (int row = 1; row <= ScreenRows; ++row) {
        setColours(model, row % 16, row % 8);
        locateCursor(model, row, 1);
        printText(model, std::string(ScreenColumns, static_cast<char>('A' + row)));
    }
    backend->present(model);
    screen.feed(pty.takeOutput());

    // Ten cells far apart, from (2,3) to (20,66), so each needs a cursor move of its own and none
    // can be joined with its neighbour in one run.
    for (int i = 0; i < 10; ++i) put(model, 2 + 2 * i, 3 + 7 * i, static_cast<unsigned char>(0xB0 + i), 0x1E);
    backend->present(model);
    const std::string update = pty.takeOutput();
    screen.feed(update);
    // About 30 bytes a cell for the move, the pen and the glyph. Redrawing the whole screen would
    // take 2,000 bytes for the glyphs alone, so it could not pass.
    EXPECT_LT(update.size(), 300u);
    EXPECT_EQ(differences(model, screen), "");
    // Attribute 0x1E has background 1, blue, which is the terminal's colour 4.
    EXPECT_EQ(indexOf(screen.cell(2, 3).bg), 4);

    backend->present(model);
    EXPECT_EQ(pty.takeOutput(), "") << "nothing changed, nothing is sent";

    model.cursorVisible = true;
    locateCursor(model, 7, 12);
    backend->present(model);
    screen.feed(pty.takeOutput());
    EXPECT_TRUE(screen.cursorVisible());
    EXPECT_EQ(screen.cursor().row, 7);
    EXPECT_EQ(screen.cursor().col, 12);
}

// What the terminal showed before the program: numbered lines, then maybe a prompt.
void showUserLines(VirtualScreen& screen, int count, const std::string& lastLineStart = "") {
    std::string text;
    for (int i = 1; i <= count; ++i) text += "user line " + std::to_string(i) + "\r\n";
    text += lastLineStart;
    screen.feed(text);
}

// The row whose whole text equals `text`, trailing blanks aside, or 0 when none does. 100 columns
// are read whatever the width, which works because cells beyond a narrower screen read as blanks.
int rowShowing(const VirtualScreen& screen, const std::string& text, int rows) {
    for (int row = 1; row <= rows; ++row) {
        if (screen.text(row, 100) == text) return row;
    }
    return 0;
}

TEST(TerminalScreen, StartsOnTheRowTheShellLeftTheCursorOn) {
    struct Case {
        int terminalRows;
        int userLines;
        std::string lastLineStart;
        int expectedStartRow;
        int expectedLastUserLineRow;
    };
    const std::vector<Case> cases = {
        {25, 5, "", 6, 5}, {25, 5, "$ ", 7, 5}, {25, 24, "", 25, 24}, {30, 29, "", 25, 24}, {30, 3, "", 4, 3},
    };
    for (const Case& row : cases) {
        const std::string name = std::to_string(row.terminalRows) + " rows, " + std::to_string(row.userLines) +
                                 " lines, then \"" + row.lastLineStart + "\"";
        PtyTerminal pty(row.terminalRows, 100);
        VirtualScreen screen(row.terminalRows, 100);
        showUserLines(screen, row.userLines, row.lastLineStart);
        // The answer has to be arranged before open(), because the start row is asked for as soon
        // as open() returns.
        pty.answerCursorQueries(screen.cursor().row, screen.cursor().col);
        TerminalOptions options = optionsFor(pty);
        options.cursorReplyTimeoutMs = 5000;
        auto backend = TerminalBackend::open(options);
        screen.feed(pty.takeOutput());
        EXPECT_EQ(backend->startRow(), row.expectedStartRow) << name;
        EXPECT_EQ(rowShowing(screen, "user line " + std::to_string(row.userLines), row.terminalRows),
                  row.expectedLastUserLineRow)
            << name;
        if (!row.lastLineStart.empty()) {
            // The unfinished line stays whole on the row above the program's first one; its
            // trailing space is lost in text().
            EXPECT_EQ(screen.text(row.expectedStartRow - 1), "$") << name;
        }
    }
}

// A program that has not cleared the screen shares it with what the user had there: those lines
// must move up with the program's own output and go away only at the clear.
TEST(TerminalScreen, UserLinesScrollWithTheProgramUntilItClears) {
    PtyTerminal pty(ScreenRows, ScreenColumns);
    VirtualScreen screen(ScreenRows, ScreenColumns);
    showUserLines(screen, 5);
    pty.answerCursorQueries(screen.cursor().row, screen.cursor().col);
    TerminalOptions options = optionsFor(pty);
    options.cursorReplyTimeoutMs = 5000;
    auto backend = TerminalBackend::open(options);
    screen.feed(pty.takeOutput());

    ScreenModel model;
    // The model is not cleared and takes over at the row the shell left, so the rows above it
    // still belong to the user's lines.
    model.cursorRow = backend->startRow();
    int printed = 0;
    // Presented after 10 and after 22 lines: the second present carries several scrolls at once.
    for (int upTo : {10, 22}) {
        while (printed < upTo) {
            printText(model, "program line " + std::to_string(++printed));
            newLine(model);
        }
        backend->present(model);
        screen.feed(pty.takeOutput());
        const int scrolled = static_cast<int>(model.scrollCount);
        for (int row = 1; row <= ScrollRows; ++row) {
            const int userLine = row + scrolled;
            std::string wanted = userLine <= 5 ? "user line " + std::to_string(userLine) : rowText(model, row);
            while (!wanted.empty() && wanted.back() == ' ') wanted.pop_back();
            EXPECT_EQ(screen.text(row), wanted) << "after " << upTo << " lines, row " << row;
        }
    }
    // Guards the test itself: had nothing scrolled, the comparisons above would have proved
    // nothing about scrolling.
    ASSERT_GT(model.scrollCount, 0u);

    clearScreen(model);
    printText(model, "a clean screen");
    backend->present(model);
    screen.feed(pty.takeOutput());
    EXPECT_EQ(screen.text(1), "a clean screen");
    for (int row = 2; row <= ScreenRows; ++row) EXPECT_EQ(screen.text(row), "") << "row " << row;
}

TEST(TerminalScreen, LeavesTheLastScreenAboveThePrompt) {
    struct Case {
        int userLines;
        int lastModelRow;  // 0: the program printed nothing
        int expectedCursorRow;
        int expectedRowOfLastLine;
    };
    // Normally the cursor ends on the row below the last line, as in 10 and 11. A last line on row
    // 25 leaves no row below, so the screen goes up by one: the line ends on 24 and the prompt on
    // 25. When nothing was printed the cursor stays below the user's five lines.
    const std::vector<Case> cases = {
        {0, 10, 11, 10},
        {0, 25, 25, 24},
        {5, 0, 6, 5},
        {5, 8, 9, 8},
    };
    for (const Case& row : cases) {
        const std::string name =
            std::to_string(row.userLines) + " user lines, last row " + std::to_string(row.lastModelRow);
        PtyTerminal pty(ScreenRows, ScreenColumns);
        VirtualScreen screen(ScreenRows, ScreenColumns);
        showUserLines(screen, row.userLines);
        pty.answerCursorQueries(screen.cursor().row, screen.cursor().col);
        TerminalOptions options = optionsFor(pty);
        options.cursorReplyTimeoutMs = 5000;
        std::string output;
        {
            auto backend = TerminalBackend::open(options);
            ScreenModel model;
            // Cleared only when there are no user lines to keep; in the other cases a clear would
            // wipe the lines the test looks for.
            if (row.userLines == 0) clearScreen(model);
            std::string lastLine = "user line " + std::to_string(row.userLines);
            if (row.lastModelRow > 0) {
                lastLine = "the last line";
                locateCursor(model, row.lastModelRow, 1);
                printText(model, lastLine);
            }
            backend->present(model);
            output += pty.takeOutput();
            // Restores explicitly while the backend still lives. The block then ends and destroys
            // it, and the empty output checked after it shows the destructor does not send the
            // closing bytes a second time.
            backend->restore();
            output += pty.takeOutput();
            screen.feed(output);
            EXPECT_EQ(rowShowing(screen, lastLine, ScreenRows), row.expectedRowOfLastLine) << name;
        }
        EXPECT_EQ(pty.takeOutput(), "") << name << ": restored twice";
        EXPECT_EQ(screen.cursor().row, row.expectedCursorRow) << name;
        EXPECT_EQ(screen.cursor().col, 1) << name;
        EXPECT_TRUE(screen.cursorVisible()) << name;
        // The three private modes that switch to the alternate screen. On that screen the
        // program's last output would vanish when the terminal switches back, instead of staying
        // above the prompt.
        for (const char* alternate : {"\x1b[?1049h", "\x1b[?1047h", "\x1b[?47h"}) {
            EXPECT_EQ(output.find(alternate), std::string::npos) << name << ": switched to the alternate screen";
        }
    }
}

// Where a display is there the request also names the other way on: the program's own window.
TEST(TerminalScreen, TheRequestToEnlargeOffersTheWindowWhereADisplayIsThere) {
    struct Case {
        const char* display;
        int columns;
        int hintRow;  // 0: no hint
    };
    // At 70 columns the hint does not fit behind the request and goes on row 2; at 100 both stand
    // on row 1. The request appears at 100 columns too, because 20 rows are too few.
    const Case cases[] = {{nullptr, 70, 0}, {":0", 70, 2}, {":0", 100, 1}};
    for (const Case& c : cases) {
        const std::string name =
            std::string(c.display != nullptr ? c.display : "no display") + " " + std::to_string(c.columns);
        // The environment must be settled before open(). WAYLAND_DISPLAY is removed in each case
        // so that DISPLAY alone decides whether a display is there, whatever the machine running
        // the test has.
        if (c.display != nullptr) ::setenv("DISPLAY", c.display, 1);
        ::unsetenv("WAYLAND_DISPLAY");
        if (c.display == nullptr) ::unsetenv("DISPLAY");
        PtyTerminal pty(20, c.columns);
        VirtualScreen screen(20, c.columns);
        auto backend = TerminalBackend::open(optionsFor(pty));
        screen.feed(pty.takeOutput());
        ::unsetenv("DISPLAY");
        EXPECT_NE(screen.text(1, c.columns).find("at least 80 x 25"), std::string::npos) << name;
        for (int row = 1; row <= 2; ++row) {
            const bool hinted = screen.text(row, c.columns).find("or start with --window.") != std::string::npos;
            EXPECT_EQ(hinted, row == c.hintRow) << name << " row " << row << ": " << screen.text(row, c.columns);
        }
    }
}

TEST(TerminalScreen, SmallTerminalAsksToBeEnlargedAndThenShowsTheScreen) {
    PtyTerminal pty(20, 70);
    VirtualScreen screen(20, 70);
    TerminalOptions options = optionsFor(pty);
    options.handleSignals = true;
    auto backend = TerminalBackend::open(options);
    ScreenModel model;
    clearScreen(model);
    printText(model, "the program's first row");
    backend->present(model);
    screen.feed(pty.takeOutput());
    EXPECT_NE(screen.text(1, 70).find("at least 80 x 25"), std::string::npos) << screen.text(1, 70);
    // While the terminal is too small the model must not be drawn, not even in part.
    EXPECT_EQ(rowShowing(screen, "the program's first row", 20), 0);

    // Both ends take the new size before the signal is raised, so whoever asks the pty for its
    // size on SIGWINCH gets 30 by 100.
    pty.resize(30, 100);
    screen.resize(30, 100);
    raise(SIGWINCH);
    // A resize is not a key, so the wait returns false, but it is this call that makes the backend
    // redraw. present() is not called again: the backend has to show the model it was last given.
    EXPECT_FALSE(backend->waitForKey(0));
    screen.feed(pty.takeOutput());
    EXPECT_EQ(screen.text(1), "the program's first row");
    // Also covers rows 26 to 30, below the model, where nothing of the request may be left behind.
    for (int row = 2; row <= 30; ++row) EXPECT_EQ(screen.text(row, 100), "") << "row " << row;
}

// Keys typed while the terminal asks to be enlarged act on nothing, since the user cannot see the
// screen; once it is large enough again the screen comes back whole.
TEST(TerminalScreen, KeysTypedUnderTheEnlargeRequestAreDropped) {
    struct Case {
        const char* name;
        int startRows, startColumns;  // the size the program starts on
        int smallRows, smallColumns;  // the size the keys are typed at
        int endRows, endColumns;
    };
    const std::vector<Case> cases = {
        {"started small", 20, 70, 20, 70, 30, 100},
        {"one row too few while running", 25, 80, 24, 80, 25, 80},
        {"one column too few while running", 25, 80, 25, 79, 25, 80},
    };
    for (const Case& c : cases) {
        PtyTerminal pty(c.startRows, c.startColumns);
        VirtualScreen screen(c.startRows, c.startColumns);
        TerminalOptions options = optionsFor(pty);
        options.handleSignals = true;
        auto backend = TerminalBackend::open(options);
        ScreenModel model;
        clearScreen(model);
        // "row 25" and 70 shaded blocks make 76 characters, so no line reaches the edge and wraps,
        // and each row can be told from the others.
        for (int row = 1; row <= ScreenRows; ++row) {
            locateCursor(model, row, 1);
            printText(model, "row " + std::to_string(row) + std::string(70, static_cast<char>(0xB0)));
        }
        // Changes the size at both ends, signals it, and lets a wait of zero handle it. The output
        // is fed on at once so that the emulator shows the screen for the new size.
        auto resizeTo = [&](int rows, int columns) {
            pty.resize(rows, columns);
            screen.resize(rows, columns);
            raise(SIGWINCH);
            EXPECT_FALSE(backend->waitForKey(0)) << c.name;
            screen.feed(pty.takeOutput());
        };
        backend->present(model);
        screen.feed(pty.takeOutput());
        // A terminal that started too small already shows the request, so it needs no resize here.
        if (c.smallRows != c.startRows || c.smallColumns != c.startColumns) resizeTo(c.smallRows, c.smallColumns);
        ASSERT_NE(screen.text(1, c.smallColumns).find("at least 80 x 25"), std::string::npos)
            << c.name << ": " << screen.text(1, c.smallColumns);

        // A space, the up arrow as an escape sequence, and q: plain keys and a longer sequence
        // must both be dropped.
        pty.type(" \x1b[Aq");
        // The wait gives the backend time to read the keys while the terminal is still small. Were
        // the terminal enlarged first, they could be read as keys that count.
        EXPECT_FALSE(backend->waitForKey(200)) << c.name << ": a key typed under the request came through";
        resizeTo(c.endRows, c.endColumns);
        EXPECT_FALSE(backend->takeKey().has_value()) << c.name;
        EXPECT_EQ(differences(model, screen), "") << c.name;
        pty.type("k");
        ASSERT_TRUE(backend->waitForKey(5000)) << c.name << ": keys count again";
        EXPECT_EQ(backend->takeKey(), characterKey('k')) << c.name;
    }
}

// One random change to the model: text, blank areas (often differing only in text colour), single
// cells, line ends, clears, a whole new screen, and the cursor.
void changeAtRandom(ScreenModel& model, std::mt19937& random) {
    // Both ends are included, so pick(0, 11) reaches the last of the twelve glyphs and pick(1,
    // ScreenRows) the last row.
    auto pick = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
    const unsigned char glyphs[] = {'A', 'a', '9', ' ', '.', '|', 0xDB, 0xB0, 0xC4, 0xCD, 0x00, 0xFF};
    const auto attribute = [&] { return static_cast<std::uint8_t>(pick(0, 255)); };
    const int kind = pick(0, 99);
    if (kind < 8) {
        setColours(model, pick(0, 31), pick(0, 7));
        clearScreen(model);
    } else if (kind < 30) {
        const std::uint8_t a = attribute();
        const int row = pick(1, ScreenRows);
        // The run is cut at the right edge and does not go on in the next row: 30 cells from
        // column 75 write only columns 75 to 80.
        for (int column = pick(1, ScreenColumns), n = pick(1, 30); n > 0 && column <= ScreenColumns; ++column, --n) {
            model.at(row, column) = Cell{glyphs[pick(0, 11)], a};
        }
    } else if (kind < 50) {
        // A box of blanks, in one background and many text colours.
        const int top = pick(1, ScreenRows), left = pick(1, ScreenColumns);
        const int bottom = std::min(ScreenRows, top + pick(0, 12)), right = std::min(ScreenColumns, left + pick(0, 50));
        const int background = pick(0, 7);
        for (int row = top; row <= bottom; ++row) {
            for (int column = left; column <= right; ++column) {
                // The background is shared by the box, while text colour and blink vary from cell
                // to cell. Text colour 12 on background 3 with blink gives 12 + 48 + 128 = 188.
                // Differences in text colour alone need no redrawing, differences in blink do.
                const int blank = pick(0, 15) + 16 * background + 128 * pick(0, 1);
                model.at(row, column) = Cell{' ', static_cast<std::uint8_t>(blank)};
            }
        }
    } else if (kind < 70) {
        for (int n = pick(1, 20); n > 0; --n) {
            const auto character = static_cast<std::uint8_t>(pick(0, 255));
            model.at(pick(1, ScreenRows), pick(1, ScreenColumns)) = Cell{character, attribute()};
        }
    } else if (kind < 85) {
        // A line's end blanked, or a whole line just after a glyph at the end of the line above.
        const int row = pick(2, ScreenRows);
        const std::uint8_t a = attribute();
        int column = pick(1, ScreenColumns);
        if (pick(0, 1) == 0) {
            // A glyph in the last column can leave the terminal's cursor held at the margin with
            // the wrap still to come. Blanking the next line right after it tries the renderer
            // where its idea of the cursor's row matters most.
            model.at(row - 1, ScreenColumns) = Cell{glyphs[pick(0, 11)], attribute()};
            column = 1;
        }
        for (; column <= ScreenColumns; ++column) model.at(row, column) = Cell{' ', a};
    } else if (kind < 88) {
        for (Cell& cell : model.cells) cell = Cell{static_cast<std::uint8_t>(pick(0, 255)), attribute()};
    }
    model.cursorVisible = pick(0, 2) == 0;
    model.cursorRow = pick(1, ScreenRows);
    // One past the last column is a position the model may hold; visibleDifferences clamps it to
    // column 80 before comparing.
    model.cursorColumn = pick(1, ScreenColumns + 1);
    ++model.version;
}

// A cell of the model as the user sees it: the glyph, background and blink always, the text colour
// and bold where it is `full` (a glyph shows them or the cursor stands).
bool showsAsWanted(const VTermScreenCell& cell, char32_t glyph, const Cell& want, bool full,
                   const RenderTerminal& terminal) {
    const int foreground = want.attribute & 15;
    const int background = (want.attribute >> 4) & 7;
    bool ok = glyph == cp437ToUnicode(want.character);
    // Without colours any background but black shows as reverse, and blue text is underlined on
    // black only. Attribute 0x09 wants underline and bold, 0x19 reverse and bold without
    // underline. Bold is checked only where it can be seen.
    if (terminal.monochrome) {
        ok = ok && bool(cell.attrs.reverse) == (background != 0) &&
             (cell.attrs.underline != 0) == ((foreground & 7) == 1 && background == 0) &&
             VTERM_COLOR_IS_DEFAULT_BG(&cell.bg);
        if (full) ok = ok && bool(cell.attrs.bold) == ((foreground & 8) != 0);
    } else {
        const bool brightAsBold = terminal.brightAsBold;
        ok = ok && indexOf(cell.bg) == CursesOrder[background];
        const int shownForeground =
            brightAsBold ? CursesOrder[foreground & 7] : (foreground & 8) + CursesOrder[foreground & 7];
        if (full) {
            ok = ok && indexOf(cell.fg) == shownForeground &&
                 bool(cell.attrs.bold) == (brightAsBold && (foreground & 8) != 0);
        }
    }
    // Blink shows on a blank too: the Linux console makes it a bright background.
    return ok && bool(cell.attrs.blink) == ((want.attribute & 128) != 0);
}

// Every cell as the user sees it (showsAsWanted); outside the model, the terminal's own blanks.
std::string visibleDifferences(const ScreenModel& model, const VirtualScreen& screen, const RenderTerminal& terminal,
                               int rows, int columns) {
    std::string out;
    int count = 0;
    // The cursor is expected where the model's position lands after clamping to the screen, so
    // column 81 is looked for at column 80.
    const int cursorRow = std::clamp(model.cursorRow, 1, ScreenRows);
    const int cursorColumn = std::clamp(model.cursorColumn, 1, ScreenColumns);
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= columns; ++column) {
            const VTermScreenCell cell = screen.cell(row, column);
            const char32_t glyph = cell.chars[0] == 0 ? U' ' : cell.chars[0];
            bool ok = true;
            if (row > ScreenRows || column > ScreenColumns) {
                ok = glyph == U' ' && VTERM_COLOR_IS_DEFAULT_BG(&cell.bg);
            } else {
                const Cell& want = model.at(row, column);
                // Text colour and bold count on a blank cell only under a visible cursor;
                // elsewhere the renderer may leave them as they are to save bytes, and that is no
                // difference.
                const bool full = cp437ToUnicode(want.character) != U' ' ||
                                  (model.cursorVisible && row == cursorRow && column == cursorColumn);
                ok = showsAsWanted(cell, glyph, want, full, terminal);
            }
            if (!ok && count++ < 3) out += " (" + std::to_string(row) + "," + std::to_string(column) + ")";
        }
    }
    // A visible cursor must also stand in the right place. A hidden one has no place to check, and
    // one still showing counts as wrong only if the terminal has a string to hide it.
    if (model.cursorVisible) {
        if (!screen.cursorVisible() || screen.cursor().row != cursorRow || screen.cursor().col != cursorColumn) {
            out += " cursor";
        }
    } else if (screen.cursorVisible() && !terminal.strings.cursorInvisible.empty()) {
        out += " cursor shown";
    }
    return out;
}

// Runs the renderer without a backend or pty: 400 random changes for each terminal, each fed to
// the emulator and compared in full. The sizes beyond 25 by 80 bring in the margins outside the
// model.
TEST(TerminalScreen, RandomChangesShowExactlyTheModel) {
    struct Case {
        std::string type;
        bool noColour;
        int rows;
        int columns;
    };
    const std::vector<Case> cases = {
        {"xterm-256color", false, 25, 80}, {"xterm", false, 25, 80},         {"linux", false, 25, 80},
        {"vt100", false, 25, 80},          {"xterm-256color", true, 25, 80}, {"xterm-256color", false, 30, 100},
        {"linux", false, 27, 90},
    };
    for (const Case& row : cases) {
        const std::string name = row.type + (row.noColour ? " NO_COLOR " : " ") + std::to_string(row.columns) + "x" +
                                 std::to_string(row.rows);
        RenderTerminal terminal = makeRenderTerminal(loadTerminalStrings(row.type, STDOUT_FILENO), row.noColour);
        // The size is set by hand to match the emulator, since makeRenderTerminal leaves the
        // model's own 25 by 80.
        terminal.rows = row.rows;
        terminal.columns = row.columns;
        VirtualScreen screen(row.rows, row.columns);
        // A fixed seed, so a failing step comes back on the next run with the same build.
        std::mt19937 random(20240611);
        // Starts out empty, so step 0 has to draw the untouched, cleared model from nothing;
        // random changes begin with step 1.
        ShownScreen shown;
        ScreenModel model;
        setColours(model, 7, 1);
        clearScreen(model);
        std::size_t bytes = 0;
        for (int step = 0; step < 400; ++step) {
            if (step > 0) changeAtRandom(model, random);
            Rendered rendered = renderScreen(shown, model, terminal);
            for (unsigned char control : {0x00, 0x07, 0x08, 0x0A, 0x0C, 0x7F}) {
                ASSERT_EQ(rendered.bytes.find(static_cast<char>(control)), std::string::npos)
                    << name << " step " << step << ": control byte " << int(control) << " sent";
            }
            bytes += rendered.bytes.size();
            screen.feed(rendered.bytes);
            // The next render works out its bytes from this state, so it must be taken over after
            // each step. Left stale, it would no longer describe what the emulator shows.
            shown = rendered.shown;
            const std::string wrong = visibleDifferences(model, screen, terminal, row.rows, row.columns);
            // Stops at the first wrong step: later ones build on the same screen and would only
            // repeat the error.
            ASSERT_EQ(wrong, "") << name << " step " << step;
            // Rendering again with nothing changed must give no bytes, which shows that the
            // recorded state agrees with the model. The result is thrown away, so `shown` stays as
            // it was.
            ASSERT_EQ(renderScreen(shown, model, terminal).bytes, "") << name << " step " << step << ": drawn twice";
        }
        EXPECT_GT(bytes, 0u);
    }
}

}  // namespace
}  // namespace console
