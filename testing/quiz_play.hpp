#pragma once
// Whole quiz games on the headless machine, and what its screens show.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "console/headless/headless.hpp"
#include "console/screen_model.hpp"
#include "quiz/core/game_state.hpp"

namespace quiz::testing {

// The whole program on the machine; true when it ended as a program ends, with the exit status
// expected (a game's end or a quit is a success). A test plays by setting the backend's onIdle
// and looking at the screen, as a player would.
bool playToEnd(console::HeadlessMachine& m, int expectedStatus = console::ExitStatus::Success);

// A question record as the bank stores it: every field blank-padded to its width.
QuestionRecord questionRecord(std::string question, std::string answer = "a", std::string reference = "Ref 1:1");

// An 80-column row of blanks with the given texts placed at their columns.
std::string rowOf(std::initializer_list<std::pair<int, std::string>> parts);
// The same inside the red frame's columns 1 and 80.
std::string framedRow(std::initializer_list<std::pair<int, std::string>> parts = {});

// Cell attribute for a foreground on a background, as the screen reads it back.
std::uint8_t attribute(int foreground, int background);

// What is on the screen now.
bool onQuestionScreen(const console::HeadlessMachine& m);  // the answer is awaited
bool atClosingPrompt(const console::HeadlessMachine& m);   // "Press any key to continue." of a question
bool onBoard(const console::HeadlessMachine& m);           // the board waits for a move
bool atEndScreen(const console::HeadlessMachine& m);       // "Press any key to end." of either end screen
bool quitBoxOpen(const console::HeadlessMachine& m);
// Category and record of the fixture question on the question screen, from "Question c-r".
std::pair<int, int> shownQuestion(const console::HeadlessMachine& m);
// The fixture's answer letter for record r.
char fixtureAnswer(int record);
// The cell whose frame carries the box, 0 when none does.
int boxCell(const console::HeadlessMachine& m);
bool cellShowsUsed(const console::HeadlessMachine& m, int cell);

// Checks that the 90 cells under the quit box came back: same characters, same foregrounds, the
// scheme's background.
void expectRestoredUnderBox(const console::ScreenModel& before, const console::HeadlessMachine& m, int background);
// Checks that everything outside the box's cells is as it was.
void expectUnchangedOutsideBox(const console::ScreenModel& before, const console::HeadlessMachine& m);

}  // namespace quiz::testing
