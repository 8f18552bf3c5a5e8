// The built programs and the files they write: the per-user folder on a first start, and what a
// printout killed on its way leaves behind.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "testing/file_bytes.hpp"
#include "testing/program_pty.hpp"
#include "testing/scratch_dir.hpp"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto ScreenTimeout = 30s;

struct Program {
    std::string path;
    std::string name;
    std::string firstScreen;  // a text of its first screen
    std::vector<std::string> shipped;
    std::vector<std::string> own;  // the files it writes there
};

const Program Quiz{CORVANE_PROGRAM,
                   "corvane",
                   "Press any key to continue.",
                   {"cat1.dat", "cat2.dat", "cat3.dat", "cat4.dat", "cat5.dat"},
                   {"corvane.set"}};
const Program Planner{
    TOLVARA_PROGRAM, "tolvara", "BIBLE READING", {"splift.pas", "readings", "kjv.txt.gz"}, {"marker"}};

Launch launchOf(const Program& program, const fs::path& directory, const std::vector<std::string>& environment) {
    Launch launch;
    launch.argv = {program.path};
    launch.directory = directory;
    launch.environment = environment;
    launch.environment.emplace_back("CORVANE_AUDIO=none");
    return launch;
}

// Each file's size and time, to see that nothing in the folder changed.
std::map<std::string, std::string> stateOf(const fs::path& dir) {
    std::map<std::string, std::string> state;
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::error_code error;
        const auto size = entry.is_regular_file(error) ? entry.file_size(error) : 0;
        state[entry.path().filename().string()] =
            std::to_string(size) + "@" + std::to_string(entry.last_write_time(error).time_since_epoch().count());
    }
    return state;
}

// The screen as one text: a line longer than the terminal runs on into the next row.
std::string screenText(const ProgramPty& program) {
    std::string text;
    for (const std::u32string& row : program.capture().glyphs) {
        for (const char32_t c : row) text += static_cast<char>(c < 0x80 ? c : '?');
    }
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Two copies of a program started together on a new user's first start take turns at filling the
// per-user folder, so neither falls back or gives up.
TEST(FirstStart, TwentyPairsStartedTogetherAllReachTheirScreens) {
    console::ScratchDir scratch("e2e-first-starts");
    const fs::path start = scratch.path() / "start";
    fs::create_directories(start);
    for (int pair = 0; pair < 20; ++pair) {
        const Program& program = pair % 2 == 0 ? Quiz : Planner;
        const fs::path home = scratch.path() / ("home-" + std::to_string(pair));
        fs::create_directories(home);
        const std::vector<std::string> environment = {"HOME=" + home.string()};
        ProgramPty first(launchOf(program, start, environment));
        ProgramPty second(launchOf(program, start, environment));
        // Both read at once, as two terminals would: each answers its program's questions.
        bool shown[2] = {false, false};
        ProgramPty* copies[2] = {&first, &second};
        const auto deadline = std::chrono::steady_clock::now() + ScreenTimeout;
        while (!(shown[0] && shown[1]) && std::chrono::steady_clock::now() < deadline) {
            for (int i = 0; i < 2; ++i) {
                if (!shown[i])
                    shown[i] = copies[i]->waitUntil([&] { return copies[i]->shows(program.firstScreen); }, 20ms);
            }
        }
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(shown[i]) << program.name << ", pair " << pair << ", copy " << i + 1 << ":\n"
                                  << copies[i]->capture().text();
        }
        const fs::path user = home / ".local" / "share" / program.name;
        std::set<std::string> expected(program.shipped.begin(), program.shipped.end());
        expected.insert(".shipped");
        std::set<std::string> names = console::fileNames(user);
        for (const std::string& name : program.own) names.erase(name);
        EXPECT_EQ(names, expected) << program.name << ", pair " << pair << ": no temporary file is left";
        for (const std::string& name : program.shipped) {
            EXPECT_NE(console::fileBytes(user / ".shipped").find(name + " "), std::string::npos)
                << program.name << ", pair " << pair << ": " << name << " is not listed as shipped";
        }
    }
    EXPECT_TRUE(fs::is_empty(start));
}

// The installed folder is never worked in: a per-user folder that cannot be made ends the
// program before its screen with one line that names the folder.
TEST(FirstStart, AHomeThatIsAFileEndsWithStatus2AndLeavesTheInstalledFilesAlone) {
    console::ScratchDir scratch("e2e-home-file");
    const fs::path start = scratch.path() / "start";
    fs::create_directories(start);
    const fs::path home = scratch.path() / "home";
    std::ofstream(home) << "a file where the home folder should be";
    for (const Program* program : {&Quiz, &Planner}) {
        const fs::path installed = fs::path(program->path).parent_path();
        const auto before = stateOf(installed);
        ProgramPty run(launchOf(*program, start, {"HOME=" + home.string()}));
        EXPECT_EQ(run.waitForExit(ScreenTimeout), 2) << program->name;
        const std::string folder = (home / ".local" / "share" / program->name).string();
        EXPECT_EQ(screenText(run), program->name + ": cannot use the per-user folder " + folder + ": Not a directory");
        EXPECT_EQ(stateOf(installed), before) << program->name << ": the installed folder changed";
        EXPECT_TRUE(fs::is_empty(start)) << program->name;
    }
}

// Printing three quizzes of fifty, killed while the printout is written: the next start leaves
// nothing but the program's own files and, at most, a whole printout.
TEST(Printing, AKillDuringAPrintoutLeavesNoTemporaryFileAfterTheNextStart) {
    const struct {
        std::string printer;  // CORVANE_PRINTER, empty for the default file
        std::string target;
    } cases[] = {{"", "corvane.prn"}, {"quiz.pdf", "quiz.pdf"}};
    for (const auto& c : cases) {
        for (const auto killAfter : {0ms, 100ms, 400ms}) {
            console::ScratchDir scratch("e2e-killed-printout");
            const fs::path& dir = scratch.path();
            for (const std::string& name : Quiz.shipped) {
                fs::copy_file(fs::path(QUIZ_FIXTURE_DIR) / name, dir / name);
            }
            std::vector<std::string> environment = {"HOME=" + dir.string()};
            if (!c.printer.empty()) environment.push_back("CORVANE_PRINTER=" + c.printer);
            {
                ProgramPty quiz(launchOf(Quiz, dir, environment));
                const auto waitFor = [&](const std::string& text) {
                    ASSERT_TRUE(quiz.waitUntil([&] { return quiz.shows(text); }, ScreenTimeout))
                        << text << "\n"
                        << quiz.capture().text();
                };
                waitFor(Quiz.firstScreen);
                quiz.type("x");
                waitFor("3) Print quiz(zes)");
                quiz.type("3");
                waitFor("How many quizzes");
                quiz.type("3");
                waitFor("How many questions");
                quiz.type("50\r");
                waitFor("What kind of questions");
                quiz.type("1");
                waitFor("Enter 0 if you want no code");
                quiz.type("\r");
                std::this_thread::sleep_for(killAfter);
            }  // SIGKILL
            ProgramPty next(launchOf(Quiz, dir, environment));
            EXPECT_TRUE(next.waitUntil([&] { return next.shows(Quiz.firstScreen); }, ScreenTimeout));
            std::set<std::string> names = console::fileNames(dir);
            names.erase(c.target);  // there when the printout was complete
            for (const std::string& name : Quiz.own) names.erase(name);
            EXPECT_EQ(names, std::set<std::string>(Quiz.shipped.begin(), Quiz.shipped.end()))
                << c.target << ", killed after " << killAfter.count() << " ms";
        }
    }
}

}  // namespace
}  // namespace e2e
