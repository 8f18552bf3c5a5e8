// The host of a class game for the browser test: the whole quiz in-process on the headless
// devices with the class server on the loopback, its keyboard played from here. Every key the
// console takes is kept; once the game has ended it is played again from the keyboard alone
// (names typed in place of the join screen), and every screen the class game waited on must be
// the keyboard game's screen after the same keys.
//
//   class_host manual|automatic
// prints "address URL", "code NNNN", then "end" once the end screen is up, and exits 0 when the
// screens agree.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "console/cp437.hpp"
#include "console/headless/headless.hpp"
#include "quiz/class/class_server.hpp"
#include "quiz/shell/startup.hpp"
#include "testing/quiz_fixture.hpp"

namespace {

// Keeps every key the console takes, in order.
class RecordingBackend : public console::Backend {
public:
    explicit RecordingBackend(console::HeadlessBackend& inner) : inner_(inner) {}
    void present(const console::ScreenModel& screen) override { inner_.present(screen); }
    bool waitForKey(std::int64_t timeoutMs) override { return inner_.waitForKey(timeoutMs); }
    std::optional<console::KeyPress> takeKey() override {
        auto key = inner_.takeKey();
        if (key) taken.push_back(*key);
        return key;
    }
    bool sleepMs(std::int64_t ms) override { return inner_.sleepMs(ms); }
    std::int64_t monotonicMs() override { return inner_.monotonicMs(); }
    std::chrono::system_clock::time_point wallClock() override { return inner_.wallClock(); }
    bool isMonochrome() override { return inner_.isMonochrome(); }
    void bell() override { inner_.bell(); }
    void attachKeySource(console::KeySource* source) override { inner_.attachKeySource(source); }

    std::vector<console::KeyPress> taken;

private:
    console::HeadlessBackend& inner_;
};

struct Run {
    console::HeadlessBackend headless;
    RecordingBackend backend{headless};
    console::RecordedSound sound{headless};
    console::CapturedPrinter printer;
    console::Console console;
    // The screen at each wait, by the number of keys taken by then.
    std::map<std::size_t, std::string> screens;

    explicit Run(const std::filesystem::path& dir) : console({backend, sound, printer}, dir, "") {}
    [[nodiscard]] std::string row(int r) const { return console::cp437ToUtf8(console::rowText(console.screen(), r)); }
    [[nodiscard]] std::string screenText() const {
        std::string all;
        for (int r = 1; r <= console::ScreenRows; ++r) all += row(r) + "\n";
        return all;
    }
    [[nodiscard]] bool shows(const std::string& text) const { return screenText().find(text) != std::string::npos; }
    void run(quiz::GameWatcher* watcher) {
        try {
            quiz::runQuiz(console, watcher);
        } catch (const console::ProgramExit&) {
        }
    }
};

std::string codeOnScreen(const Run& run) {
    const std::string row = run.row(9);
    const std::size_t at = row.find("Join code:");
    std::string code;
    for (char c : row.substr(at + 10)) {
        if (c >= '0' && c <= '9') code += c;
    }
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: class_host manual|automatic\n";
        return 2;
    }
    const bool manual = std::string(argv[1]) == "manual";
    quiz::testing::QuizDirectory dir("class-host");
    quiz::ClassServer server(quiz::ListenPlace{"127.0.0.1", 0});

    // The class game: the host's keys from here, the players' from their browsers.
    Run game(dir.path());
    game.backend.attachKeySource(&server);
    std::vector<console::KeyPress> hostBefore = {console::characterKey(' '), console::characterKey(manual ? '1' : '2'),
                                                 console::characterKey('3')};
    std::size_t lobbyStart = 0;
    std::size_t lobbyEnd = 0;
    std::array<std::string, 3> joinedNames;
    bool codeTold = false;
    bool ended = false;
    int answersSeen = 0;
    bool quitting = false;
    game.headless.onIdle = [&] {
        if (!hostBefore.empty()) {
            game.headless.press(hostBefore.front());
            hostBefore.erase(hostBefore.begin());
            return;
        }
        if (game.shows("Playing as a class")) {
            if (!codeTold) {
                lobbyStart = game.backend.taken.size();
                std::cout << "address " << server.address() << "\ncode " << codeOnScreen(game) << std::endl;
                codeTold = true;
            }
            if (!game.shows("waiting for a device")) {
                game.headless.press(console::characterKey('\r'));
                lobbyEnd = game.backend.taken.size() + 1;
                joinedNames = server.roster().names;
            }
            return;
        }
        game.screens[game.backend.taken.size()] = game.screenText();
        if (std::getenv("CLASS_HOST_SCREENS") != nullptr) std::cerr << game.screenText();
        if (game.shows("Press any key to end.")) {
            if (!ended) std::cout << "end" << std::endl;
            ended = true;
            game.headless.press(console::characterKey('\r'));
            return;
        }
        if (game.shows("Press any key to continue.")) ++answersSeen;
        // Two rounds of the board, or six answers of the automatic game, then the host quits.
        const bool enough = manual ? game.shows("Round  2") && answersSeen >= 22 : answersSeen >= 6;
        if (enough && !quitting && !game.shows("QUIT (y or n)?")) {
            quitting = true;
            game.headless.press(console::characterKey(27));
            game.headless.press(console::characterKey('y'));
        }
    };
    game.run(&server);

    // The same keys from the keyboard alone: the names typed where the devices brought them.
    std::vector<console::KeyPress> script(game.backend.taken.begin(),
                                          game.backend.taken.begin() + static_cast<std::ptrdiff_t>(lobbyStart));
    for (int p = 0; p < 3; ++p) {
        for (char c : joinedNames[static_cast<std::size_t>(p)])
            script.push_back(console::characterKey(static_cast<unsigned char>(c)));
        script.push_back(console::characterKey('\r'));
    }
    const std::size_t keyboardStart = script.size();
    script.insert(script.end(), game.backend.taken.begin() + static_cast<std::ptrdiff_t>(lobbyEnd),
                  game.backend.taken.end());
    Run keyboard(dir.path());
    std::size_t next = 0;
    keyboard.headless.onIdle = [&] {
        const std::size_t count = keyboard.backend.taken.size();
        if (count >= keyboardStart) keyboard.screens[count] = keyboard.screenText();
        if (next < script.size()) keyboard.headless.press(script[next++]);
    };
    keyboard.run(nullptr);

    int compared = 0;
    for (const auto& [count, screen] : game.screens) {
        if (count < lobbyEnd) continue;
        const auto same = keyboard.screens.find(count - lobbyEnd + keyboardStart);
        if (same == keyboard.screens.end() || same->second != screen) {
            std::cout << "after key " << count << " the class game showed\n"
                      << screen << "and the keyboard game\n"
                      << (same == keyboard.screens.end() ? std::string("no wait\n") : same->second);
            return 1;
        }
        ++compared;
    }
    std::cout << "same " << compared << " screens" << std::endl;
    return compared > 0 ? 0 : 1;
}
