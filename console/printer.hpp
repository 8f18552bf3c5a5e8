#pragma once
// The line printer: what a port that takes raw bytes offers, and the line formatting in front of
// it. The ports themselves are devices (console/devices/).
#include <algorithm>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "console/errors.hpp"

namespace console {

class DeviceWait;

// A printer error that can say in words what went wrong, for the user once the screen is given
// back ("the command exited with status 1").
class PrinterError : public RuntimeError {
public:
    PrinterError(int number, std::string cause) : RuntimeError(number, cause), cause_(std::move(cause)) {}
    [[nodiscard]] const std::string& cause() const { return cause_; }

private:
    std::string cause_;
};

class PrinterPort {
public:
    PrinterPort() = default;
    PrinterPort(const PrinterPort&) = delete;
    PrinterPort& operator=(const PrinterPort&) = delete;
    virtual ~PrinterPort() = default;
    // Sends the bytes, all or nothing as far as the caller is concerned; a failure throws
    // RuntimeError 24, 25, 27, 57, 61 or 68.
    virtual void write(std::string_view bytes) = 0;
    // The printout is complete: a spooler command is given its end of input and must succeed.
    virtual void finish() {}
    // Where a port that waits for its device sleeps meanwhile; null: on its own.
    virtual void waitThrough(DeviceWait* /*wait*/) {}
};

// A printer file's failure (from a ReplacementFile) as the printer error, the same for every
// printer that writes a file.
RuntimeError printerFileError(const std::system_error& failure);

// Column keeping and line breaking at the printer width. Bytes go out a line at a time, so a
// line that failed can be produced again whole and nothing of it is sent twice.
class PrinterLine {
public:
    explicit PrinterLine(PrinterPort& port) : port_(&port) {}
    void print(std::string_view bytes);
    void printNumber(long long value);
    void tab(int column);
    void newLine();
    // A line holds at least one character, or nothing would ever fit.
    void setWidth(int columns) { width_ = std::max(1, columns); }
    [[nodiscard]] int width() const { return width_; }
    // Sends whatever is buffered (the end of a printout without a final line end).
    void flush();
    // Flushes and tells the port the printout is complete.
    void finish();
    // Forgets an unsent line, after the step that built it failed.
    void discard() {
        buffer_.clear();
        column_ = 1;
    }

private:
    void send(std::string_view bytes);
    PrinterPort* port_;
    std::string buffer_;
    int column_ = 1;
    int width_ = 80;
};

}  // namespace console
