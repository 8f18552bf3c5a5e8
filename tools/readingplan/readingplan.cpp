// tolvara-plan generate VERSES.TSV [COUNT]  > readings.txt
// tolvara-plan check VERSES.TSV READINGS.TXT [COUNT] [--days DAYS.TXT]
// tolvara-plan weeks VERSES.TSV READINGS.TXT WIDTH
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "dist/version.hpp"
#include "tools/readingplan/plan.hpp"

namespace {

using readingplan::VerseTable;

// Applies to generate and check when COUNT is left out; weeks takes its count from the plan file
// instead.
constexpr int YearOfReadings = 366;
constexpr int DaysInAWeek = 7;

// Returns 2 so that main can hand it straight back as the exit status, apart from the 1 that a
// failed plan, check or file gives.
int usage() {
    std::cerr << "usage: tolvara-plan generate VERSES.TSV [COUNT]\n"
                 "       tolvara-plan check VERSES.TSV READINGS.TXT [COUNT] [--days DAYS.TXT]\n"
                 "       tolvara-plan weeks VERSES.TSV READINGS.TXT WIDTH\n"
                 "       tolvara-plan --version\n";
    return 2;
}

// Accepts a whole decimal argument from 1 to 100000 and leaves count alone otherwise, so a
// caller's default survives a refusal. The first test turns away text without digits, the second
// trailing characters as in "12x". A number too large for long comes back from strtol as LONG_MAX
// and fails the upper bound. The weeks WIDTH goes through here too.
bool parseCount(const std::string& text, int& count) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || value < 1 || value > 100000) return false;
    count = static_cast<int>(value);
    return true;
}

// Only a table with the words of each verse can balance or measure reading time.
std::optional<VerseTable> loadTable(const std::string& path) {
    std::string error;
    auto table = bible::loadVerseTable(path, error);
    if (!table) {
        std::cerr << "readingplan: " << error << "\n";
    } else if (!table->hasWords()) {
        std::cerr << "readingplan: " << path
                  << " has no word counts; make it with tools/bibletable/make-verse-table.sh\n";
        // Emptied so that callers meet one kind of failure, an empty result whose message is
        // already printed.
        table.reset();
    }
    return table;
}

std::optional<std::vector<std::string>> loadReadings(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        std::cerr << "readingplan: cannot open " << path << "\n";
        return std::nullopt;
    }
    std::vector<std::string> readings;
    // Lines are kept as they stand, blank ones included, so that index + 1 is the line number in
    // the file. A newline at the end of the last line adds no empty reading.
    for (std::string line; std::getline(in, line);) readings.push_back(line);
    return readings;
}

// Needs at least one reading, with stats.lengths in the plan's order, because both indexes start
// at 0 and pick the text out of plan. Of equal lengths the first is named.
std::string summary(const readingplan::PlanStats& stats, const std::vector<std::string>& plan) {
    std::size_t shortest = 0, longest = 0;
    for (std::size_t i = 0; i < stats.lengths.size(); ++i) {
        if (stats.lengths[i] < stats.lengths[shortest]) shortest = i;
        if (stats.lengths[i] > stats.lengths[longest]) longest = i;
    }
    char ratio[16];
    std::snprintf(ratio, sizeof ratio, "%.2f", stats.ratio());
    // The lengths can be called words here because loadTable refuses a table without word counts;
    // measured on such a table they would be verses.
    return "shortest reading " + std::to_string(stats.shortest) + " words (" + plan[shortest] + "), longest " +
           std::to_string(stats.longest) + " words (" + plan[longest] + "), ratio " + ratio + "; " +
           std::to_string(stats.chapterSplits) + " readings end inside a chapter, " +
           std::to_string(stats.partChapters) + " begin or end inside one";
}

int generate(const std::string& tablePath, int count) {
    auto table = loadTable(tablePath);
    if (!table) return 1;
    readingplan::PlanStats stats;
    const std::vector<std::string> plan = readingplan::generatePlan(*table, count, &stats);
    if (plan.empty()) {
        std::cerr << "readingplan: no plan of " << count << " readings fits\n";
        return 1;
    }
    // Only the readings go to standard output, so a redirected plan can be fed back to check; the
    // summary and the lengths go to standard error.
    for (const std::string& reading : plan) std::cout << reading << "\n";
    std::cerr << count << " readings: " << summary(stats, plan) << "\n";
    // It is enough that the variable is set; its value is not looked at.
    if (std::getenv("READINGPLAN_LENGTHS") != nullptr) {
        for (std::size_t i = 0; i < plan.size(); ++i) std::cerr << stats.lengths[i] << "\t" << plan[i] << "\n";
    }
    return std::cout ? 0 : 1;
}

