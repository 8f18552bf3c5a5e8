#include "quiz/class/class_server.hpp"

#include <gtest/gtest.h>
#include <poll.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "console/headless/headless.hpp"
#include "quiz/class/class_rules.hpp"
#include "quiz/play/board.hpp"
#include "testing/cpu_time.hpp"
#include "testing/scratch_dir.hpp"

namespace quiz {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// A player's device as a test drives it: a WebSocket on the loopback.
class Device {
public:
    explicit Device(unsigned short port) {
        beast::get_lowest_layer(ws_).connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
        ws_.handshake("127.0.0.1:" + std::to_string(port), "/ws");
        ws_.text(true);
    }

    void send(const std::string& text) { ws_.write(asio::buffer(text)); }

    // Reads until a message contains `part`; false when the connection ends or 5 s pass first.
    bool await(const std::string& part) {
        for (;;) {
            const auto message = next();
            if (!message) return false;
            last = *message;
            if (message->find(part) != std::string::npos) return true;
        }
    }

    // The connection is closed by the server (within a few seconds).
    bool closedByServer() {
        for (;;) {
            if (!next()) return closed_;
        }
    }

    bool join(const std::string& code, int player, const std::string& name) {
        send(R"({"t":"join","code":")" + code + R"(","player":)" + std::to_string(player) + R"(,"name":")" + name +
             R"("})");
        return await(R"("t":"joined")");
    }

    [[nodiscard]] std::string token() const {
        const std::size_t at = last.find(R"("token":")");
        return at == std::string::npos ? std::string() : last.substr(at + 9, 32);
    }

    std::string last;

private:
    std::optional<std::string> next() {
        beast::flat_buffer buffer;
        bool done = false;
        beast::error_code error;
        beast::get_lowest_layer(ws_).expires_after(std::chrono::seconds(5));
        ws_.async_read(buffer, [&](beast::error_code e, std::size_t) {
            error = e;
            done = true;
        });
        io_.restart();
        while (!done) io_.run_one();
        if (error) {
            closed_ = error == websocket::error::closed || error == asio::error::eof ||
                      error == asio::error::connection_reset;
            return std::nullopt;
        }
        return beast::buffers_to_string(buffer.data());
    }

    asio::io_context io_;
    websocket::stream<beast::tcp_stream> ws_{io_};
    bool closed_ = false;
};

struct ClassServerTest : ::testing::Test {
    console::ScratchDir dir;
    console::HeadlessMachine machine{dir.path()};
    ClassServer server{ListenPlace{"127.0.0.1", 0}};
    Quiz quiz{machine.console, GameState{}, &server, GameNews{}};
    std::string code;

    void SetUp() override {
        quiz.game.playerCount = 3;
        code = server.openJoining(quiz);
    }

    // What the game publishes while it waits for `wait` from `player`.
    void waitFor(GameWait wait, int player, std::vector<console::KeyPress> keys) {
        GameNews news = newsOfGame(quiz, wait);
        news.turnPlayer = player;
        news.keys = std::move(keys);
        publishNews(quiz, std::move(news));
    }

    // The key the game is given within a few seconds; none when none comes.
    std::optional<console::KeyPress> keyWithin(std::chrono::milliseconds wait) {
        const auto deadline = std::chrono::steady_clock::now() + wait;
        for (;;) {
            if (auto key = server.takeKey()) return key;
            const auto left = deadline - std::chrono::steady_clock::now();
            if (left <= std::chrono::milliseconds(0)) return std::nullopt;
            pollfd wake{server.wakeFd(), POLLIN, 0};
            ::poll(&wake, 1, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(left).count()));
            server.clearWake();
        }
    }
    std::optional<console::KeyPress> keyGiven() { return keyWithin(std::chrono::seconds(5)); }
    // Long enough for a message on the loopback to have been handled.
    std::optional<console::KeyPress> strayKey() { return keyWithin(std::chrono::milliseconds(300)); }

    std::vector<console::KeyPress> letters() {
        return {console::characterKey('a'), console::characterKey('b'), console::characterKey('c'),
                console::characterKey('d')};
    }
};

