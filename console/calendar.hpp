#pragma once
// The date as the programs read and set it.
#include <string>
#include <string_view>

namespace console {

struct CivilDate {
    int year = 1980;
    int month = 1;
    int day = 1;
    bool operator==(const CivilDate&) const = default;
};

// The range of years the clock holds.
inline constexpr int FirstClockYear = 1980;
inline constexpr int LastClockYear = 2099;

// "mm-dd-yyyy".
std::string formatDateText(const CivilDate& date);
// A typed date by the clock's rules: month, one "-" or "/", day, one "-" or "/", year (below 256
// means 1900 plus it), anything after the year's digits ignored. Throws RuntimeError 5.
CivilDate parseDateToSet(std::string_view text);
bool isRealDate(int year, int month, int day);
// Days since 1 January 1970 (proleptic Gregorian) and back.
long long daysFromCivil(const CivilDate& date);
CivilDate civilFromDays(long long days);

}  // namespace console
