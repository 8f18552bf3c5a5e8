#include "console/numbers.hpp"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace console {

namespace {

// Moves `i` past the digits there, adding them to `into`; true when there was one.
bool takeDigits(std::string_view text, std::size_t& i, std::string& into) {
    bool any = false;
    while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) != 0)) {
        into += text[i++];
        any = true;
    }
    return any;
}

}  // namespace

double numericValue(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::string number;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
    bool digits = takeDigits(text, i, number);
    if (i < text.size() && text[i] == '.') {
        number += text[i++];
        if (takeDigits(text, i, number)) digits = true;
    }
    if (!digits) return 0;
    // An exponent counts only when digits follow it; "12e" is 12.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
        std::size_t j = i + 1;
        std::string exponent = "e";
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
        if (takeDigits(text, j, exponent)) number += exponent;
    }
    return std::strtod(number.c_str(), nullptr);
}

namespace {

// Saturates instead of overflowing: a typed "1e30" must stay a huge number, not wrap to a small one.
long long toWhole(double x) {
    if (std::isnan(x)) return 0;
    if (x >= 9.2e18) return std::numeric_limits<long long>::max();
    if (x <= -9.2e18) return std::numeric_limits<long long>::min();
    return static_cast<long long>(x);
}

}  // namespace

long long roundToInteger(double x) { return toWhole(std::nearbyint(x)); }

long long floorOf(double x) { return toWhole(std::floor(x)); }

}  // namespace console
