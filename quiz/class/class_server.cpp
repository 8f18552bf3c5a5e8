/*
 * Serves the quiz page and the players' WebSockets on a thread of its own, and passes the keys
 * they may press to the game's thread. The game publishes each wait with a new serial; onNews
 * takes it over on the server's thread and sends every device the latest state. A device's message
 * is checked against that news, and forward queues the resulting key under the lock and signals
 * the eventfd, from where takeKey fetches it. A page connection either serves files or hands its
 * socket to a DeviceSession. Handlers run one at a time on the single server thread, so its own
 * tables need no lock.
 */
#include "quiz/class/class_server.hpp"

#include <sys/eventfd.h>
#include <unistd.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>

#include "quiz/class/class_rules.hpp"
#include "quiz/class/device_messages.hpp"
#include "quiz/class/join_screen.hpp"
#include "quiz/class/page_files.hpp"

namespace quiz {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// Connections of any kind, devices and page loads together.
constexpr int MaxConnections = MaxDevices + 16;
// Every join hands out a token; a bounded number of them lives for the run.
constexpr std::size_t MaxTokens = 4 * MaxDevices;
// Replies waiting to be sent beside the latest state; a device that lets more pile up is stalled.
constexpr std::size_t MaxQueuedReplies = 4;
// Limits a page request together with its response, and also the WebSocket handshake.
constexpr auto RequestTimeout = std::chrono::seconds(10);
// How long a connected device may stay without a player before it is closed.
constexpr auto JoinTimeout = std::chrono::seconds(90);
// A device's connection is pinged when it has been quiet for half of this, and closed when it
// stays silent for the whole.
constexpr auto IdleTimeout = std::chrono::seconds(40);
constexpr std::size_t MaxRequestHeaderBytes = 4096;
// The table size above which rosterChanged sweeps out the addresses with nothing left to remember.
constexpr std::size_t MaxAddressesRemembered = 256;

// The steady clock, so that setting the system's time neither lengthens nor shortens a block.
std::int64_t steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Gives two digits for each byte, so 16 bytes make a text of 32 characters.
std::string randomHex(std::size_t bytes) {
    std::random_device device;
    static constexpr char Hex[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < bytes; ++i) {
        const auto byte = static_cast<unsigned>(device()) & 0xFFu;
        text += Hex[byte >> 4];
        text += Hex[byte & 15];
    }
    return text;
}

}  // namespace

// Declared ahead because Impl keeps weak pointers to sessions, while the sessions need the
// complete Impl.
class DeviceSession;

// The state of the server, grouped by the thread that may touch it. A new member belongs in one of
// these groups: what both threads use goes under the lock, and anything else crosses over by
// asio::post.
struct ClassServer::Impl {
    explicit Impl(const ListenPlace& place);

    // The game's thread.
    unsigned currentSerial = 0;
    // The wait whose key takeKey last handed out. publish counts from 1, so 0 matches no published
    // wait.
    unsigned usedSerial = 0;
    GameWait currentWait = GameWait::Nothing;

    // Shared with the server's thread, under `lock`: the keys and the roster.
    struct QueuedKey {
        console::KeyPress key;
        unsigned serial = 0;
        // Marks a key that only reports a changed roster; it is checked against the kind of wait
        // and not against the serial.
        bool roster = false;
    };
    mutable std::mutex lock;
    std::deque<QueuedKey> keys;
    Roster rosterShown;
    // Empty until openJoining sets it, and joins are refused as long as it is.
    std::string code;
    int wakeFd = -1;

