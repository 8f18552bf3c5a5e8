#pragma once
// The class: a page for the players' devices, served on the local network from a thread of its
// own while the quiz runs. To the game it is one more source of keys (each checked against the
// news the game last published) and the watcher the game publishes its waits to.
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "console/key_source.hpp"
#include "quiz/class/class_option.hpp"
#include "quiz/core/game_news.hpp"

namespace quiz {

inline constexpr int MaxDevices = 32;

// What the server tells the join screen with when the roster changed: no key of a keyboard.
inline const console::KeyPress RosterKey{std::string("\0\xFF", 2), 0xFF, 0};

class ClassServer : public console::KeySource, public GameWatcher {
public:
    // Listens at once (std::runtime_error with a readable reason when it cannot).
    explicit ClassServer(const ListenPlace& place);
    ~ClassServer() override;
    ClassServer(const ClassServer&) = delete;
    ClassServer& operator=(const ClassServer&) = delete;

    [[nodiscard]] unsigned short port() const;
    // What a device opens, as the join screen shows it.
    [[nodiscard]] const std::string& address() const;

    [[nodiscard]] int wakeFd() const override;
    void clearWake() override;
    bool hasKey() override;
    std::optional<console::KeyPress> takeKey() override;

    void publish(const GameNews& news) override;
    std::array<std::string, 3> joinScreen(Quiz& quiz) override;

    // The players who have joined and their devices, as the join screen draws them.
    struct Roster {
        std::array<std::string, 3> names{};
        std::array<int, 3> devices{};
    };
    [[nodiscard]] Roster roster() const;
    // Draws this game's join code and lets the devices join; the join screen begins with it.
    std::string openJoining(Quiz& quiz);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace quiz
