#pragma once
// The quiz's one state record, and the colour scheme and sound switch chosen at start-up.
#include <array>
#include <cstdint>
#include <string>

#include "quiz/core/game_news.hpp"
#include "quiz/core/question_record.hpp"

namespace console {
class Console;
}

namespace quiz {

enum class GameMode : std::int16_t { None = 0, Manual = 1, Automatic = 2, PrintQuiz = 3 };

struct ColourScheme {
    int textColour = 15;
    int highlightColour = 14;
    int backgroundColour = 1;
};
inline constexpr ColourScheme ColourSet{15, 14, 1};
inline constexpr ColourScheme MonochromeSet{7, 7, 0};

// The colours the quiz's screens use beside the chosen scheme.
inline constexpr int FrameColour = 4;      // red: the block frame, the board's box, the quit box
inline constexpr int PlainColour = 7;      // grey: labels, plain cell frames, the reference
inline constexpr int PlainBackground = 0;  // black: the screens outside a game
inline constexpr int AlarmColour = 4;      // red on black: SORRY and the wrong key
inline constexpr int BrightColour = 8;     // added to a colour 1-7 for its bright form

inline constexpr int BoardCells = CategoryCount * LevelCount;
// The key trap of Esc, which opens the quit box from every screen.
inline constexpr int EscTrap = 16;

struct GameState {
    ColourScheme colours = ColourSet;
    bool soundOn = false;

    GameMode gameMode = GameMode::None;
    std::int16_t playerCount = 0;
    std::array<std::string, 3> playerName{};
    std::int16_t currentPlayer = 1;  // 1..3
    std::string currentPlayerName;
    std::array<std::int16_t, 3> questionsAsked{};
    std::array<std::int16_t, 3> rightAnswers{};
    std::array<std::int32_t, 3> points{};

    std::int16_t questionCount = 0;
    // [category 1-5][record 1-120]; index 0 unused.
    std::array<std::array<bool, RecordsPerFile + 1>, CategoryCount + 1> usedQuestion{};
    // [category 1-5][level 1-4]; index 0 unused.
    std::array<std::array<std::int16_t, LevelCount + 1>, CategoryCount + 1> levelDrawCount{};
    std::int16_t currentCategory = 0;
    std::int16_t currentRecord = 0;
    std::int16_t currentLevel = 1;
    QuestionRecord currentQuestion;

    bool settingsPresent = false;
    std::string storedCodeText;  // 4 characters from corvane.set
};

// What every screen of the quiz works with: the console and the game state.
struct Quiz {
    console::Console& con;
    GameState game;
    // A class's devices, when the quiz is played from them too; null otherwise.
    GameWatcher* watcher = nullptr;
    // What was last published to the watcher.
    GameNews news{};
};

}  // namespace quiz
