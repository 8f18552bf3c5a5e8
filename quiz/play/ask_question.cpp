#include <algorithm>
#include <cctype>
#include <string>
#include <utility>

#include "console/console.hpp"
#include "quiz/bank/category_files.hpp"
#include "quiz/core/screen_frame.hpp"
#include "quiz/play/game_play.hpp"
#include "quiz/play/tunes.hpp"

namespace quiz {
namespace {

constexpr int QuestionColumn = 15;
constexpr int ChoiceWidth = 30;
constexpr int ChoiceLabelColumn = 22;
constexpr int ChoiceTextColumn = 25;
constexpr int ResultRow = 20;
// Short enough that the effects never drag, long enough to be seen on a fast terminal.
constexpr int FaceStepPauseMs = 15;
constexpr int SorryStepPauseMs = 30;

constexpr int choiceRow(int choice) { return 8 + 2 * choice; }

std::string lowerCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The whole field, so a highlight always covers the same 30 columns.
std::string choiceField(const QuestionRecord& question, int choice) {
    std::string text = question.choices[static_cast<std::size_t>(choice - 1)];
    text.resize(ChoiceWidth, ' ');
    return text;
}

struct QuestionScreen {
    Quiz& quiz;

    console::Console& con() { return quiz.con; }
    const ColourScheme& colours() { return quiz.game.colours; }

    void drawChoice(int choice, int foreground, int background) {
        con().color(foreground, background);
        con().printAt(choiceRow(choice), ChoiceTextColumn, choiceField(quiz.game.currentQuestion, choice));
    }
    void drawPlainChoice(int choice) { drawChoice(choice, colours().textColour, colours().backgroundColour); }

    void drawSetUp() {
        const GameState& game = quiz.game;
        const int background = colours().backgroundColour;
        drawScreenFrame(quiz);
        con().color(PlainColour, background);
        con().printAt(2, 5, "Player:  " + game.currentPlayerName);
        con().discardKeys(10);
        con().printAt(2, 30, "category:");
        if (game.currentCategory >= 1 && game.currentCategory <= CategoryCount) {
            con().printAt(2, 41, CategoryScreenNames[static_cast<std::size_t>(game.currentCategory)]);
        }
        if (game.gameMode == GameMode::Manual) {
            con().printAt(2, 60, "difficulty: ");
            con().printNumber(game.currentLevel * 100LL);
        }
        con().color(FrameColour, background);
        con().printAt(3, 1, "\xDB" + std::string(78, '\xDC') + "\xDB");

        con().color(colours().textColour, background);
        const auto lines = questionLines(game.currentQuestion.question);
        for (int i = 0; i < 3; ++i) con().printAt(6 + i, QuestionColumn, lines[static_cast<std::size_t>(i)]);

        for (int choice = 1; choice <= 4; ++choice) {
            con().color(colours().highlightColour, background);
            con().printAt(choiceRow(choice), ChoiceLabelColumn,
                          std::string(1, static_cast<char>('a' + choice - 1)) + ")");
            drawPlainChoice(choice);
        }

        con().color(PlainColour, background);
        con().printAt(ResultRow, 12, "Type letter or use up and down arrows (2,8) and <enter>.");
        con().printAt(24, 35, "Esc:  Quit");
    }

    // The bar on `highlighted`, and its two neighbours plain again: the bar only ever moves by one.
    void drawHighlight(int highlighted) {
        drawChoice(highlighted, 0, 7);
        drawPlainChoice(highlighted == 1 ? 4 : highlighted - 1);
        drawPlainChoice(highlighted == 4 ? 1 : highlighted + 1);
    }

    // The key text that answered: a typed letter as typed, or the highlighted choice's letter.
    std::string takeAnswer() {
        int highlighted = 1;
        drawHighlight(highlighted);
        GameNews news = newsOfGame(quiz, GameWait::Answer);
        news.turnPlayer = quiz.game.currentPlayer;
        news.question = quiz.game.currentQuestion;
        for (char letter = 'a'; letter <= 'd'; ++letter) news.keys.push_back(console::characterKey(letter));
        publishNews(quiz, news);
        std::string key;
        for (;;) {
            key = con().waitKey();
            bool given = false;
            const std::string lower = lowerCase(key);
            if (lower >= "a" && lower <= "d") given = true;
            // An arrow is NUL and its scan code, so the capital letters H and P act as Up and Down.
            if (!key.empty() && key.back() == 'H') highlighted = highlighted == 1 ? 4 : highlighted - 1;
            if (!key.empty() && key.back() == 'P') highlighted = highlighted == 4 ? 1 : highlighted + 1;
            if (key == "\r") {
                key = std::string(1, static_cast<char>('a' + highlighted - 1));
                given = true;
            }
            drawHighlight(highlighted);
            if (given) break;
        }
        for (int choice = 1; choice <= 4; ++choice) drawPlainChoice(choice);
        news.wait = GameWait::Nothing;
        news.keys.clear();
        publishNews(quiz, std::move(news));
        return key;
    }