TEST_F(ClassServerTest, AJoinTakesTheCodeAndACleanedName) {
    Device device(server.port());
    device.send(R"({"t":"join","code":"0000","player":1,"name":"Eve"})");
    ASSERT_TRUE(device.await("That is not the join code."));
    ASSERT_TRUE(device.join(code, 1, "An\\u0007na\\u001b[2J with a very long name"));
    // Control codes go, the name is cut to a typed name's length.
    EXPECT_EQ(server.roster().names[0], "Anna[2J with a");
    EXPECT_EQ(server.roster().devices[0], 1);
    // The join screen is told: a roster key comes while it waits.
    EXPECT_EQ(keyGiven(), RosterKey);

    // A second device joins the same player as a team member, whatever name it types.
    Device team(server.port());
    ASSERT_TRUE(team.join(code, 1, "Zed"));
    EXPECT_EQ(server.roster().names[0], "Anna[2J with a");
    EXPECT_EQ(server.roster().devices[0], 2);
    // A free player needs a name, and the game has only three.
    Device nameless(server.port());
    nameless.send(R"({"t":"join","code":")" + code + R"(","player":2,"name":"\u0001"})");
    EXPECT_TRUE(nameless.await("Type a name first."));
    quiz.game.playerCount = 2;
    publishNews(quiz, newsOfGame(quiz, GameWait::Joining));
    nameless.send(R"({"t":"join","code":")" + code + R"(","player":3,"name":"Cleo"})");
    EXPECT_TRUE(nameless.await("There is no such player"));
}

TEST_F(ClassServerTest, WrongCodesAreLimitedPerAddress) {
    Device device(server.port());
    const std::string wrong = code == "1234" ? "4321" : "1234";
    for (int i = 0; i < CodeAttempts::MaxWrong; ++i) {
        device.send(R"({"t":"join","code":")" + wrong + R"(","player":1,"name":"Eve"})");
        ASSERT_TRUE(device.await("That is not the join code.")) << i;
    }
    // Now even the right code is refused from there, on any connection.
    Device again(server.port());
    again.send(R"({"t":"join","code":")" + code + R"(","player":1,"name":"Eve"})");
    EXPECT_TRUE(again.await("Too many wrong codes"));
    EXPECT_TRUE(server.roster().names[0].empty());
}

TEST_F(ClassServerTest, ADeviceAnswersOnlyForItsOwnPlayerAndOnlyWhenAsked) {
    Device one(server.port());
    Device two(server.port());
    ASSERT_TRUE(one.join(code, 1, "Anna"));
    ASSERT_TRUE(two.join(code, 2, "Ben"));
    while (server.takeKey()) {
    }
    publishNews(quiz, newsOfGame(quiz, GameWait::Nothing));

    waitFor(GameWait::Answer, 1, letters());
    ASSERT_TRUE(two.await(R"("wait":"answer")"));
    two.send(R"({"t":"key","key":"b"})");
    EXPECT_EQ(strayKey(), std::nullopt) << "player 2 answered for player 1";
    ASSERT_TRUE(one.await(R"("wait":"answer")"));
    one.send(R"({"t":"key","key":"c"})");
    one.send(R"({"t":"key","key":"d"})");
    EXPECT_EQ(keyGiven(), console::characterKey('c'));
    // One key per wait: the second tap is not the next screen's key.
    EXPECT_EQ(strayKey(), std::nullopt);

    // Out of turn and not what the wait takes.
    waitFor(GameWait::Continue, 1, {console::characterKey('\r')});
    ASSERT_TRUE(one.await(R"("wait":"continue")"));
    one.send(R"({"t":"key","key":"a"})");
    two.send(R"({"t":"key","key":"enter"})");
    EXPECT_EQ(strayKey(), std::nullopt);
    one.send(R"({"t":"key","key":"enter"})");
    EXPECT_EQ(keyGiven(), console::characterKey('\r'));
}