void report(const std::string& path, const std::vector<readingplan::PlanProblem>& problems) {
    for (const auto& p : problems) {
        std::cerr << path << ":";
        if (p.line > 0) std::cerr << p.line << ":";
        std::cerr << " " << p.reason << "\n";
    }
}

// With the day texts, their pause headings are held to the readings' way of writing each book.
int check(const std::string& tablePath, const std::string& planPath, int count, const std::string& daysPath) {
    auto table = loadTable(tablePath);
    // Loaded before the table is tested, so that one run names both files when neither can be
    // used.
    auto readings = loadReadings(planPath);
    if (!table || !readings) return 1;
    const std::vector<readingplan::PlanProblem> problems = readingplan::checkPlan(*table, *readings, count);
    report(planPath, problems);
    std::vector<readingplan::PlanProblem> headingProblems;
    if (!daysPath.empty()) {
        std::ifstream in(daysPath, std::ios::binary);
        if (!in) {
            std::cerr << "readingplan: cannot open " << daysPath << "\n";
            return 1;
        }
        // The extra parentheses around the first iterator keep the line from being parsed as a
        // function declaration.
        const std::string days((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        headingProblems = readingplan::checkHeadingNames(*table, *readings, readingplan::pauseHeadings(days));
        report(daysPath, headingProblems);
    }
    // Tested only after both lists are printed, so plan and heading problems show up in the same
    // run.
    if (!problems.empty() || !headingProblems.empty()) return 1;
    // readingsOf expects a plan that passed checkPlan, so it has to stay below the return above.
    const auto stats = readingplan::measurePlan(*table, readingplan::readingsOf(*table, *readings));
    std::cout << planPath << ": " << readings->size() << " readings cover all " << table->totalVerses
              << " verses once, in order, each book spelled one way"
              << (daysPath.empty() ? "" : ", in the pause headings too") << "; " << summary(stats, *readings) << "\n";
    return 0;
}

// The span each week read, for the heading of its last day.
int weeks(const std::string& tablePath, const std::string& planPath, int width) {
    auto table = loadTable(tablePath);
    auto readings = loadReadings(planPath);
    if (!table || !readings) return 1;
    // The plan's own size is the expected count, so a plan of another length is not refused for
    // its count; the other rules still hold.
    if (!readingplan::checkPlan(*table, *readings, static_cast<int>(readings->size())).empty()) {
        std::cerr << "readingplan: " << planPath << " does not pass the check\n";
        return 1;
    }
    const auto plan = readingplan::readingsOf(*table, *readings);
    // Taken from the whole plan, not from the week, so that a heading abbreviates a book exactly
    // when the readings do.
    const auto style = readingplan::planStyle(*table, plan);
    // last is the index of a week's seventh reading: 6, 13 and so on, so the subtraction below
    // starts at 0 and never wraps. Readings after the last full week get no line: of 366, the last
    // printed is 364.
    for (std::size_t last = DaysInAWeek - 1; last < plan.size(); last += DaysInAWeek) {
        const int first = plan[last + 1 - DaysInAWeek].first;
        std::cout << last + 1 << "\t" << readingplan::formatSpan(*table, first, plan[last].last, style, width) << "\n";
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "--version") {
        // The version macro has to be a string literal, since it is joined to the literals beside
        // it.
        std::cout << "tolvara-plan (Corvane and Tolvara " CORVANE_PACKAGE_VERSION ")\n";
        return 0;
    }
    int count = YearOfReadings;
    if (args.size() >= 2 && args[0] == "generate") {
        if (args.size() > 3 || (args.size() == 3 && !parseCount(args[2], count))) return usage();
        return generate(args[1], count);
    }
    if (args.size() >= 3 && args[0] == "check") {
        std::vector<std::string> rest(args.begin() + 3, args.end());
        std::string days;
        // The option is recognised only as the last two arguments, so COUNT must come before it;
        // "--days DAYS.TXT 365" leaves three arguments in rest and ends in the usage text. The
        // path is copied out before resize drops it.
        if (rest.size() >= 2 && rest[rest.size() - 2] == "--days") {
            days = rest.back();
            rest.resize(rest.size() - 2);
        }
        if (rest.size() > 1 || (rest.size() == 1 && !parseCount(rest[0], count))) return usage();
        return check(args[1], args[2], count, days);
    }
    int width = 0;
    if (args.size() == 4 && args[0] == "weeks" && parseCount(args[3], width)) return weeks(args[1], args[2], width);
    return usage();
}
