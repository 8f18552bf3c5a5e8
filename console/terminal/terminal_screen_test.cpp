// The backend's output read back by a terminal emulator (libvterm): what a user would see.
#include <gtest/gtest.h>
#include <signal.h>
#include <vterm.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "console/cp437.hpp"
#include "console/screen_model.hpp"
#include "console/terminal/pty_terminal.hpp"
#include "console/terminal/terminal_backend.hpp"

namespace console {
namespace {

constexpr int CursesOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};

class VirtualScreen {
public:
    VirtualScreen(int rows, int columns) : vt_(vterm_new(rows, columns)) {
        vterm_set_utf8(vt_, 1);
        screen_ = vterm_obtain_screen(vt_);
        callbacks_.settermprop = [](VTermProp prop, VTermValue* value, void* user) {
            if (prop == VTERM_PROP_CURSORVISIBLE) static_cast<VirtualScreen*>(user)->cursorVisible_ = value->boolean;
            return 1;
        };
        vterm_screen_set_callbacks(screen_, &callbacks_, this);
        vterm_screen_reset(screen_, 1);
    }
    ~VirtualScreen() { vterm_free(vt_); }
    VirtualScreen(const VirtualScreen&) = delete;
    VirtualScreen& operator=(const VirtualScreen&) = delete;

    void feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }
    void resize(int rows, int columns) { vterm_set_size(vt_, rows, columns); }

    VTermScreenCell cell(int row, int column) const {
        VTermScreenCell c{};
        vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &c);
        return c;
    }
    char32_t glyph(int row, int column) const {
        const char32_t ch = cell(row, column).chars[0];
        return ch == 0 ? U' ' : ch;
    }
    // The row as UTF-8, trailing blanks dropped.
    std::string text(int row, int columns = ScreenColumns) const {
        std::string out;
        for (int column = 1; column <= columns; ++column) appendUtf8(out, glyph(row, column));
        while (!out.empty() && out.back() == ' ') out.pop_back();
        return out;
    }
    VTermPos cursor() const {
        VTermPos pos{};
        vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
        return VTermPos{pos.row + 1, pos.col + 1};
    }
    bool cursorVisible() const { return cursorVisible_; }

private:
    VTerm* vt_;
    VTermScreen* screen_;
    VTermScreenCallbacks callbacks_{};
    bool cursorVisible_ = true;
};

int indexOf(const VTermColor& colour) { return VTERM_COLOR_IS_INDEXED(&colour) ? colour.indexed.idx : -1; }

TerminalOptions optionsFor(const PtyTerminal& pty, const std::string& type = "xterm-256color") {
    TerminalOptions options = ptyOptions(pty);
    options.terminalType = type;
    return options;
}

void put(ScreenModel& screen, int row, int column, unsigned char character, std::uint8_t attribute) {
    screen.at(row, column) = Cell{character, attribute};
    ++screen.version;
}

// Every cell of the model against the emulator's screen; the first few differences as text.
std::string differences(const ScreenModel& model, const VirtualScreen& screen) {
    std::string out;
    int count = 0;
    for (int row = 1; row <= ScreenRows; ++row) {
        for (int column = 1; column <= ScreenColumns; ++column) {
            const char32_t expected = cp437ToUnicode(model.at(row, column).character);
            if (screen.glyph(row, column) != expected && count++ < 5) {
                out += " (" + std::to_string(row) + "," + std::to_string(column) + ") code " +
                       std::to_string(model.at(row, column).character);
            }
        }
    }
    return out;
}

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
        for (int index = 0; index < ScreenRows * ScreenColumns; ++index) {
            // 7 is prime to 256: every attribute meets many characters.
            model.cells[index] =
                Cell{static_cast<std::uint8_t>(index % 256), static_cast<std::uint8_t>(index * 7 % 256)};
        }
        ++model.version;
        backend->present(model);
        const std::string output = pty.takeOutput();
        screen.feed(output);
        for (unsigned char control : {0x00, 0x07, 0x08, 0x0A, 0x0C, 0x7F}) {
            EXPECT_EQ(output.find(static_cast<char>(control)), std::string::npos)
                << row.type << ": control byte " << int(control) << " sent";
        }
        EXPECT_EQ(differences(model, screen), "") << row.type;
        int wrong = 0;
        for (int r = 1; r <= ScreenRows && wrong < 5; ++r) {
            for (int c = 1; c <= ScreenColumns && wrong < 5; ++c) {
                const std::uint8_t attribute = model.at(r, c).attribute;
                const int foreground = attribute & 15;
                const VTermScreenCell cell = screen.cell(r, c);
                const int expectedForeground =
                    row.brightAsBold ? CursesOrder[foreground & 7] : (foreground & 8) + CursesOrder[foreground & 7];
                const bool expectedBold = row.brightAsBold && (foreground & 8) != 0;
                const bool ok = indexOf(cell.fg) == expectedForeground &&
                                indexOf(cell.bg) == CursesOrder[(attribute >> 4) & 7] &&
                                bool(cell.attrs.bold) == expectedBold &&
                                bool(cell.attrs.blink) == ((attribute & 128) != 0);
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

TEST(TerminalScreen, MonochromeUsesBoldReverseUnderlineAndBlink) {
    struct Case {
        std::string type;
        bool noColor;
    };
    for (const Case& row : {Case{"xterm-256color", true}, Case{"vt100", false}}) {
        if (row.noColor) setenv("NO_COLOR", "1", 1);
        PtyTerminal pty(ScreenRows, ScreenColumns);
        VirtualScreen screen(ScreenRows, ScreenColumns);
        auto backend = TerminalBackend::open(optionsFor(pty, row.type));
        unsetenv("NO_COLOR");
        EXPECT_TRUE(backend->isMonochrome()) << row.type;
        ScreenModel model;
        clearScreen(model);
        const std::uint8_t attributes[] = {0x07, 0x0F, 0x70, 0x01, 0x87};
        for (int i = 0; i < 5; ++i) put(model, 1, i + 1, 'A' + i, attributes[i]);
        backend->present(model);
        const std::string output = pty.takeOutput();
        screen.feed(output);
        EXPECT_EQ(screen.text(1), "ABCDE") << row.type;
        struct Look {
            bool bold, reverse, underline, blink;
        };
        const Look looks[] = {{false, false, false, false}, {true, false, false, false}, {false, true, false, false},
                              {false, false, true, false}, {false, false, false, true}};
        for (int i = 0; i < 5; ++i) {
            const VTermScreenCell cell = screen.cell(1, i + 1);
            EXPECT_EQ(bool(cell.attrs.bold), looks[i].bold) << row.type << " attribute " << int(attributes[i]);
            EXPECT_EQ(bool(cell.attrs.reverse), looks[i].reverse) << row.type << " attribute " << int(attributes[i]);
            EXPECT_EQ(cell.attrs.underline != 0, looks[i].underline) << row.type << " attribute " << int(attributes[i]);
            EXPECT_EQ(bool(cell.attrs.blink), looks[i].blink) << row.type << " attribute " << int(attributes[i]);
            EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) && VTERM_COLOR_IS_DEFAULT_BG(&cell.bg))
                << row.type << " attribute " << int(attributes[i]) << ": a colour was sent";
        }
    }
}

