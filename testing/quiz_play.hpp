#pragma once
// Whole quiz games on headless devices whose key script the test refills when the program waits:
// a test plays by looking at the screen, as a player would.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

#include "console/console.hpp"
#include "console/headless/headless.hpp"
#include "console/screen_model.hpp"
#include "quiz/core/game_state.hpp"

namespace quiz::testing {

class RespondingBackend : public console::HeadlessBackend {
public:
    // Asked for keys each time the program blocks for one and the script is empty; the program
    // fails with ScriptExhausted if it adds none.
    std::function<void()> onIdle;

    bool waitForKey(std::int64_t timeoutMs) override {
        // A test that keeps typing into a screen it does not expect would otherwise never end.
        if (timeoutMs < 0 && scriptEmpty() && onIdle && idleCalls++ < MaxIdleCalls) onIdle();
        return HeadlessBackend::waitForKey(timeoutMs);
    }

private:
    static constexpr int MaxIdleCalls = 5000;
    int idleCalls = 0;
};

struct PlayMachine {
    explicit PlayMachine(const std::filesystem::path& directory, std::string commandTail = {})
        : console(console::Devices{backend, sound, printer}, directory, std::move(commandTail)) {}

    RespondingBackend backend;
    console::RecordedSound sound{backend};
    console::CapturedPrinter printer;
    console::Console console;

    // The whole program; true when it ended as a program ends, with the exit status expected (a
    // game's end or a quit is a success).
    bool runQuiz(int expectedStatus = console::ExitStatus::Success);

    const console::ScreenModel& screen() const { return console.screen(); }
    // Row r, columns from..to, as code page 437 bytes.
    std::string text(int row, int fromColumn, int toColumn) const;
    std::string row(int r) const { return text(r, 1, 80); }
    std::uint8_t attr(int row, int column) const { return console.attrAt(row, column); }
    std::string screenText() const;
    int beeps() const { return sound.beeps + backend.bells(); }

    void key(std::string_view text) { backend.type(text); }
    void line(std::string_view text) { backend.typeLine(text); }
    void press(std::uint8_t scanCode) { backend.press(console::extendedKey(scanCode)); }
};

// A question record as the bank stores it: every field blank-padded to its width.
QuestionRecord questionRecord(std::string question, std::string answer = "a", std::string reference = "Ref 1:1");

// An 80-column row of blanks with the given texts placed at their columns.
std::string rowOf(std::initializer_list<std::pair<int, std::string>> parts);
// The same inside the red frame's columns 1 and 80.
std::string framedRow(std::initializer_list<std::pair<int, std::string>> parts = {});

// Cell attribute for a foreground on a background, as the screen reads it back.
std::uint8_t attribute(int foreground, int background);

// What is on the screen now.
bool onQuestionScreen(const PlayMachine& m);  // the answer is awaited
bool atClosingPrompt(const PlayMachine& m);   // "Press any key to continue." of a question
bool onBoard(const PlayMachine& m);           // the board waits for a move
bool atEndScreen(const PlayMachine& m);       // "Press any key to end." of either end screen
bool quitBoxOpen(const PlayMachine& m);
// Category and record of the fixture question on the question screen, from "Question c-r".
std::pair<int, int> shownQuestion(const PlayMachine& m);
// The fixture's answer letter for record r.
char fixtureAnswer(int record);
// The cell whose frame carries the box, 0 when none does.
int boxCell(const PlayMachine& m);
bool cellShowsUsed(const PlayMachine& m, int cell);

// Checks that the 90 cells under the quit box came back: same characters, same foregrounds, the
// scheme's background.
void expectRestoredUnderBox(const console::ScreenModel& before, const PlayMachine& m, int background);
// Checks that everything outside the box's cells is as it was.
void expectUnchangedOutsideBox(const console::ScreenModel& before, const PlayMachine& m);

}  // namespace quiz::testing
