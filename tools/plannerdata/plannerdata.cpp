// tolvara-year: compiles the planner's text sources into "splift.pas" and "readings", refusing a
// source the planner would show wrongly.
//
//   tolvara-year days [--partial] SOURCE OUTPUT
//   tolvara-year readings [--partial] SOURCE OUTPUT
//   tolvara-year check [--strict] DAYS_SOURCE READINGS_SOURCE VERSE_TABLE
//
// The check also holds each day's heading against the plan: a pause day's heading must name a
// span within its week's readings. An ordinary day whose heading verse lies outside its reading is
// listed as a note, and refused with --strict.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "dist/version.hpp"
#include "tools/bible/verse_table.hpp"
#include "tools/plannerdata/heading_check.hpp"
#include "tools/plannerdata/planner_sources.hpp"

namespace {

using plannerdata::Compiled;
using plannerdata::Extent;

int usage() {
    std::cerr << "usage: tolvara-year days [--partial] SOURCE OUTPUT\n"
                 "       tolvara-year readings [--partial] SOURCE OUTPUT\n"
                 "       tolvara-year check [--strict] DAYS_SOURCE READINGS_SOURCE VERSE_TABLE\n"
                 "       tolvara-year --version\n";
    return 2;
}

bool readFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << path << ": cannot be read\n";
        return false;
    }
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return true;
}

bool report(const std::string& path, const Compiled& compiled) {
    for (const auto& refusal : compiled.refusals)
        std::cerr << path << ':' << refusal.line << ": " << refusal.reason << '\n';
    return compiled.ok();
}

Compiled compile(const std::string& kind, const std::string& source, Extent extent) {
    return kind == "days" ? plannerdata::compileDays(source, extent) : plannerdata::compileReadings(source, extent);
}

// Written beside the output and renamed, so a failed run never leaves half a file to the build.
bool writeFile(const std::string& path, const std::string& bytes) {
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::cerr << path << ": cannot be written\n";
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        std::cerr << path << ": " << ec.message() << '\n';
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return usage();
    if (args.size() == 1 && args[0] == "--version") {
        std::cout << "tolvara-year (Corvane and Tolvara " CORVANE_PACKAGE_VERSION ")\n";
        return 0;
    }
    const std::string kind = args[0];
    args.erase(args.begin());
    if (kind == "check") {
        const bool strict = !args.empty() && args[0] == "--strict";
        if (strict) args.erase(args.begin());
        if (args.size() != 3) return usage();
        std::string days, readings, error;
        if (!readFile(args[0], days) || !readFile(args[1], readings)) return 1;
        const auto table = bible::loadVerseTable(args[2], error);
        if (!table) {
            std::cerr << error << '\n';
            return 1;
        }
        const bool daysOk = report(args[0], plannerdata::compileDays(days));
        const bool readingsOk = report(args[1], plannerdata::compileReadings(readings));
        if (!daysOk || !readingsOk) return 1;
        const plannerdata::HeadingCheck headings = plannerdata::checkHeadings(days, readings, *table);
        for (const auto& r : headings.refusals) std::cerr << args[0] << ':' << r.line << ": " << r.reason << '\n';
        for (const auto& m : headings.misplaced) {
            std::cerr << args[0] << ':' << m.line << (strict ? ": " : ": note: ") << m.reason << '\n';
        }
        if (!headings.misplaced.empty() && !strict) {
            std::cerr << args[0] << ": " << headings.misplaced.size()
                      << " headings name a verse outside their day's reading\n";
        }
        return headings.refusals.empty() && (!strict || headings.misplaced.empty()) ? 0 : 1;
    }
    if (kind != "days" && kind != "readings") return usage();
    Extent extent = Extent::WholeYear;
    if (!args.empty() && args[0] == "--partial") {
        extent = Extent::FirstOnly;
        args.erase(args.begin());
    }
    if (args.size() != 2) return usage();
    std::string source;
    if (!readFile(args[0], source)) return 1;
    const Compiled compiled = compile(kind, source, extent);
    if (!report(args[0], compiled)) return 1;
    return writeFile(args[1], compiled.bytes) ? 0 : 1;
}
