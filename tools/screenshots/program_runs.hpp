#pragma once
// The real programs on the headless devices with scripted keys, run until they wait for a key the
// script lacks: the screen they show then is what a picture, or a test, compares with.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "console/headless/headless.hpp"
#include "console/screen_model.hpp"

struct ProgramRun {
    // The data files copied from the data directory into a directory of the run's own.
    std::vector<std::string> files;
    std::function<void(console::HeadlessBackend&)> keys;
    std::function<void(console::Console&)> program;
    std::chrono::system_clock::time_point now;
};

extern const std::vector<std::string> QuizFiles;
extern const std::vector<std::string> PlannerFiles;
void runQuizProgram(console::Console& con);
void runPlannerProgram(console::Console& con);

// Throws std::runtime_error when the program ends instead of waiting.
console::ScreenModel screenWhenWaiting(const ProgramRun& run, const std::filesystem::path& dataDir);
