// The printer's line logic under any sequence of calls, widths and port failures.
// Input: a program of one-byte operations, some with operands (see `run` below). Printed bytes
// that are CR or LF are printed as '.', so that every line end in the output comes from the line
// logic and the lines can be measured.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "console/errors.hpp"
#include "console/printer.hpp"
#include "fuzz/fuzz_support.hpp"

namespace {

constexpr int FailureNumbers[] = {24, 25, 27, 57, 61, 68};

class TestPort : public console::PrinterPort {
public:
    void write(std::string_view bytes) override {
        ++writes;
        if (failNext != 0) {
            const int number = failNext;
            failNext = 0;
            throw console::RuntimeError(number, "printer fault");
        }
        FUZZ_CHECK(!bytes.empty(), "an empty write");
        out.append(bytes);
    }
    void finish() override { ++finishes; }
    std::string out;
    int writes = 0;
    int finishes = 0;
    int failNext = 0;
};

// The length of the last line the output ends with ("...\r\n"), or of its unfinished tail.
std::size_t lastLineLength(const std::string& out) {
    std::string_view text = out;
    if (text.size() >= 2 && text.substr(text.size() - 2) == "\r\n") text.remove_suffix(2);
    const std::size_t end = text.rfind("\r\n");
    return end == std::string_view::npos ? text.size() : text.size() - end - 2;
}

// A discard forgets the line being built; what of it was flushed stays on the paper, and the line
// logic starts the next at column 1. For the measure that is where a line ends.
void discardLine(console::PrinterLine& line, TestPort& port) {
    line.discard();
    if (!port.out.empty() && port.out.substr(port.out.size() - std::min<std::size_t>(2, port.out.size())) != "\r\n") {
        port.out += "\r\n";
    }
}

class Reader {
public:
    explicit Reader(std::string_view data) : data_(data) {}
    [[nodiscard]] bool done() const { return data_.empty(); }
    unsigned char byte() {
        if (data_.empty()) return 0;
        const auto b = static_cast<unsigned char>(data_.front());
        data_.remove_prefix(1);
        return b;
    }
    std::string_view bytes(std::size_t n) {
        n = std::min(n, data_.size());
        const std::string_view b = data_.substr(0, n);
        data_.remove_prefix(n);
        return b;
    }

private:
    std::string_view data_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Reader in(fuzz::asText(data, size));
    TestPort port;
    console::PrinterLine line(port);
    int widest = line.width();
    // A tab whose line then ends right away shows where the tab went.
    int tabbedTo = -1;
    while (!in.done()) {
        const int writesBefore = port.writes;
        const unsigned char op = in.byte() % 9;
        try {
            switch (op) {
                case 0: {  // print N bytes
                    std::string text(in.bytes(in.byte() % 48));
                    std::replace(text.begin(), text.end(), '\r', '.');
                    std::replace(text.begin(), text.end(), '\n', '.');
                    line.print(text);
                    FUZZ_CHECK(port.writes == writesBefore, "print sent before the line ended");
                    tabbedTo = -1;
                    break;
                }
                case 1: {  // printNumber of a 64-bit value
                    long long value = 0;
                    const std::string_view raw = in.bytes(sizeof value);
                    std::memcpy(&value, raw.data(), raw.size());
                    line.printNumber(value);
                    FUZZ_CHECK(port.writes == writesBefore, "a number sent before the line ended");
                    tabbedTo = -1;
                    break;
                }
                case 2: {  // tab to column B
                    const int column = in.byte();
                    line.tab(column);
                    // Past the width the tab ends on the next line; the check below is for a tab
                    // within one line.
                    tabbedTo = column <= line.width() ? column : -1;
                    break;
                }
                case 3:
                    line.newLine();
                    if (tabbedTo >= 0) {
                        FUZZ_CHECK(lastLineLength(port.out) == static_cast<std::size_t>(std::max(tabbedTo - 1, 0)),
                                   "a tab to " + std::to_string(tabbedTo) + " ended a line of " +
                                       std::to_string(lastLineLength(port.out)));
                    }
                    tabbedTo = -1;
                    break;
                case 4:  // width B
                    line.setWidth(in.byte());
                    widest = std::max(widest, line.width());
                    FUZZ_CHECK(port.writes == writesBefore, "a width sent something");
                    tabbedTo = -1;
                    break;
                case 5:
                    line.flush();
                    tabbedTo = -1;
                    break;
                case 6:
                    discardLine(line, port);
                    FUZZ_CHECK(port.writes == writesBefore, "a discard sent something");
                    tabbedTo = -1;
                    break;
                case 7: {
                    const int finishesBefore = port.finishes;
                    line.finish();
                    FUZZ_CHECK(port.finishes == finishesBefore + 1, "finish did not reach the port");
                    tabbedTo = -1;
                    break;
                }
                default:  // the next write fails with a printer error
                    port.failNext = FailureNumbers[in.byte() % std::size(FailureNumbers)];
                    break;
            }
        } catch (const console::RuntimeError& error) {
            const int number = error.number();
            FUZZ_CHECK(
                std::find(std::begin(FailureNumbers), std::end(FailureNumbers), number) != std::end(FailureNumbers),
                error.what());
            // What the step had built is gone with it; the program builds the line again.
            discardLine(line, port);
            tabbedTo = -1;
        }
    }
    // No line is longer than the widest width in force (a width of 0 still takes a character
    // per line), and every line end came from the line logic.
    const std::size_t limit = static_cast<std::size_t>(std::max(widest, 1));
    std::size_t start = 0;
    while (start < port.out.size()) {
        std::size_t end = port.out.find("\r\n", start);
        if (end == std::string::npos) end = port.out.size();
        FUZZ_CHECK(end - start <= limit,
                   "a line of " + std::to_string(end - start) + " at width " + std::to_string(widest));
        FUZZ_CHECK(port.out.substr(start, end - start).find_first_of("\r\n") == std::string::npos, "a stray line end");
        start = end + 2;
    }
    return 0;
}
