#include "console/terminal/program_main.hpp"
#include "quiz/shell/startup.hpp"

int main(int argc, char** argv) {
    return console::runTerminalProgram(argc, argv, [](console::Console& con) { quiz::runQuiz(con); });
}
