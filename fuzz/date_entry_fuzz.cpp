// Setting the date from typed text, on any day the machine's clock may say it is.
// Input: "DAYS\nTEXT": the clock's day as days since 1 January 1970 (a bad or missing number is
// the headless clock's own day), then the text typed at the date entry.
#include <cstdint>
#include <filesystem>
#include <string>

#include "console/calendar.hpp"
#include "console/errors.hpp"
#include "console/headless/headless.hpp"
#include "fuzz/fuzz_support.hpp"

namespace {

constexpr std::int64_t DayMs = 86400000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input = fuzz::asText(data, size);
    // Up to the year 2200: the clock may be far off either way.
    const long clockDay = fuzz::takeNumber(input, -1, 84000);
    if (!input.empty() && input.front() == '\n') input.remove_prefix(1);
    const std::string typed(input);

    console::HeadlessMachine m{std::filesystem::temp_directory_path()};
    if (clockDay >= 0) {
        // Noon, so the local time zone cannot move the day.
        m.backend.setWallClock(std::chrono::system_clock::time_point{} + std::chrono::hours(24 * clockDay + 12));
    }
    const std::string before = m.console.dateText();
    console::CivilDate wanted;
    try {
        wanted = console::parseDateToSet(typed);
    } catch (const console::RuntimeError& error) {
        FUZZ_CHECK(error.number() == console::ErrorNumber::IllegalFunctionCall, error.what());
        try {
            m.console.setDate(typed);
            FUZZ_CHECK(false, "setDate took a date the parser refused: " + typed);
        } catch (const console::RuntimeError& again) {
            FUZZ_CHECK(again.number() == console::ErrorNumber::IllegalFunctionCall, again.what());
        }
        FUZZ_CHECK(m.console.dateText() == before, "a refused date changed the date");
        return 0;
    }
    FUZZ_CHECK(wanted.year >= console::FirstClockYear && wanted.year <= console::LastClockYear, typed);
    FUZZ_CHECK(console::isRealDate(wanted.year, wanted.month, wanted.day), typed);
    FUZZ_CHECK(console::civilFromDays(console::daysFromCivil(wanted)) == wanted, typed);

    m.console.setDate(typed);
    const std::string shown = m.console.dateText();
    FUZZ_CHECK(shown == console::formatDateText(wanted), typed + " shows as " + shown);
    // The shown form is itself a date to type, and typing it changes nothing.
    FUZZ_CHECK(console::parseDateToSet(shown) == wanted, shown);
    m.console.setDate(shown);
    FUZZ_CHECK(m.console.dateText() == shown, shown);
    // The date set goes on with the clock: a day later it is the next day.
    m.backend.sleepMs(DayMs);
    const console::CivilDate next = console::civilFromDays(console::daysFromCivil(wanted) + 1);
    FUZZ_CHECK(m.console.dateText() == console::formatDateText(next), typed + " then a day: " + m.console.dateText());
    return 0;
}