    // The server's thread only.
    GameNews news;
    unsigned newsSerial = 0;
    // Equal to newsSerial once a key has gone out for the present wait, and from the start, so
    // nothing is forwarded before the first news.
    unsigned forwardedSerial = 0;
    std::array<std::string, 3> names{};
    // Token to player number. Entries outlive their connection, which lets a device that comes
    // back resume as the same player.
    std::map<std::string, int> tokens;
    // Keyed by the remote address without its port, so all connections from one address share a
    // count.
    std::map<std::string, CodeAttempts> attempts;
    // Weak, so that the table does not keep a session alive; its pending handlers do that.
    std::map<unsigned, std::weak_ptr<DeviceSession>> devices;
    unsigned lastDeviceId = 0;
    int connections = 0;
    // The cell a device picked and the player who picked it. The box moves one key per wait, so
    // the goal must be kept from one news to the next; target 0 means there is none.
    struct Route {
        int player = 0;
        int target = 0;
    } route;

    // Declared after the tables and so destroyed before them: handlers dropped with it can release
    // the last pointer to a session, whose destructor still counts down connections.
    asio::io_context io;
    tcp::acceptor acceptor{io};
    std::string address;
    std::thread thread;

    void accept();
    void forward(const console::KeyPress& key, bool roster = false);
    void onNews(GameNews fresh, unsigned serial);
    void rosterChanged();
    void broadcast();
    RosterNews rosterNews() const;
    int devicesOf(int player) const;
};

// One device's WebSocket: what it sends is parsed and checked here; what it is sent is the
// latest state (never a backlog of old ones) and a few replies, so a stalled device costs one
// message of memory and holds up nobody.
class DeviceSession : public std::enable_shared_from_this<DeviceSession> {
public:
    DeviceSession(ClassServer::Impl& server, tcp::socket socket, std::string remote)
        : server_(server), ws_(std::move(socket)), remote_(std::move(remote)), joinTimer_(server.io) {}
    DeviceSession(const DeviceSession&) = delete;
    DeviceSession& operator=(const DeviceSession&) = delete;
    ~DeviceSession() { --server_.connections; }

    void start(const http::request<http::string_body>& request) {
        // The destructor counts down again, so start must be called exactly once on a session.
        ++server_.connections;
        // The last value turns on the keep-alive pings, without which a quiet but healthy device
        // would be closed as idle.
        ws_.set_option(websocket::stream_base::timeout{RequestTimeout, IdleTimeout, true});
        ws_.read_message_max(MaxDeviceMessageBytes);
        ws_.text(true);
        // Each pending handler holds a shared pointer to the session; when the last one is gone,
        // so is the session.
        ws_.async_accept(request, [self = shared_from_this()](beast::error_code error) { self->accepted(error); });
    }

    int player() const { return player_; }

    // Only notes that a state is due. The text is made when its turn to be sent comes, so five
    // changes during one slow write cost one message with the newest state.
    void sendState() {
        stateDue_ = true;
        writeNext();
    }

    void reply(std::string text) {
        if (replies_.size() >= MaxQueuedReplies) return close(websocket::close_code::try_again_later);
        replies_.push_back(std::move(text));
        writeNext();
    }

private:
    void accepted(beast::error_code error) {
        // Returning drops the last pointer, and the destructor gives the connection back.
        if (error) return;
        // The session enters the table only after the handshake, so a broadcast cannot write to a
        // socket that is not yet open for messages.
        id_ = ++server_.lastDeviceId;
        server_.devices[id_] = weak_from_this();
        joinTimer_.expires_after(JoinTimeout);
        // A weak pointer, or the timer would keep a closed session alive for its whole length.
        // player_ is tested as well, because a timer that has already expired can no longer be
        // cancelled.
        joinTimer_.async_wait([weak = weak_from_this()](beast::error_code timerError) {
            auto self = weak.lock();
            if (!timerError && self && self->player_ == 0) self->close(websocket::close_code::policy_error);
        });
        // A device gets a state before it joins, with player 0.
        sendState();
        read();
    }

