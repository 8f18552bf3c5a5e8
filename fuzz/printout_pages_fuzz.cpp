// The printout interpreter on any bytes: what corvane-pdf reads from any file it is given.
// Input: the printout's bytes.
#include <cstdint>
#include <string>
#include <string_view>

#include "console/devices/pdf/printout_pages.hpp"
#include "fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<console::PrintedPage> pages = console::printoutPages(bytes);
    // A byte moves the paper by at most a page (a form feed), so the pages are bounded by the input.
    FUZZ_CHECK(pages.size() <= size + 1, std::to_string(pages.size()) + " pages");
    std::size_t characters = 0;
    for (const console::PrintedPage& page : pages) {
        for (const console::PrintedLine& line : page.lines) {
            for (const console::TextRun& run : line) {
                FUZZ_CHECK(run.pitchUnits > 0, "a run without a pitch");
                FUZZ_CHECK(run.startUnits >= 0, "a run left of the carriage");
                FUZZ_CHECK(run.startUnits + run.pitchUnits * static_cast<long>(run.text.size()) <=
                               console::CarriageUnits + run.pitchUnits,
                           "a run past the carriage");
                for (char32_t c : run.text) FUZZ_CHECK(c >= 0x20 || c == 0, "a control drawn raw");
                characters += run.text.size();
            }
        }
    }
    FUZZ_CHECK(characters <= size, "more characters than bytes");
    return 0;
}
