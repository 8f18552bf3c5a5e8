/*
 * Turns dates between typed text, year-month-day values and a running count of days, so that
 * callers can shift a date by plain integer arithmetic. A typed date is read left to right by
 * small helpers that share one index into the text, then must pass a year range and a calendar
 * test. The two day-count functions undo each other and check nothing themselves.
 */
#include "console/calendar.hpp"

#include <cctype>
#include <cstdio>

#include "console/errors.hpp"

namespace console {

std::string formatDateText(const CivilDate& date) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d-%02d-%04d", date.month, date.day, date.year);
    return text;
}

bool isRealDate(int year, int month, int day) {
    static constexpr int Lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1) return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int length = Lengths[month - 1] + (month == 2 && leap ? 1 : 0);
    return day <= length;
}

namespace {

[[noreturn]] void badDate() { throw RuntimeError(ErrorNumber::IllegalFunctionCall, "bad date"); }

// Leaves i on the first character after the digits, where the next read starts. At least one digit
// is required, so empty text is refused.
long readNumber(std::string_view text, std::size_t& i, long limit) {
    if (i >= text.size() || (std::isdigit(static_cast<unsigned char>(text[i])) == 0)) badDate();
    long value = 0;
    while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) != 0)) {
        value = value * 10 + (text[i] - '0');
        // Tested after every digit, so value stays at or below limit * 10 + 9 and a long run of
        // digits cannot overflow.
        if (value > limit) badDate();
        ++i;
    }
    return value;
}

void readSeparator(std::string_view text, std::size_t& i) {
    if (i >= text.size() || (text[i] != '-' && text[i] != '/')) badDate();
    ++i;
}

}  // namespace

CivilDate parseDateToSet(std::string_view text) {
    std::size_t i = 0;
    const long month = readNumber(text, i, 255);
    readSeparator(text, i);
    const long day = readNumber(text, i, 255);
    readSeparator(text, i);
    long year = readNumber(text, i, 65535);
    // 85 becomes 1985; 79 becomes 1979, which the range test below refuses.
    if (year < 256) year += 1900;
    if (year < FirstClockYear || year > LastClockYear) badDate();
    if (!isRealDate(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day))) badDate();
    return CivilDate{static_cast<int>(year), static_cast<int>(month), static_cast<int>(day)};
}

// Howard Hinnant's days-from-civil algorithm.
long long daysFromCivil(const CivilDate& date) {
    // Years start in March here, which puts the leap day last: 1 January 1980 has y 1979, era 4,
    // dayOfYear 306 and dayOfEra 138732, giving day 3652.
    long long y = date.year - (date.month <= 2 ? 1 : 0);
    // The 399 makes the division round down for negative years: y = -1 gives era -1, not 0.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yearOfEra = y - era * 400;
    const long long monthIndex = date.month + (date.month > 2 ? -3 : 9);
    const long long dayOfYear = (153 * monthIndex + 2) / 5 + date.day - 1;
    const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

CivilDate civilFromDays(long long days) {
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;
    // Leap days are taken out before dividing by 365: dayOfEra 138732 gives (138732 - 95 + 3 - 0)
    // / 365 = 379.
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long monthIndex = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    const int month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    const long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    return CivilDate{static_cast<int>(year), month, day};
}

}  // namespace console