TEST(TerminalScreen, SendsOnlyWhatChanged) {
    PtyTerminal pty(ScreenRows, ScreenColumns);
    VirtualScreen screen(ScreenRows, ScreenColumns);
    auto backend = TerminalBackend::open(optionsFor(pty));
    ScreenModel model;
    clearScreen(model);
    for (int row = 1; row <= ScreenRows; ++row) {
        setColours(model, row % 16, row % 8);
        locateCursor(model, row, 1);
        printText(model, std::string(ScreenColumns, static_cast<char>('A' + row)));
    }
    backend->present(model);
    screen.feed(pty.takeOutput());

    for (int i = 0; i < 10; ++i) put(model, 2 + 2 * i, 3 + 7 * i, static_cast<unsigned char>(0xB0 + i), 0x1E);
    backend->present(model);
    const std::string update = pty.takeOutput();
    screen.feed(update);
    EXPECT_LT(update.size(), 300u);
    EXPECT_EQ(differences(model, screen), "");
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
        {25, 5, "", 6, 5},
        {25, 5, "$ ", 7, 5},
        {25, 24, "", 25, 24},
        {30, 29, "", 25, 24},
        {30, 3, "", 4, 3},
    };
    for (const Case& row : cases) {
        const std::string name = std::to_string(row.terminalRows) + " rows, " + std::to_string(row.userLines) +
                                 " lines, then \"" + row.lastLineStart + "\"";
        PtyTerminal pty(row.terminalRows, 100);
        VirtualScreen screen(row.terminalRows, 100);
        showUserLines(screen, row.userLines, row.lastLineStart);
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
            EXPECT_EQ(screen.text(row.expectedStartRow - 1), "$") << name;
        }
    }
}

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
            if (row.userLines == 0) clearScreen(model);
            std::string lastLine = "user line " + std::to_string(row.userLines);
            if (row.lastModelRow > 0) {
                lastLine = "the last line";
                locateCursor(model, row.lastModelRow, 1);
                printText(model, lastLine);
            }
            backend->present(model);
            output += pty.takeOutput();
            backend->restore();
            output += pty.takeOutput();
            screen.feed(output);
            EXPECT_EQ(rowShowing(screen, lastLine, ScreenRows), row.expectedRowOfLastLine) << name;
        }
        EXPECT_EQ(pty.takeOutput(), "") << name << ": restored twice";
        EXPECT_EQ(screen.cursor().row, row.expectedCursorRow) << name;
        EXPECT_EQ(screen.cursor().col, 1) << name;
        EXPECT_TRUE(screen.cursorVisible()) << name;
        for (const char* alternate : {"\x1b[?1049h", "\x1b[?1047h", "\x1b[?47h"}) {
            EXPECT_EQ(output.find(alternate), std::string::npos) << name << ": switched to the alternate screen";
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
    EXPECT_EQ(rowShowing(screen, "the program's first row", 20), 0);

    pty.resize(30, 100);
    screen.resize(30, 100);
    raise(SIGWINCH);
    EXPECT_FALSE(backend->waitForKey(0));
    screen.feed(pty.takeOutput());
    EXPECT_EQ(screen.text(1), "the program's first row");
    for (int row = 2; row <= 30; ++row) EXPECT_EQ(screen.text(row, 100), "") << "row " << row;
}

}  // namespace
}  // namespace console
