/*
 * Runs a program on a headless machine over copied data files and takes the exception raised when
 * the scripted keys run out as the signal to return its screen.
 */
#include "tools/screenshots/program_runs.hpp"

#include <stdexcept>

#include "planner/planner.hpp"
#include "quiz/shell/startup.hpp"
#include "testing/scratch_dir.hpp"

const std::vector<std::string> QuizFiles = {"cat1.dat", "cat2.dat", "cat3.dat", "cat4.dat", "cat5.dat"};
const std::vector<std::string> PlannerFiles = {"splift.pas", "readings", "kjv.txt.gz"};

void runQuizProgram(console::Console& con) { quiz::runQuiz(con); }
void runPlannerProgram(console::Console& con) { planner::startPlanner(con); }

console::ScreenModel screenWhenWaiting(const ProgramRun& run, const std::filesystem::path& dataDir) {
    // Nothing the program writes lands beside the data.
    console::ScratchDir scratch("program-run");
    for (const std::string& file : run.files) std::filesystem::copy_file(dataDir / file, scratch.path() / file);
    console::HeadlessMachine machine{scratch.path()};
    // The clock and the keys must be set first, since the whole run happens inside the one call to
    // program.
    machine.backend.setWallClock(run.now);
    run.keys(machine.backend);
    try {
        run.program(machine.console);
    } catch (const console::ScriptExhausted&) {
        return machine.console.screen();
    } catch (const console::ProgramExit&) {
    }
    // Reached both after ProgramExit and when program simply returns.
    throw std::runtime_error("the program ended before it waited for a key");
}