    void read() {
        ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code error, std::size_t) {
            if (error) return self->ended();
            self->received();
        });
    }

    void received() {
        const std::string text = beast::buffers_to_string(buffer_.data());
        // The next read appends to the buffer, so the message just copied has to be taken out
        // first.
        buffer_.consume(buffer_.size());
        const auto message = ws_.got_text() ? parseDeviceMessage(text) : std::nullopt;
        if (!message) return close(websocket::close_code::policy_error);
        // The message's type picks the handle overload. False means a message no proper page sends
        // and closes the connection; a refusal returns true and leaves it open for another try.
        if (!std::visit([this](const auto& m) { return handle(m); }, *message))
            return close(websocket::close_code::policy_error);
        read();
    }

    bool handle(const JoinMessage& join) {
        // The reference must not be used after joined: that call reaches rosterChanged, whose
        // sweep may erase this very entry.
        CodeAttempts& tries = server_.attempts[remote_];
        const std::int64_t now = steadyMs();
        if (!tries.allowed(now)) return refuse("Too many wrong codes: wait a while and try again.");
        std::string code;
        {
            // The game's thread writes the code, so it is copied out and the lock released before
            // anything else happens.
            std::lock_guard guard(server_.lock);
            code = server_.code;
        }
        if (code.empty()) return refuse("The quiz is not taking players yet.");
        if (join.code != code) {
            tries.wrong(now);
            return refuse("That is not the join code.");
        }
        const GameNews& news = server_.news;
        if (join.player > news.playerCount) return refuse("There is no such player in this game.");
        const auto slot = static_cast<std::size_t>(join.player - 1);
        // A slot is free only while the game is joining and nobody has named it. Otherwise the
        // device joins as the player already there and the name it sent is ignored, so several
        // devices can share one player.
        const bool free = news.wait == GameWait::Joining && server_.names[slot].empty();
        if (free) {
            const std::string name = deviceName(join.name);
            if (name.empty()) return refuse("Type a name first.");
            server_.names[slot] = name;
        }
        if (server_.tokens.size() >= MaxTokens) return refuse("Too many devices have joined.");
        const std::string token = randomHex(16);
        server_.tokens[token] = join.player;
        joined(join.player, token);
        return true;
    }

    // Gives a returning device its player back without code or name, under the token it already
    // has. An unknown token counts as a wrong try, in the same count as wrong codes.
    bool handle(const ResumeMessage& resume) {
        CodeAttempts& tries = server_.attempts[remote_];
        const std::int64_t now = steadyMs();
        if (!tries.allowed(now)) return refuse("Too many wrong codes: wait a while and try again.");
        const auto found = server_.tokens.find(resume.token);
        if (found == server_.tokens.end()) {
            tries.wrong(now);
            return refuse("Join again with the code.");
        }
        joined(found->second, resume.token);
        return true;
    }

    bool handle(const KeyMessage& message) {
        const auto key = deviceKey(message.key);
        if (!key) return false;
        // A key that is known but not wanted now is ignored without closing: the device may have
        // sent it just before the news of the next wait reached it.
        if (mayPress(server_.news, player_, *key)) server_.forward(*key);
        return true;
    }

    bool handle(const CellMessage& message) {
        const GameNews& news = server_.news;
        // A late pick, or one from a player whose turn it is not, is dropped quietly for the same
        // reason as a late key.
        if (news.wait != GameWait::Board || player_ != news.turnPlayer || player_ < 1) return true;
        if (news.cellUsed[static_cast<std::size_t>(message.cell)]) return true;
        // Only the first step goes out here; onNews sends one more for each later board wait. From
        // cell 1 to cell 7 on a board five wide that is Down, Right and then Enter.
        server_.route = {player_, message.cell};
        const console::KeyPress step = stepTowards(news.boardCursor, message.cell);
        // Enter ends the way, so no route may be left to press on at the next board.
        if (step.code == "\r") server_.route = {};
        server_.forward(step);
        return true;
    }

    // The reason travels inside the state message and is repeated with each state until a join
    // succeeds.
    bool refuse(std::string why) {
        refusal_ = std::move(why);
        sendState();
        return true;
    }

    void joined(int player, const std::string& token) {
        // Set before rosterChanged, which counts devices by their player.
        player_ = player;
        refusal_.clear();
        joinTimer_.cancel();
        // The roster first: whoever learns of the join has it already.
        server_.rosterChanged();
        reply(joinedMessage(player, token));
    }

    void writeNext() {
        // A WebSocket stream allows one write at a time, so whatever comes up meanwhile waits
        // until the write's handler calls this again. Replies go ahead of the state.
        if (writing_ || closing_) return;
        std::string next;
        if (!replies_.empty()) {
            next = std::move(replies_.front());
            replies_.pop_front();
        } else if (stateDue_) {
            stateDue_ = false;
            next = stateMessage(server_.news, server_.rosterNews(), player_, refusal_);
        } else {
            return;
        }
        writing_ = true;
        // async_write does not copy the text, so it lives in a member until the handler runs.
        outgoing_ = std::move(next);
        ws_.async_write(asio::buffer(outgoing_), [self = shared_from_this()](beast::error_code error, std::size_t) {
            self->writing_ = false;
            if (error) return self->ended();
            self->writeNext();
        });
    }

    void close(websocket::close_code why) {
        if (closing_) return;
        // Set first, so that writeNext starts nothing more behind the close frame.
        closing_ = true;
        joinTimer_.cancel();
        ws_.async_close(why, [self = shared_from_this()](beast::error_code) { self->ended(); });
    }

    void ended() {
        // A failing read, a failing write and a finished close can each lead here for the same
        // session; only the first counts.
        if (ended_) return;
        ended_ = true;
        joinTimer_.cancel();
        // Out of the table before the roster is counted, or the lost device would still be in it.
        // Its player's name and token stay for a return.
        server_.devices.erase(id_);
        // A device gone mid-question leaves the game waiting: for the keyboard, or its return.
        if (player_ != 0) server_.rosterChanged();
    }

    ClassServer::Impl& server_;
    websocket::stream<beast::tcp_stream> ws_;
    std::string remote_;
    asio::steady_timer joinTimer_;
    beast::flat_buffer buffer_;
    std::deque<std::string> replies_;
    std::string outgoing_;
    std::string refusal_;
    unsigned id_ = 0;
    int player_ = 0;
    bool stateDue_ = false;
    bool writing_ = false;
    bool closing_ = false;
    bool ended_ = false;
};

