// readingplan generate verses.tsv [readings]  > readings.txt
// readingplan check verses.tsv readings.txt [readings]
#include "plan.hpp"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int yearOfReadings = 366;

int usage() {
    std::cerr << "usage: readingplan generate VERSES.TSV [COUNT]\n"
                 "       readingplan check VERSES.TSV READINGS.TXT [COUNT]\n";
    return 2;
}

bool parseCount(const char* text, int& count) {
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 1 || value > 100000) return false;
    count = static_cast<int>(value);
    return true;
}

std::optional<readingplan::VerseTable> loadTable(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        std::cerr << "readingplan: cannot open " << path << "\n";
        return std::nullopt;
    }
    std::string error;
    auto table = readingplan::parseVerseTable(in, error);
    if (!table) std::cerr << path << ": " << error << "\n";
    return table;
}

int generate(const std::string& tablePath, int count) {
    auto table = loadTable(tablePath);
    if (!table) return 1;
    readingplan::PlanStats stats;
    std::vector<std::string> plan = readingplan::generatePlan(*table, count, &stats);
    if (plan.empty()) {
        std::cerr << "readingplan: no plan of " << count << " readings fits\n";
        return 1;
    }
    for (const std::string& reading : plan) std::cout << reading << "\n";
    double mean = static_cast<double>(table->totalVerses) / count;
    double squares = 0.0;
    int far = 0;
    for (int n : stats.lengths) {
        squares += (n - mean) * (n - mean);
        if (n < mean * 0.8 || n > mean * 1.2) ++far;
    }
    std::cerr << count << " readings of " << stats.shortest << " to " << stats.longest << " verses, mean " << mean
              << ", standard deviation " << std::sqrt(squares / count) << "; " << far
              << " more than 20% from the mean; " << stats.chapterSplits << " end inside a chapter\n";
    if (std::getenv("READINGPLAN_LENGTHS") != nullptr) {
        for (std::size_t i = 0; i < plan.size(); ++i) std::cerr << stats.lengths[i] << "\t" << plan[i] << "\n";
    }
    return std::cout ? 0 : 1;
}

int check(const std::string& tablePath, const std::string& planPath, int count) {
    auto table = loadTable(tablePath);
    if (!table) return 1;
    std::ifstream in(planPath);
    if (!in) {
        std::cerr << "readingplan: cannot open " << planPath << "\n";
        return 1;
    }
    std::vector<std::string> readings;
    for (std::string line; std::getline(in, line);) readings.push_back(line);
    std::vector<readingplan::PlanProblem> problems = readingplan::checkPlan(*table, readings, count);
    for (const auto& p : problems) {
        std::cerr << planPath << ":";
        if (p.line > 0) std::cerr << p.line << ":";
        std::cerr << " " << p.reason << "\n";
    }
    if (!problems.empty()) return 1;
    std::cout << planPath << ": " << readings.size() << " readings cover all " << table->totalVerses
              << " verses once, in order\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    int count = yearOfReadings;
    if (args.size() >= 2 && args[0] == "generate") {
        if (args.size() > 3 || (args.size() == 3 && !parseCount(argv[3], count))) return usage();
        return generate(args[1], count);
    }
    if (args.size() >= 3 && args[0] == "check") {
        if (args.size() > 4 || (args.size() == 4 && !parseCount(argv[4], count))) return usage();
        return check(args[1], args[2], count);
    }
    return usage();
}
