// Pictures of the real programs for the README, and the desktop icons, drawn by the renderer the
// window uses. The programs run on the headless devices with scripted keys until they wait for a
// key the script lacks; the screen they show then is the picture.
//   screenshots pictures DATA_DIR OUT_DIR   title.png, board.png, question.png,
//                                           class-join.png, day.png, reader.png
//   screenshots icons OUT_DIR               corvane-N.png and tolvara-N.png, N = 16, 32, 64, 128
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/headless/headless.hpp"
#include "console/window/font.hpp"
#include "console/window/png.hpp"
#include "console/window/raster.hpp"
#include "quiz/class/class_server.hpp"
#include "quiz/shell/startup.hpp"
#include "tools/screenshots/icons.hpp"
#include "tools/screenshots/program_runs.hpp"

namespace {

namespace fs = std::filesystem;
using console::HeadlessBackend;

// Through the title and the menu to the board of a game of two.
void toTheBoard(HeadlessBackend& keys) {
    keys.type(" ");
    keys.type("1");
    keys.type("2");
    keys.typeLine("Ruth");
    keys.typeLine("Boaz");
}

// A day with a heading of the planner's year: the 1st of March 2026, in the morning.
const auto PictureDay = std::chrono::sys_days{std::chrono::year{2026} / 3 / 1} + std::chrono::hours{9};

struct Scene {
    std::string picture;
    ProgramRun run;
};

// Built when asked for: the programs' file lists are globals of another file.
std::vector<Scene> scenes() {
    return {
        {"title.png", {QuizFiles, [](HeadlessBackend&) {}, runQuizProgram, PictureDay}},
        {"board.png", {QuizFiles, toTheBoard, runQuizProgram, PictureDay}},
        {"question.png",
         {QuizFiles,
          [](HeadlessBackend& keys) {
              toTheBoard(keys);
              keys.press(console::characterKey('\r'));
          },
          runQuizProgram, PictureDay}},
        // The join screen of a class of three, served on the loopback here (its port is the
        // system's choice, its code drawn afresh).
        {"class-join.png",
         {QuizFiles,
          [](HeadlessBackend& keys) {
              keys.type(" ");
              keys.type("1");
              keys.type("3");
          },
          [](console::Console& con) {
              quiz::ClassServer server(quiz::ListenPlace{"127.0.0.1", 0});
              quiz::runQuiz(con, &server);
          },
          PictureDay}},
        {"day.png", {PlannerFiles, [](HeadlessBackend&) {}, runPlannerProgram, PictureDay}},
        {"reader.png",
         {PlannerFiles, [](HeadlessBackend& keys) { keys.press(console::characterKey('\r')); }, runPlannerProgram,
          PictureDay}},
    };
}

int usage() {
    std::fprintf(stderr, "usage: screenshots pictures DATA_DIR OUT_DIR | screenshots icons OUT_DIR\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const std::string mode = argc > 1 ? argv[1] : "";
        const console::Font font = console::loadUnifont();
        if (mode == "pictures" && argc == 4) {
            fs::create_directories(argv[3]);
            for (const Scene& scene : scenes()) {
                try {
                    const console::ScreenModel screen = screenWhenWaiting(scene.run, argv[2]);
                    console::writePng(fs::path(argv[3]) / scene.picture, console::rasterise(screen, font));
                } catch (const std::runtime_error& error) {
                    throw std::runtime_error(scene.picture + ": " + error.what());
                }
            }
            return 0;
        }
        if (mode == "icons" && argc == 3) {
            fs::create_directories(argv[2]);
            for (const Icon& icon : Icons) {
                const console::RgbImage picture = drawIcon(icon, font);
                for (int size : {16, 32, 64, 128}) {
                    console::writePng(fs::path(argv[2]) / (icon.name + "-" + std::to_string(size) + ".png"),
                                      console::reduced(picture, picture.width / size));
                }
            }
            return 0;
        }
        return usage();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "screenshots: %s\n", error.what());
        return 1;
    }
}