namespace {

// Lets the page load scripts, styles, images and connections from its own origin only, and forbids
// showing it inside another page.
const std::string_view ContentPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; img-src 'self'; "
    "base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

// A page load: at most a few small GET requests on one connection, then maybe the upgrade to a
// device's WebSocket.
class PageSession : public std::enable_shared_from_this<PageSession> {
public:
    PageSession(ClassServer::Impl& server, tcp::socket socket) : server_(server), stream_(std::move(socket)) {
        ++server_.connections;
    }
    PageSession(const PageSession&) = delete;
    PageSession& operator=(const PageSession&) = delete;
    ~PageSession() { --server_.connections; }

    void start() { read(); }

private:
    void read() {
        // A parser reads a single message, so each request on a kept connection gets a fresh one
        // with its limits set again.
        parser_.emplace();
        parser_->header_limit(MaxRequestHeaderBytes);
        parser_->body_limit(MaxDeviceMessageBytes);
        stream_.expires_after(RequestTimeout);
        http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code error, std::size_t) {
            if (error) return self->shutDown();
            self->handle();
        });
    }

    void handle() {
        http::request<http::string_body> request = parser_->release();
        if (websocket::is_upgrade(request)) return upgrade(request);
        const std::string_view target(request.target().data(), request.target().size());
        const PageFile* file = nullptr;
        for (const PageFile& candidate : PageFiles) {
            // The whole target must match, so a path with a query string added is a different one.
            if (target == candidate.path) file = &candidate;
        }
        // Shared with the write's handler, because the response must exist until it has been sent
        // completely.
        auto response = std::make_shared<http::response<http::string_body>>();
        response->version(request.version());
        response->keep_alive(request.keep_alive());
        response->set(http::field::cache_control, "no-store");
        response->set("Content-Security-Policy", std::string(ContentPolicy));
        response->set("X-Content-Type-Options", "nosniff");
        response->set("Referrer-Policy", "no-referrer");
        if (request.method() != http::verb::get || file == nullptr) {
            response->result(request.method() != http::verb::get ? http::status::method_not_allowed
                                                                 : http::status::not_found);
            response->set(http::field::content_type, "text/plain; charset=utf-8");
            response->body() = "Not here.\n";
        } else {
            response->result(http::status::ok);
            response->set(http::field::content_type, std::string(file->type));
            response->body() = std::string(file->text);
        }
        // Sets the length header from the body, so it has to follow the last change to the body.
        response->prepare_payload();
        http::async_write(stream_, *response,
                          [self = shared_from_this(), response](beast::error_code error, std::size_t) {
                              if (error || !response->keep_alive()) return self->shutDown();
                              self->read();
                          });
    }

    // Only this page's own script may open a device's connection: a page elsewhere that the
    // phone has open sends its own origin and is turned away.
    void upgrade(const http::request<http::string_body>& request) {
        const std::string host(request[http::field::host]);
        const std::string origin(request[http::field::origin]);
        const bool sameOrigin = origin.empty() || origin == "http://" + host;
        int open = 0;
        // Counts only sessions that still exist; an entry may have expired.
        for (const auto& [id, device] : server_.devices) open += device.expired() ? 0 : 1;
        if (request.target() != "/ws" || !sameOrigin || open >= MaxDevices) {
            auto response = std::make_shared<http::response<http::string_body>>(
                open >= MaxDevices ? http::status::service_unavailable : http::status::forbidden, request.version());
            response->keep_alive(false);
            response->set(http::field::content_type, "text/plain; charset=utf-8");
            response->body() = open >= MaxDevices ? "Too many devices.\n" : "Not here.\n";
            response->prepare_payload();
            http::async_write(
                stream_, *response,
                [self = shared_from_this(), response](beast::error_code, std::size_t) { self->shutDown(); });
            return;
        }
        beast::error_code ignored;
        // Read before release_socket moves the socket away. Wrong codes are counted under this
        // text.
        const auto remote = stream_.socket().remote_endpoint(ignored).address().to_string();
        // Ends the page's deadline; from here on the WebSocket's own timeouts apply, which start
        // sets.
        stream_.expires_never();
        std::make_shared<DeviceSession>(server_, stream_.release_socket(), remote)->start(request);
    }

    void shutDown() {
        beast::error_code ignored;
        // Ends only the sending side, so the peer sees the end of the stream; the socket itself
        // closes when the last handler lets go of the session.
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    }

    ClassServer::Impl& server_;
    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
};

}  // namespace