    void showRight() {
        const int background = colours().backgroundColour;
        con().color(colours().highlightColour, background);
        con().printAt(ResultRow, 37, " RIGHT ");
        for (int pass = 1; pass <= 6; ++pass) {
            con().color(pass + BrightColour, background);
            for (int i = 14; i <= 36; ++i) {
                con().printAt(ResultRow, i, "\x02");
                con().printAt(ResultRow, 80 - i, "\x02");
                con().delayMs(FaceStepPauseMs);
            }
            // Each pass is a step: Esc opens the quit box here, and the next pass sets its colour.
            con().checkPoint();
        }
        if (quiz.game.soundOn) playRandomTune(con());
    }

    void markCorrectChoice() {
        const std::string& answer = quiz.game.currentQuestion.answer;
        if (answer.size() != 1 || answer[0] < 'a' || answer[0] > 'd') return;
        drawChoice(answer[0] - 'a' + 1, 31, colours().backgroundColour);
    }

    void showWrong(const std::string& key) {
        const int background = colours().backgroundColour;
        for (int i = 10; i <= 38; ++i) {
            con().color(AlarmColour, PlainBackground);
            con().printAt(ResultRow, i, " SORRY");
            con().color(PlainColour, background);
            con().printAt(ResultRow, i, " ");
            con().color(AlarmColour, PlainBackground);
            con().printAt(ResultRow, 76 - i, "SORRY ");
            con().color(PlainColour, background);
            con().printAt(ResultRow, 81 - i, " ");
            con().delayMs(SorryStepPauseMs);
            // Each move of the words is a step; every one sets its own colours.
            con().checkPoint();
        }
        con().color(AlarmColour, PlainBackground);
        con().printAt(21, 33, key + " is incorrect.");
        if (quiz.game.soundOn) playFallingRun(con());
    }

    void showReference() {
        std::string line = "BIBLE REFERENCE: " + quiz.game.currentQuestion.reference;
        while (!line.empty() && line.back() == ' ') line.pop_back();
        con().color(PlainColour, colours().backgroundColour);
        con().printAt(23, (80 - static_cast<int>(line.size())) / 2, line);
    }
};

}  // namespace

// Breaks at the last blank of each 50-position window. A window without a blank (the bank never
// has one) is cut hard after its 50th character: the first two lines then still fit in their
// 50 columns, and nothing of the question is lost.
std::array<std::string, 3> questionLines(std::string_view question) {
    const std::size_t length = question.size();
    auto breakAfter = [&](std::size_t start) {
        for (std::size_t i = 50; i >= 1; --i) {
            if (start + i <= length && question[start + i - 1] == ' ') return start + i;
        }
        return std::min(start + 50, length);
    };
    const std::size_t first = breakAfter(0);
    const std::size_t second = breakAfter(first);
    return {std::string(question.substr(0, first)), std::string(question.substr(first, second - first)),
            std::string(question.substr(second))};
}

void askQuestion(Quiz& quiz) {
    console::Console& con = quiz.con;
    GameState& game = quiz.game;
    QuestionScreen screen{quiz};
    screen.drawSetUp();

    const std::string key = screen.takeAnswer();
    const bool right = lowerCase(key) == game.currentQuestion.answer;
    if (right && game.currentPlayer >= 1 && game.currentPlayer <= 3) {
        game.points[static_cast<std::size_t>(game.currentPlayer - 1)] += 100 * game.currentLevel;
    }

    // Esc opens the quit box between these steps too; each step sets its own colours.
    con.checkPoint();
    con.color(game.colours.textColour, game.colours.backgroundColour);
    con.printAt(ResultRow, 10, std::string(63, ' '));
    if (right) {
        screen.showRight();
        con.checkPoint();
    }
    screen.markCorrectChoice();
    if (!right) {
        screen.showWrong(key);
        con.checkPoint();
    }
    screen.showReference();
    con.checkPoint();

    const int answeredBy = game.currentPlayer;
    endTurn(quiz, right);

    con.color(PlainColour, game.colours.backgroundColour);
    con.printAt(24, 27, "Press any key to continue.");
    // The player who answered goes on from their device.
    GameNews news = newsOfGame(quiz, GameWait::Continue);
    news.turnPlayer = answeredBy;
    news.question = game.currentQuestion;
    news.answered = true;
    news.right = right;
    news.chosenKey = key;
    news.keys = {console::characterKey('\r')};
    publishNews(quiz, std::move(news));
    con.waitKey();
}

}  // namespace quiz
