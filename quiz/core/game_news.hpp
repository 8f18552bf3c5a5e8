#pragma once
// What the game tells a class's devices each time it waits: whose turn it is, what that player
// may press now and what to show around it. The game knows the devices only through this and
// through the keys they send; whatever serves them sits at the quiz's edge and implements
// GameWatcher.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "console/keys.hpp"
#include "quiz/core/question_record.hpp"

namespace quiz {

struct Quiz;

enum class GameWait {
    Nothing,   // between screens, or a screen only the host's keyboard answers
    Joining,   // the devices join; the host starts the game
    Board,     // the manual board waits for a move or a pick
    Answer,    // the question waits for its answer
    Continue,  // the result is shown; a key goes on
    QuitBox,   // the host's quit box is open
    End,       // the end screen
};

struct PlayerNews {
    std::string name;
    std::int32_t points = 0;
    std::int16_t rightAnswers = 0;
    std::int16_t questionsAsked = 0;
};

struct GameNews {
    GameWait wait = GameWait::Nothing;
    bool manual = false;
    int playerCount = 0;
    // The player whose device may press now (1-3), 0 for none.
    int turnPlayer = 0;
    std::array<PlayerNews, 3> players{};
    // The keys the game takes now from the turn player's device, exactly as a keyboard gives them.
    std::vector<console::KeyPress> keys;

    // Board.
    int roundNumber = 0;
    int boardCursor = 0;
    std::array<bool, CategoryCount * LevelCount + 1> cellUsed{};  // index 0 unused

    // Question and result (category 1-5, level 1-4; the question's fields as stored).
    int category = 0;
    int level = 0;
    QuestionRecord question;
    bool answered = false;
    bool right = false;
    std::string chosenKey;
};

class GameWatcher {
public:
    virtual ~GameWatcher() = default;
    // Called in the game's thread, on every wait; must not block.
    virtual void publish(const GameNews& news) = 0;
    // The screen where the devices join, once the number of players is known. Returns the
    // players' names as their devices gave them, or all empty when they are to be typed.
    virtual std::array<std::string, 3> joinScreen(Quiz& quiz) = 0;
};

// The news of the game as it stands: players, scores and mode, waiting for `wait`.
GameNews newsOfGame(const Quiz& quiz, GameWait wait);
// Keeps the news as the last published (the quit box puts it back) and tells the watcher.
void publishNews(Quiz& quiz, GameNews news);

}  // namespace quiz