ClassServer::Impl::Impl(const ListenPlace& place) {
    // Non-blocking, so that clearWake returns at once when nothing has been signalled.
    wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0) throw std::runtime_error("cannot make an eventfd");
    beast::error_code error;
    const auto host =
        place.address.empty() ? asio::ip::address_v4::any() : asio::ip::make_address_v4(place.address, error);
    if (error) throw std::runtime_error("--class: " + place.address + " is not an IPv4 address");
    const tcp::endpoint endpoint(host, place.port);
    acceptor.open(endpoint.protocol(), error);
    // Lets the quiz start again on the same port while connections of an earlier run are still
    // winding down. Each later step runs only if those before it succeeded.
    if (!error) acceptor.set_option(asio::socket_base::reuse_address(true), error);
    if (!error) acceptor.bind(endpoint, error);
    if (!error) acceptor.listen(asio::socket_base::max_listen_connections, error);
    if (error) {
        ::close(wakeFd);
        throw std::runtime_error("--class: cannot listen on port " + std::to_string(place.port) + ": " +
                                 error.message());
    }
    // Asks the acceptor for the port, because with port 0 the system has chosen it only now.
    address = joinAddress(place, acceptor.local_endpoint().port());
}

void ClassServer::Impl::accept() {
    acceptor.async_accept([this](beast::error_code error, tcp::socket socket) {
        // A closed acceptor ends the chain; any other error falls through to the next accept.
        if (!acceptor.is_open()) return;
        if (!error) {
            if (connections >= MaxConnections) {
                beast::error_code ignored;
                socket.close(ignored);
            } else {
                // Nothing here keeps the session: the handler of its first read does.
                std::make_shared<PageSession>(*this, std::move(socket))->start();
            }
        }
        accept();
    });
}

