/*
 * Builds the snapshot of the game that devices are shown and hands it to the watcher, if there is
 * one.
 */
#include "quiz/core/game_news.hpp"

#include "quiz/core/game_state.hpp"

namespace quiz {

// Leaves turnPlayer at 0 and keys empty, so the caller must fill both before a device may press.
GameNews newsOfGame(const Quiz& quiz, GameWait wait) {
    const GameState& game = quiz.game;
    GameNews news;
    news.wait = wait;
    news.manual = game.gameMode == GameMode::Manual;
    news.playerCount = game.playerCount;
    for (std::size_t i = 0; i < news.players.size(); ++i) {
        news.players[i] = PlayerNews{game.playerName[i], game.points[i], game.rightAnswers[i], game.questionsAsked[i]};
    }
    news.category = game.currentCategory;
    news.level = game.currentLevel;
    return news;
}

void publishNews(Quiz& quiz, GameNews news) {
    // Stored first, because the watcher is given the kept copy and the parameter has been moved
    // from.
    quiz.news = std::move(news);
    if (quiz.watcher != nullptr) quiz.watcher->publish(quiz.news);
}

}  // namespace quiz
