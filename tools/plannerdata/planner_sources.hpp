#pragma once
// The planner's text sources compiled into its fixed-record data files, with every check the
// planner's screen depends on. A source with any refusal compiles to nothing.
#include <string>
#include <string_view>
#include <vector>

namespace plannerdata {

struct Refusal {
    int line = 0;
    std::string reason;
};

struct Compiled {
    std::string bytes;  // the records, empty when anything was refused
    std::vector<Refusal> refusals;
    [[nodiscard]] bool ok() const { return refusals.empty(); }
};

// A test fixture holds only the first days or readings; the real files hold the whole year.
enum class Extent { WholeYear, FirstOnly };

inline constexpr int YearDays = 366;

// "day N", "heading: ...", "text: ..." blocks, days 1..366 in order; "#" starts a comment line.
Compiled compileDays(std::string_view source, Extent extent = Extent::WholeYear);
// One reading per line, line n being reading n.
Compiled compileReadings(std::string_view source, Extent extent = Extent::WholeYear);

}  // namespace plannerdata