// Queues a key for the game and wakes it. Roster keys skip the limit of one key per wait, since
// they answer no wait and must not use up a player's press.
void ClassServer::Impl::forward(const console::KeyPress& key, bool roster) {
    if (!roster) {
        // One key per wait: the game has not published what that key led to yet.
        if (forwardedSerial == newsSerial) return;
        forwardedSerial = newsSerial;
    }
    {
        std::lock_guard guard(lock);
        // Tagged with the wait the device saw, so takeKey can tell whether the game has moved on
        // since.
        keys.push_back(QueuedKey{key, newsSerial, roster});
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakeFd, &one, sizeof one);
}

void ClassServer::Impl::onNews(GameNews fresh, unsigned serial) {
    news = std::move(fresh);
    // Set before the route is followed, or forward would take the next step for a second key of
    // the old wait.
    newsSerial = serial;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The game's name for a player wins over the device's; an empty one leaves the name a
        // device gave while joining.
        if (!news.players[i].name.empty()) names[i] = news.players[i].name;
    }
    if (news.wait == GameWait::Board) {
        // The way goes on only while the same player has the turn and the cell is still unused.
        const bool onTheWay = route.target != 0 && route.player == news.turnPlayer &&
                              !news.cellUsed[static_cast<std::size_t>(route.target)];
        if (onTheWay) {
            const console::KeyPress step = stepTowards(news.boardCursor, route.target);
            if (step.code == "\r") route = {};
            forward(step);
        } else {
            route = {};
        }
    } else if (news.wait != GameWait::Nothing && news.wait != GameWait::QuitBox) {
        route = {};
    }
    // Called even if no name or device changed, because its broadcast is what carries the fresh
    // news to the devices.
    rosterChanged();
}

int ClassServer::Impl::devicesOf(int player) const {
    int count = 0;
    for (const auto& [id, weak] : devices) {
        if (auto device = weak.lock(); device && device->player() == player) ++count;
    }
    return count;
}

RosterNews ClassServer::Impl::rosterNews() const {
    RosterNews roster;
    roster.names = names;
    for (int p = 1; p <= 3; ++p) roster.devices[static_cast<std::size_t>(p - 1)] = devicesOf(p);
    roster.open = news.wait == GameWait::Joining;
    return roster;
}

void ClassServer::Impl::rosterChanged() {
    const RosterNews roster = rosterNews();
    bool changed = false;
    {
        std::lock_guard guard(lock);
        changed = rosterShown.names != roster.names || rosterShown.devices != roster.devices;
        rosterShown.names = roster.names;
        rosterShown.devices = roster.devices;
    }
    // Outside the block above on purpose: forward takes the same lock, and a std::mutex locked
    // twice by one thread would hang. The game is told only while it shows who has joined.
    if (changed && news.wait == GameWait::Joining) forward(RosterKey, true);
    broadcast();
    // Addresses that have nothing left to remember go, so their table stays small.
    const std::int64_t now = steadyMs();
    if (attempts.size() > MaxAddressesRemembered)
        std::erase_if(attempts, [now](const auto& entry) { return entry.second.forgotten(now); });
}

void ClassServer::Impl::broadcast() {
    // sendState only starts writes, whose handlers run later, so no session can erase itself from
    // the table during this loop.
    for (const auto& [id, weak] : devices) {
        if (auto device = weak.lock()) device->sendState();
    }
}

