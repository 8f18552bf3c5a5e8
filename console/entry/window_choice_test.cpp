/*
 * Covers the window choice in three parts: the default from streams and displays, the refusal when
 * no display is named, and the removal of the argument. The first two pass every value in as a
 * parameter; the last goes through the real environment and streams of the test process.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "console/entry/window_choice.hpp"

namespace console {
namespace {

TEST(WindowChoice, AWindowWithoutATerminalWhenADisplayIsNamed) {
    struct Case {
        bool input, output;
        const char* display;
        const char* wayland;
        bool window;
    };
    // Empty display names must act like missing ones, and a terminal on either side alone is
    // enough to rule the window out.
    const Case cases[] = {
        {false, false, ":0", nullptr, true},     {false, false, nullptr, "wayland-0", true},
        {false, false, nullptr, nullptr, false}, {false, false, "", "", false},
        {true, false, ":0", nullptr, false},     {false, true, ":0", "wayland-0", false},
        {true, true, ":0", nullptr, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(windowByDefault(c.input, c.output, c.display, c.wayland), c.window)
            << c.input << c.output << (c.display != nullptr ? c.display : "-")
            << (c.wayland != nullptr ? c.wayland : "-");
    }
}

// SDL would open an offscreen window that nobody sees and wait in it for keys: refused at once.
TEST(WindowChoice, NoWindowWithoutADisplayUnlessSdlIsToldADriver) {
    struct Case {
        const char* display;
        const char* wayland;
        const char* driver;
        bool refused;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, true},      {"", "", "", true},
        {":0", nullptr, nullptr, false},        {nullptr, "wayland-0", nullptr, false},
        {nullptr, nullptr, "offscreen", false},
    };
    for (const Case& c : cases) {
        const std::string why = whyNoWindow(c.display, c.wayland, c.driver);
        EXPECT_EQ(!why.empty(), c.refused)
            << (c.display != nullptr ? c.display : "-") << (c.wayland != nullptr ? c.wayland : "-")
            << (c.driver != nullptr ? c.driver : "-") << ": " << why;
    }
}

// Copies the arguments out for comparison and checks the null that must follow the last one, so
// argv needs argc + 1 entries.
std::vector<std::string> arguments(int argc, char** argv) {
    std::vector<std::string> kept;
    kept.reserve(argc);
    for (int i = 0; i < argc; ++i) kept.emplace_back(argv[i]);
    EXPECT_EQ(argv[argc], nullptr);
    return kept;
}

// Both display variables are removed first, so the second half gives Terminal whether or not the
// tests run on one.
TEST(WindowChoice, TheExactArgumentIsTakenOutBeforeTheCommandTailIsRead) {
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    // The strings own the characters that argv points to and must outlive it. The argument stands
    // once in the middle and once at the end: both go, and argc falls from 5 to 3.
    std::string words[] = {"corvane", "s", "--window", "c", "--window"};
    char* argv[] = {words[0].data(), words[1].data(), words[2].data(), words[3].data(), words[4].data(), nullptr};
    int argc = 5;
    EXPECT_EQ(wantsWindow(argc, argv), WindowChoice::Asked);
    EXPECT_EQ(arguments(argc, argv), (std::vector<std::string>{"corvane", "s", "c"}));

    // Near misses in length, dashes and case: none matches exactly, so all stay in place.
    std::string others[] = {"tolvara", "--windows", "-window", "--WINDOW"};
    char* otherArgv[] = {others[0].data(), others[1].data(), others[2].data(), others[3].data(), nullptr};
    int otherArgc = 4;
    EXPECT_EQ(wantsWindow(otherArgc, otherArgv), WindowChoice::Terminal) << "no display is named";
    EXPECT_EQ(arguments(otherArgc, otherArgv),
              (std::vector<std::string>{"tolvara", "--windows", "-window", "--WINDOW"}));
}

}  // namespace
}  // namespace console
