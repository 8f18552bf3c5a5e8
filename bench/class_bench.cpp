// The class on the loopback: how long a device's tap takes to change the host's screen, and what
// 32 connected, idle devices cost the host (CPU, wake-ups, memory).
//   class_bench [taps]
// The host is the console on the headless devices, waiting for a key as the question screen does;
// a tap is timed from the device's send to the console's presenting the screen it changed.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "console/headless/headless.hpp"
#include "quiz/class/class_server.hpp"
#include "quiz/core/game_state.hpp"
#include "testing/cpu_time.hpp"
#include "testing/scratch_dir.hpp"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// Blocking client playing one device: the constructor returns only after the WebSocket handshake,
// and a failed connect, read or write throws instead of returning a code.
class Device {
public:
    explicit Device(unsigned short port) {
        ws_.next_layer().connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
        ws_.handshake("127.0.0.1:" + std::to_string(port), "/ws");
        ws_.text(true);
    }
    void send(const std::string& text) { ws_.write(asio::buffer(text)); }
    // Reads and drops whole messages until one contains the part. The match is on raw text, so the
    // part must have the server's exact spacing and quoting. Each read gets a new buffer because
    // reads append to what a buffer already holds.
    void awaitPart(const std::string& part) {
        for (;;) {
            beast::flat_buffer buffer;
            ws_.read(buffer);
            if (beast::buffers_to_string(buffer.data()).find(part) != std::string::npos) return;
        }
    }

private:
    // Declared before the stream that uses it: members are built in this order and destroyed in
    // reverse.
    asio::io_context io_;
    websocket::stream<tcp::socket> ws_{io_};
};

// A running total for the whole process, all threads together, so callers subtract two readings.
long contextSwitches() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw + usage.ru_nivcsw;
}

// The second number in statm is the resident size in pages; with 4096-byte pages, 300 pages give
// 1200 KiB.
long residentKiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Sorts its own copy, so the caller's order stays. There must be at least one value, since size()
// - 1 wraps on an empty vector.
double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    // Nearest rank: for 500 values, 0.95 * 499 = 474.05 picks index 474.
    const auto at = static_cast<std::size_t>(std::lround(p * static_cast<double>(values.size() - 1)));
    return values[at];
}

int runBenchmark(int argc, char** argv) {
    // Text that is no number becomes 0 and is raised to 10 taps.
    const int taps = argc > 1 ? std::max(10, std::atoi(argv[1])) : 500;
    console::ScratchDir dir;
    console::HeadlessMachine host(dir.path());
    // Port 0 has the system pick a free port, which the devices get from server.port().
    quiz::ClassServer server(quiz::ListenPlace{"127.0.0.1", 0});
    host.backend.attachKeySource(&server);
    quiz::Quiz quiz{host.console, quiz::GameState{}, &server, quiz::GameNews{}};
    quiz.game.playerCount = 1;
    const std::string code = server.openJoining(quiz);

    std::mutex lock;
    std::condition_variable shown;
    int presented = 0;
    Clock::time_point shownAt;
    // The time is taken here, not when the waiting thread wakes, so that wake-up stays out of the
    // latency.
    host.backend.onPresent = [&](const console::ScreenModel&) {
        std::lock_guard guard(lock);
        ++presented;
        shownAt = Clock::now();
        shown.notify_all();
    };

    Device device(server.port());
    device.send(R"({"t":"join","code":")" + code + R"(","player":1,"name":"Bench"})");
    device.awaitPart(R"("t":"joined")");

    // The game's thread: the question's wait, over and over.
    std::thread game([&] {
        // A key queued before the first question would answer it without a tap and put the two
        // loops out of step.
        while (server.takeKey()) {
        }
        for (int i = 0; i < taps; ++i) {
            quiz::GameNews news = quiz::newsOfGame(quiz, quiz::GameWait::Answer);
            news.turnPlayer = 1;
            news.keys = {console::characterKey('a'), console::characterKey('b')};
            quiz::publishNews(quiz, std::move(news));
            const std::string key = host.console.waitKey();
            // Every tap sends the same key, so the round's number is what makes each screen
            // differ.
            host.console.printAt(1, 1, key + std::to_string(i));
            host.console.present();
        }
    });
    std::vector<double> latencies;
    for (int i = 0; i < taps; ++i) {
        device.awaitPart(R"("wait":"answer")");
        int before = 0;
        {
            // Counted before the send: read afterwards, the count could already include this tap's
            // screen, and the wait would not end.
            std::lock_guard guard(lock);
            before = presented;
        }
        const Clock::time_point sent = Clock::now();
        device.send(R"({"t":"key","key":"a"})");
        std::unique_lock guard(lock);
        // The predicate also catches a present that came before the wait began; the time test
        // rejects one between the count and the send.
        shown.wait(guard, [&] { return presented > before && shownAt >= sent; });
        latencies.push_back(std::chrono::duration<double, std::milli>(shownAt - sent).count());
    }
    game.join();
    const double p50 = percentile(latencies, 0.5);
    const double p95 = percentile(latencies, 0.95);
    std::printf("tap to the host's changed screen, %d taps: median %.3f ms, 95th percentile %.3f ms (target < 5 ms)\n",
                taps, p50, p95);

    // The tapping device is already connected, so it falls outside the difference.
    const long before = residentKiB();
    std::vector<std::unique_ptr<Device>> idle;
    // Starts at 1 because the tapping device holds one of the places.
    for (int i = 1; i < quiz::MaxDevices; ++i) idle.push_back(std::make_unique<Device>(server.port()));
    for (auto& d : idle) d->awaitPart(R"("t":"state")");
    const long after = residentKiB();
    std::printf("memory per connected device: %.1f KiB (server and test client in one process)\n",
                static_cast<double>(after - before) / static_cast<double>(idle.size()));

    const int seconds = 5;
    const double cpuBefore = console::cpuMilliseconds();
    const long switchesBefore = contextSwitches();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double cpu = console::cpuMilliseconds() - cpuBefore;
    const long switches = contextSwitches() - switchesBefore;
    // A percent of 5 s is 50 ms, hence seconds * 10. The switches include this test's own threads.
    std::printf(
        "%d idle devices over %d s: host CPU %.2f ms (%.3f%%), %.1f wake-ups a second "
        "(target: none beyond keep-alive pings, one per device each 20 s)\n",
        quiz::MaxDevices, seconds, cpu, cpu / (seconds * 10.0), static_cast<double>(switches) / seconds);
    // With 32 devices the limit is 32 / 20 + 1 = 2.6 switches a second, 13 over the 5 s. CPU and
    // memory are only printed and do not affect the exit code.
    const bool met = p95 < 5.0 && static_cast<double>(switches) / seconds <= quiz::MaxDevices / 20.0 + 1.0;
    return met ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return runBenchmark(argc, argv);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "class_bench: %s\n", failure.what());
        return 1;
    }
}