ClassServer::ClassServer(const ListenPlace& place) : impl_(std::make_unique<Impl>(place)) {
    // The first accept is queued before the thread starts; with no work waiting, run would return
    // at once.
    impl_->accept();
    impl_->thread = std::thread([&io = impl_->io] {
        // After an exception from a handler run may simply be called again; a normal return means
        // the server was stopped.
        for (;;) {
            try {
                io.run();
                return;
            } catch (const std::exception&) {
                // A handler's failure costs its own connection only; serving goes on.
            }
        }
    });
}

ClassServer::~ClassServer() {
    // Posted, because the acceptor is used by the server's thread.
    asio::post(impl_->io, [impl = impl_.get()] {
        beast::error_code ignored;
        impl->acceptor.close(ignored);
    });
    impl_->io.stop();
    // The thread writes to wakeFd and uses Impl until it ends, so both may go only after the join.
    impl_->thread.join();
    ::close(impl_->wakeFd);
}

unsigned short ClassServer::port() const { return impl_->acceptor.local_endpoint().port(); }

const std::string& ClassServer::address() const { return impl_->address; }

// The descriptor stays the server's own and is closed by its destructor.
int ClassServer::wakeFd() const { return impl_->wakeFd; }

void ClassServer::clearWake() {
    // One read sets the eventfd's count back to zero however many keys were signalled, so after a
    // wake the queue has to be emptied and not just one key taken.
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t n = ::read(impl_->wakeFd, &count, sizeof count);
}

// True for outdated keys as well, so takeKey may still return none afterwards.
bool ClassServer::hasKey() {
    std::lock_guard guard(impl_->lock);
    return !impl_->keys.empty();
}

std::optional<console::KeyPress> ClassServer::takeKey() {
    Impl& s = *impl_;
    std::lock_guard guard(s.lock);
    while (!s.keys.empty()) {
        Impl::QueuedKey queued = std::move(s.keys.front());
        s.keys.pop_front();
        if (queued.roster) {
            // A roster key that comes after joining has ended tells the game nothing and is
            // dropped.
            if (s.currentWait == GameWait::Joining) return queued.key;
            continue;
        }
        // A key sent for a wait the game has left, or a second one for the same wait, is dropped.
        if (queued.serial != s.currentSerial || queued.serial == s.usedSerial) continue;
        // Marks the wait as answered. With wait 5 current and keys tagged 4 and 5 queued, the
        // first is dropped and the second returned.
        s.usedSerial = queued.serial;
        return queued.key;
    }
    return std::nullopt;
}

void ClassServer::publish(const GameNews& news) {
    Impl& s = *impl_;
    // Counted up at once on the game's thread, so keys for the old wait are void even before the
    // server's thread has seen the news.
    const unsigned serial = ++s.currentSerial;
    s.currentWait = news.wait;
    // The news is copied into the handler, as the caller may change or drop its own before the
    // server's thread gets to it.
    asio::post(s.io, [impl = impl_.get(), fresh = news, serial]() mutable { impl->onNews(std::move(fresh), serial); });
}

std::string ClassServer::openJoining(Quiz& quiz) {
    std::random_device device;
    // The remainder is 0 to 8999, so the code has four digits, from 1000 to 9999.
    std::string code = std::to_string(1000 + device() % 9000);
    {
        // The code is stored before the news goes out, so a device told that joining is open finds
        // a code to match.
        std::lock_guard guard(impl_->lock);
        impl_->code = code;
    }
    publishNews(quiz, newsOfGame(quiz, GameWait::Joining));
    return code;
}

std::array<std::string, 3> ClassServer::joinScreen(Quiz& quiz) {
    const std::string code = openJoining(quiz);
    std::array<std::string, 3> names = showJoinScreen(quiz, address(), code, [this] { return roster(); });
    // Ends the joining wait, so no new names are taken. The code stays valid, and a device can
    // still join a player who has a name.
    publishNews(quiz, newsOfGame(quiz, GameWait::Nothing));
    return names;
}

ClassServer::Roster ClassServer::roster() const {
    // Returns a copy made under the lock, which the caller can read while the server's thread goes
    // on changing the original.
    std::lock_guard guard(impl_->lock);
    return impl_->rosterShown;
}

}  // namespace quiz
