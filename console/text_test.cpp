/*
 * Checks the number, date and text helpers, mostly by running a local table of inputs and expected
 * results through one function. Failure messages in the table loops carry the input or the
 * expected text, so a bad row can be found. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "console/calendar.hpp"
#include "console/errors.hpp"
#include "console/numbers.hpp"

namespace console {
namespace {

TEST(NumericValue, ReadsTheLeadingNumber) {
    struct Case {
        const char* text;
        double value;
    };
    // Reading stops at the first character that cannot continue the number: "1,5" gives 1, and
    // "12e" gives 12 because its exponent has no digits. Text without a leading number gives 0.
    const Case cases[] = {
        {"42", 42},    {"  12 ", 12},  {"-5", -5},   {"+3", 3},   {"2.5", 2.5}, {".5", 0.5},
        {"1e3", 1000}, {"1E-2", 0.01}, {"12e", 12},  {"7abc", 7}, {"abc", 0},   {"", 0},
        {"  ", 0},     {"50.4", 50.4}, {"0.6", 0.6}, {"-", 0},    {"3.", 3},    {"1,5", 1},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(numericValue(c.text), c.value) << '"' << c.text << '"';
}

TEST(Rounding, HalvesGoToTheEvenNeighbour) {
    struct Case {
        double x;
        long long rounded;
        long long floored;
    };
    // 1.5 and 2.5 both round to 2, while -0.5 rounds to 0 but floors to -1. The 1e30 rows do not
    // fit a long long and must clamp to its limits.
    const Case cases[] = {{0.5, 0, 0},
                          {1.5, 2, 1},
                          {2.5, 2, 2},
                          {-0.5, 0, -1},
                          {-1.5, -2, -2},
                          {0.4, 0, 0},
                          {50.6, 51, 50},
                          {9.649, 10, 9},
                          {-2.2, -2, -3},
                          {1e30, LLONG_MAX, LLONG_MAX},
                          {-1e30, LLONG_MIN, LLONG_MIN}};
    for (const Case& c : cases) {
        EXPECT_EQ(roundToInteger(c.x), c.rounded) << c.x;
        EXPECT_EQ(floorOf(c.x), c.floored) << c.x;
    }
}

TEST(SetDate, AcceptedForms) {
    struct Case {
        const char* text;
        CivilDate date;
    };
    // Two-digit years here land in the 1900s, either separator works, and text after the year is
    // ignored.
    const Case cases[] = {
        {"12/25/88", {1988, 12, 25}},   {"12-25-88", {1988, 12, 25}}, {"12-25-1988", {1988, 12, 25}},
        {"1/5/2000", {2000, 1, 5}},     {"2/29/1992", {1992, 2, 29}}, {"12/25/88 and more", {1988, 12, 25}},
        {"12/25/1987", {1987, 12, 25}}, {"01/02/85x", {1985, 1, 2}},  {"2-29-2000", {2000, 2, 29}},
    };
    for (const Case& c : cases) EXPECT_EQ(parseDateToSet(c.text), c.date) << c.text;
}

TEST(SetDate, RefusedFormsRaiseErrorFive) {
    // 256 and 65536 would become 0 if cut to 8 or 16 bits; they must be refused on their full
    // value.
    const char* cases[] = {"13/1/90",   "1.5.90",  "1/5/00",   "",         "/1/90",     "1//90",     "1/1/",
                           "1/1",       "1-/1/90", "256/1/90", "1/256/90", "2/30/1992", "2/29/1990", "1/1/2100",
                           "1/1/65536", "0/1/90",  "1/0/90",   "a/1/90",   "1 /1/90"};
    for (const char* text : cases) {
        // ADD_FAILURE records the failure and lets the remaining rows run.
        try {
            parseDateToSet(text);
            ADD_FAILURE() << "accepted " << '"' << text << '"';
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), 5) << text;
        }
    }
}

TEST(PrintableText, ControlCharactersCannotReachTheTerminal) {
    struct Case {
        std::string text;
        std::string shown;
    };
    // The NUL row gives its length, 3 + 1 + 3 = 7, since a plain literal would end at the NUL. The
    // UTF-8 name is split because the 'b' after \x9C would otherwise be read as another hex digit.
    const Case cases[] = {
        {"wav:/tmp/a.wav", "wav:/tmp/a.wav"},
        {"bad\x1B[2Jvalue", "bad\\x1B[2Jvalue"},
        {std::string("nul\0end", 7), "nul\\x00end"},
        {"tab\tdel\x7F", "tab\\x09del\\x7F"},
        {"\xC3\x9C"
         "bung.pdf",
         "\xC3\x9C"
         "bung.pdf"},  // a UTF-8 name stays as it is
    };
    for (const Case& c : cases) EXPECT_EQ(printableText(c.text), c.shown) << c.shown;
}

TEST(Calendar, DaysRoundTrip) {
    // The two conversions must undo each other, also for days before day 0.
    for (long long d : {-1000LL, 0LL, 6574LL, 10957LL, 20000LL}) EXPECT_EQ(daysFromCivil(civilFromDays(d)), d);
    EXPECT_EQ(formatDateText({1988, 1, 5}), "01-05-1988");
}

}  // namespace
}  // namespace console
