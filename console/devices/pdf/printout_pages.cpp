#include "console/devices/pdf/printout_pages.hpp"

#include <cstdint>

#include "console/cp437.hpp"

namespace console {
namespace {

constexpr char Esc = 0x1B;
constexpr char Cr = 0x0D;
constexpr char Lf = 0x0A;
constexpr char Ff = 0x0C;
constexpr char Si = 0x0F;   // condensed on
constexpr char Dc2 = 0x12;  // condensed off

enum class Pitch { Cpi10, Cpi12, Cpi15 };

int pitchUnits(Pitch pitch, bool condensed) {
    switch (pitch) {
        case Pitch::Cpi10: return condensed ? 7 : 12;  // condensed: 17.14 cpi
        case Pitch::Cpi12: return condensed ? 6 : 10;  // condensed: 20 cpi
        case Pitch::Cpi15: return 8;                   // these printers have no condensed 15 cpi
    }
    return 10;
}

class Printer {
public:
    void take(char byte) {
        switch (state_) {
            case State::Text: text(byte); return;
            case State::Escape:
                state_ = State::Text;
                escape(byte);
                return;
            case State::Underline:
                state_ = State::Text;
                if (byte == 0 || byte == '0') style_.underline = false;
                if (byte == 1 || byte == '1') style_.underline = true;
                return;
        }
    }

    std::vector<PrintedPage> finish() {
        if (begun_) endPage();
        return std::move(pages_);
    }

private:
    enum class State { Text, Escape, Underline };

    void text(char byte) {
        switch (byte) {
            case Esc: state_ = State::Escape; return;
            case Cr: xUnits_ = 0; return;
            case Lf:
                // A printout made for a terminal may end its lines with LF alone; the carriage
                // comes back with it, so such a file is not printed as a staircase.
                lineFeed();
                return;
            case Ff:
                begun_ = true;
                endPage();
                return;
            case Si: condensed_ = true; return;
            case Dc2: condensed_ = false; return;
            default: character(cp437ToUnicode(static_cast<std::uint8_t>(byte)));
        }
    }

    void escape(char code) {
        switch (code) {
            case 'E': style_.bold = true; return;
            case 'F': style_.bold = false; return;
            case '4': style_.italic = true; return;
            case '5': style_.italic = false; return;
            case 'P': pitch_ = Pitch::Cpi10; return;
            case 'M': pitch_ = Pitch::Cpi12; return;
            case 'g': pitch_ = Pitch::Cpi15; return;
            case '-': state_ = State::Underline; return;
            default: return;  // a code these printers do not share: skipped with its one byte
        }
    }

    void character(char32_t ch) {
        const int width = pitchUnits(pitch_, condensed_);
        // A line longer than the carriage goes on at the start of the next line.
        if (xUnits_ + width > CarriageUnits) lineFeed();
        begun_ = true;
        PrintedLine& line = page_.lines[static_cast<std::size_t>(lineIndex_)];
        if (line.empty() || line.back().style != style_ || line.back().pitchUnits != width ||
            line.back().startUnits + line.back().pitchUnits * static_cast<int>(line.back().text.size()) != xUnits_) {
            line.push_back(TextRun{xUnits_, width, style_, {}});
        }
        line.back().text += ch;
        xUnits_ += width;
    }

    void lineFeed() {
        begun_ = true;
        xUnits_ = 0;
        if (++lineIndex_ == LinesPerPage) endPage();
    }

    void endPage() {
        pages_.push_back(std::move(page_));
        page_ = PrintedPage{};
        lineIndex_ = 0;
        xUnits_ = 0;
        begun_ = false;
    }

    State state_ = State::Text;
    TextStyle style_;
    // Elite, the pitch that a printout's 96 columns are laid out for, until the bytes say otherwise.
    Pitch pitch_ = Pitch::Cpi12;
    bool condensed_ = false;
    std::vector<PrintedPage> pages_;
    PrintedPage page_;
    int lineIndex_ = 0;
    int xUnits_ = 0;
    bool begun_ = false;
};

}  // namespace

std::vector<PrintedPage> printoutPages(std::string_view bytes) {
    Printer printer;
    for (char byte : bytes) printer.take(byte);
    return printer.finish();
}

}  // namespace console
