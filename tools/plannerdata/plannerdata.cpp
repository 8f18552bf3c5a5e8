// plannerdata: compiles the planner's text sources into "splift.pas" and "readings", refusing a
// source the planner would show wrongly.
//
//   plannerdata days [--partial] SOURCE OUTPUT
//   plannerdata readings [--partial] SOURCE OUTPUT
//   plannerdata check DAYS_SOURCE READINGS_SOURCE
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/plannerdata/planner_sources.hpp"

namespace {

using plannerdata::Compiled;
using plannerdata::Extent;

int usage() {
    std::cerr << "usage: plannerdata days [--partial] SOURCE OUTPUT\n"
                 "       plannerdata readings [--partial] SOURCE OUTPUT\n"
                 "       plannerdata check DAYS_SOURCE READINGS_SOURCE\n";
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
    for (const auto& refusal : compiled.refusals) std::cerr << path << ':' << refusal.line << ": " << refusal.reason << '\n';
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
    const std::string kind = args[0];
    args.erase(args.begin());
    if (kind == "check") {
        if (args.size() != 2) return usage();
        std::string days, readings;
        if (!readFile(args[0], days) || !readFile(args[1], readings)) return 1;
        const bool daysOk = report(args[0], plannerdata::compileDays(days));
        const bool readingsOk = report(args[1], plannerdata::compileReadings(readings));
        return daysOk && readingsOk ? 0 : 1;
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
