// The planner's files as links out of its folder: it may read through one to a plain file, but it
// writes, makes and deletes nothing there; any other link stops it on the error screen.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

#include "testing/planner_fixture.hpp"

namespace planner {
namespace {

using namespace planner::testing;

// Every file in a directory and its bytes.
std::map<std::string, std::string> contentsOf(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        files[entry.path().filename().string()] = entry.is_regular_file() ? fileBytes(entry.path()) : "(not a file)";
    }
    return files;
}

TEST(FileLinks, NothingIsWrittenMadeOrDeletedWhereALinkPoints) {
    struct Case {
        const char* name;                   // the file that is a link
        std::optional<std::string> target;  // the outside file's bytes; none: no file there
        const char* pointsTo;               // when not into the outside directory
        std::vector<console::KeyPress> keys;
        int reading;  // shown before the keys; 0: the error screen at start-up
    };
    const Case cases[] = {
        {"splift.pas", std::nullopt, nullptr, {}, 0},
        {"readings", std::nullopt, nullptr, {}, 0},
        {"marker", std::nullopt, nullptr, {}, 0},
        {"marker", std::nullopt, "/dev/null", {}, 0},
        // Read where it points, but Ins may not write there.
        {"marker", std::string(" 12 "), nullptr, {InsKey}, 13},
        {"marker", std::string(), nullptr, {InsKey}, 1},
    };
    for (const Case& c : cases) {
        ScratchDir scratch;
        const fs::path folder = scratch.path() / "folder";
        const fs::path outside = scratch.path() / "outside";
        fs::create_directories(folder);
        fs::create_directories(outside);
        writeYear(folder);
        const fs::path target = c.pointsTo != nullptr ? fs::path(c.pointsTo) : outside / "target";
        if (c.target) writeBytes(target, *c.target);
        fs::remove(folder / c.name);
        fs::create_symlink(target, folder / c.name);
        const std::string what = std::string(c.name) + " -> " + target.string();
        const auto outsideBefore = contentsOf(outside);

        console::HeadlessMachine m(folder);
        setToday(m, 2026, 3, 1);
        for (const console::KeyPress& k : c.keys) m.backend.press(k);
        ASSERT_EQ(runPlanner(m), Ending::WaitingForKey) << what;
        if (c.reading != 0) {
            console::HeadlessMachine shown(folder);
            setToday(shown, 2026, 3, 1);
            ASSERT_EQ(runPlanner(shown), Ending::WaitingForKey) << what;
            EXPECT_EQ(shownReadingNumber(shown), c.reading) << what;
        }
        EXPECT_EQ(console::rowText(m.console.screen(), 1),
                  padTo("Please notify the author of the following error:", 80))
            << what;
        EXPECT_EQ(console::rowText(m.console.screen(), 2), padTo(" 75  at line  0 ", 80)) << what;
        EXPECT_TRUE(fs::is_symlink(folder / c.name)) << what << ": the link stays";
        EXPECT_EQ(contentsOf(outside), outsideBefore) << what;
        EXPECT_TRUE(fs::is_character_file("/dev/null"));
    }
}

}  // namespace
}  // namespace planner
