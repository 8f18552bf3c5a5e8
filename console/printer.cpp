#include "console/printer.hpp"

#include "console/screen_model.hpp"

namespace console {

RuntimeError printerFileError(const std::system_error& failure) {
    return RuntimeError(printerErrorForErrno(failure.code().value(), PrinterTarget::File), failure.what());
}

void PrinterLine::print(std::string_view bytes) {
    for (char c : bytes) {
        // A line that reaches the width is broken before the character that would pass it.
        if (column_ > width_) {
            buffer_ += "\r\n";
            column_ = 1;
        }
        buffer_ += c;
        ++column_;
    }
}

void PrinterLine::printNumber(long long value) { print(printedNumber(value)); }

void PrinterLine::tab(int column) {
    if (column_ > column) newLine();
    if (column > width_) {
        // The head cannot pass the end of the line: it fills it and goes on in the next one.
        while (column_ <= width_) print(" ");
        buffer_ += "\r\n";
        column_ = 1;
        column = (column - 1) % width_ + 1;
    }
    while (column_ < column) print(" ");
}

void PrinterLine::newLine() {
    buffer_ += "\r\n";
    column_ = 1;
    flush();
}

void PrinterLine::flush() {
    if (buffer_.empty()) return;
    std::string line;
    line.swap(buffer_);
    send(line);
}

void PrinterLine::finish() {
    flush();
    port_->finish();
}

void PrinterLine::send(std::string_view bytes) { port_->write(bytes); }

}  // namespace console
