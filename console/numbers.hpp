#pragma once
// Numbers read from text, and the rounding rules the programs rely on.
#include <string_view>

namespace console {

// Leading blanks skipped, an optional sign, digits with an optional point and exponent; the first
// character that cannot continue the number ends it; 0 when the text begins with no number.
double numericValue(std::string_view text);
// To the nearest whole number, a half going to the even neighbour.
long long roundToInteger(double x);
long long floorOf(double x);

}  // namespace console
