#include "console/numbers.hpp"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace console {

double numericValue(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::string number;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
    bool digits = false;
    while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) != 0)) {
        number += text[i++];
        digits = true;
    }
    if (i < text.size() && text[i] == '.') {
        number += text[i++];
        while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) != 0)) {
            number += text[i++];
            digits = true;
        }
    }
    if (!digits) return 0;
    // An exponent counts only when digits follow it; "12e" is 12.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
        std::size_t j = i + 1;
        std::string exponent = "e";
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
        bool exponentDigits = false;
        while (j < text.size() && (std::isdigit(static_cast<unsigned char>(text[j])) != 0)) {
            exponent += text[j++];
            exponentDigits = true;
        }
        if (exponentDigits) number += exponent;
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
