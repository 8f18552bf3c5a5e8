// The number reader and the rounding rules on any text: what a user types at a numeric prompt
// and what the data files hold in their number fields.
// Input: the text; its first 8 bytes are also taken as a raw double for the rounding rules, so
// NaNs, infinities and the edges of the whole-number range are reached.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "console/numbers.hpp"
#include "console/screen_model.hpp"
#include "fuzz/fuzz_support.hpp"

namespace {

bool same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

std::string show(double x) { return std::to_string(x); }

void checkRounding(double x) {
    const long long rounded = console::roundToInteger(x);
    const long long floored = console::floorOf(x);
    if (std::isnan(x)) {
        FUZZ_CHECK(rounded == 0 && floored == 0, "NaN is 0");
        return;
    }
    // Whole numbers are exact in a double only up to 2^53; past it the check is on the saturation.
    if (std::fabs(x) < 9.0e15) {
        const double r = static_cast<double>(rounded);
        FUZZ_CHECK(std::fabs(r - x) <= 0.5, show(x));
        if (std::fabs(r - x) == 0.5) FUZZ_CHECK(rounded % 2 == 0, "a half goes to the even neighbour: " + show(x));
        const double f = static_cast<double>(floored);
        FUZZ_CHECK(f <= x && x < f + 1, show(x));
    } else if (x >= 9.3e18) {
        FUZZ_CHECK(rounded == std::numeric_limits<long long>::max(), show(x));
        FUZZ_CHECK(floored == std::numeric_limits<long long>::max(), show(x));
    } else if (x <= -9.3e18) {
        FUZZ_CHECK(rounded == std::numeric_limits<long long>::min(), show(x));
        FUZZ_CHECK(floored == std::numeric_limits<long long>::min(), show(x));
    } else {
        // Between 2^53 and the saturation every double is whole already.
        FUZZ_CHECK(static_cast<double>(rounded) == x || std::fabs(x) >= 9.2e18, show(x));
    }
    // The printed form of a whole number reads back as that number.
    FUZZ_CHECK(same(console::numericValue(console::printedNumber(rounded)), static_cast<double>(rounded)),
               console::printedNumber(rounded));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(fuzz::asText(data, size));
    const double value = console::numericValue(text);
    FUZZ_CHECK(!std::isnan(value), text);
    // A character that cannot continue a number ends it, whatever came before.
    FUZZ_CHECK(same(console::numericValue(text + "z"), value), text);
    FUZZ_CHECK(same(console::numericValue(" \t" + text), value), text);
    if (!text.empty() && ((text[0] >= '0' && text[0] <= '9') || text[0] == '.')) {
        FUZZ_CHECK(same(console::numericValue("-" + text), -value), text);
        FUZZ_CHECK(same(console::numericValue("+" + text), value), text);
        FUZZ_CHECK(value >= 0, text);
    }
    checkRounding(value);

    if (size >= sizeof(double)) {
        double raw = 0;
        std::memcpy(&raw, data, sizeof raw);
        checkRounding(raw);
    }
    return 0;
}