TEST_F(ClassServerTest, APickedCellIsReachedWithTheBoardsOwnKeys) {
    Device one(server.port());
    ASSERT_TRUE(one.join(code, 1, "Anna"));
    while (server.takeKey()) {
    }
    BoardState board;
    board.cellUsed[9] = true;
    auto publishBoard = [&] {
        GameNews news = newsOfGame(quiz, GameWait::Board);
        news.turnPlayer = 1;
        news.boardCursor = board.boardCursor;
        news.cellUsed = board.cellUsed;
        news.keys = {console::extendedKey(console::ScanCode::Up), console::extendedKey(console::ScanCode::Down),
                     console::extendedKey(console::ScanCode::Left), console::extendedKey(console::ScanCode::Right),
                     console::characterKey('\r')};
        publishNews(quiz, std::move(news));
    };
    publishBoard();
    ASSERT_TRUE(one.await(R"("wait":"board")"));
    one.send(R"({"t":"cell","cell":9})");  // taken: nothing
    EXPECT_EQ(strayKey(), std::nullopt);
    one.send(R"({"t":"cell","cell":20})");
    // As the board would: each key moves the box, and the board waits again.
    std::vector<std::string> codes;
    for (int step = 0; step < 8; ++step) {
        const auto key = keyGiven();
        ASSERT_TRUE(key.has_value());
        codes.push_back(key->code);
        if (key->code == "\r") break;
        const BoardMove move = key->code.back() == 'H'   ? BoardMove::Up
                               : key->code.back() == 'P' ? BoardMove::Down
                               : key->code.back() == 'K' ? BoardMove::Left
                                                         : BoardMove::Right;
        moveBox(board, move);
        publishNews(quiz, newsOfGame(quiz, GameWait::Nothing));
        publishBoard();
    }
    // Cell 1 to cell 20: up round to the bottom row, left round to the last column.
    EXPECT_EQ(codes, (std::vector<std::string>{std::string("\0H", 2), std::string("\0K", 2), "\r"}));
    EXPECT_EQ(board.boardCursor, 20);
}

TEST_F(ClassServerTest, ABadMessageClosesOnlyItsOwnConnection) {
    Device good(server.port());
    ASSERT_TRUE(good.join(code, 1, "Anna"));
    const std::string oversized = R"({"t":"key","key":")" + std::string(1100, 'a') + R"("})";
    const std::vector<std::string> bad = {oversized,
                                          "{not json",
                                          R"({"t":"dance"})",
                                          R"({"t":"key","key":"z"})",
                                          R"({"t":"cell","cell":21})",
                                          R"(["t","key"])",
                                          R"({"t":"key","key":"a","extra":1})",
                                          R"({"t":"key","key":{"a":1}})"};
    for (const std::string& message : bad) {
        Device device(server.port());
        device.send(message);
        EXPECT_TRUE(device.closedByServer()) << message.substr(0, 60);
    }
    waitFor(GameWait::Answer, 1, letters());
    ASSERT_TRUE(good.await(R"("wait":"answer")"));
    good.send(R"({"t":"key","key":"a"})");
    EXPECT_EQ(keyGiven(), console::characterKey('a'));
}

TEST_F(ClassServerTest, ADeviceThatDropsMidQuestionComesBackAsItsPlayer) {
    std::string token;
    {
        Device one(server.port());
        ASSERT_TRUE(one.join(code, 1, "Anna"));
        token = one.token();
        waitFor(GameWait::Answer, 1, letters());
        ASSERT_TRUE(one.await(R"("wait":"answer")"));
    }
    // Gone: the game waits on, for the keyboard or the device's return.
    while (server.takeKey() == RosterKey) {
    }
    EXPECT_EQ(strayKey(), std::nullopt);
    Device back(server.port());
    back.send(R"({"t":"resume","token":")" + token + R"("})");
    ASSERT_TRUE(back.await(R"("player":1)"));
    back.send(R"({"t":"key","key":"b"})");
    EXPECT_EQ(keyGiven(), console::characterKey('b'));
}

TEST_F(ClassServerTest, ThirtyTwoIdleDevicesCostNothingAndAThirtyThirdIsTurnedAway) {
    std::vector<std::unique_ptr<Device>> devices;
    devices.reserve(MaxDevices);
    for (int i = 0; i < MaxDevices; ++i) devices.push_back(std::make_unique<Device>(server.port()));
    for (auto& device : devices) ASSERT_TRUE(device->await(R"("t":"state")"));
    EXPECT_THROW(Device extra(server.port()), boost::system::system_error);

    const double before = console::cpuMilliseconds();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    // Nothing runs while they are idle: a generous bound that only a loop that spins would pass.
    EXPECT_LT(console::cpuMilliseconds() - before, 100.0);
    pollfd wake{server.wakeFd(), POLLIN, 0};
    EXPECT_EQ(::poll(&wake, 1, 0), 0) << "the game was woken by idle devices";
}

}  // namespace
}  // namespace quiz
