/*
 * Turns the command line into one of four runs, tried in this order: help, version, the plan of a
 * year, or the interactive planner. The plan run settles the year and the target, reads the plan
 * from the program's files and lays it out as lines of code page 437, which go to standard output
 * or through the PDF plugin; its messages go to standard error. The interactive run only fills in
 * the device settings and gives console::runProgram the function that starts the planner. Both
 * find their files through PlannerFiles.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/cp437.hpp"
#include "console/devices/pdf/pdf_plugin.hpp"
#include "console/devices/plugins.hpp"
#include "console/entry/program_main.hpp"
#include "console/entry/user_files.hpp"
#include "console/errors.hpp"
#include "planner/bible_text.hpp"
#include "planner/planner.hpp"
#include "planner/usage.hpp"
#include "planner/year_plan.hpp"

namespace {

const console::ProgramFiles PlannerFiles{"tolvara",
                                         {"splift.pas", "readings", "marker", planner::BibleTextName},
                                         {"splift.pas", "readings", planner::BibleTextName}};

// The years the planner's clock and its four-character year text can hold.
constexpr int FirstYear = 1988;
constexpr int LastYear = 9999;

// Exactly four digits are let through before atoi sees them, so a sign, a blank or an overlong
// number never reaches it. "0999" passes that test but becomes 999 and fails the range.
std::optional<int> yearFrom(std::string_view text) {
    if (text.size() != 4 || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    const int year = std::atoi(std::string(text).c_str());
    if (year < FirstYear || year > LastYear) return std::nullopt;
    return year;
}

int thisYear() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_year + 1900;
}

int planUsage() {
    std::fputs("usage: tolvara --plan [YEAR] [--pdf FILE]   (YEAR from 1988 to 9999)\n", stderr);
    return console::ExitStatus::BadSetting;
}

// tolvara --plan [YEAR] [--pdf FILE]: the year's plan as text on standard output, or as a PDF.
int writePlan(int argc, char** argv) {
    int year = thisYear();
    const char* pdf = nullptr;
    int at = 2;
    // An argument here that is not --pdf must be a year, so "--plan --pdf x.pdf" keeps the current
    // year. Stepping `at` past the year lets the test for --pdf below serve both forms.
    if (at < argc && std::strcmp(argv[at], "--pdf") != 0) {
        const std::optional<int> given = yearFrom(argv[at++]);
        if (!given) return planUsage();
        year = *given;
    }
    if (at < argc) {
        // Exactly one argument must follow --pdf. For "--plan 2027 --pdf x.pdf", argc is 5 and
        // `at` is 3, so 3 + 2 fits; a missing file name or a further argument gives the usage
        // text.
        if (std::strcmp(argv[at], "--pdf") != 0 || at + 2 != argc) return planUsage();
        pdf = argv[at + 1];
    }
    std::string error;
    std::optional<planner::YearPlan> plan;
    try {
        plan = planner::readYearPlan(console::filesDirectoryForThisRun(PlannerFiles), year, error);
    } catch (const std::exception& e) {
        error = e.what();
    }
    // A reported failure and a thrown one meet here: both leave the plan empty and their message
    // in `error`.
    if (!plan) {
        std::fprintf(stderr, "tolvara: %s\n", console::printableText(error).c_str());
        return console::ExitStatus::Failure;
    }
    const std::vector<std::string> lines = planner::planLines(*plan);
    if (pdf == nullptr) {
        // The data files are code page 437, as the screen shows them; a terminal takes UTF-8.
        std::string shown;
        for (const std::string& line : lines) shown += console::cp437ToUtf8(line) + '\n';
        const bool written = std::fwrite(shown.data(), 1, shown.size(), stdout) == shown.size();
        // The flush stands first so that it runs even after a short write; buffered output may
        // fail only at this point, for instance on a full disk.
        return std::fflush(stdout) == 0 && written ? console::ExitStatus::Success : console::ExitStatus::Failure;
    }
    auto* save =
        console::pluginFunction<console::SaveTextPdfFunction>(console::PdfPluginFile, console::SaveTextPdfSymbol);
    if (save == nullptr) {
        std::fprintf(stderr, "tolvara: %s\n",
                     console::printableText(console::pluginFailure(console::PdfPluginFile)).c_str());
        return console::ExitStatus::Failure;
    }
    // The title and the blank line under it head every page; the rest goes into two columns.
    std::string body;
    // These lines stay in code page 437, unlike those for the terminal.
    for (std::size_t i = 2; i < lines.size(); ++i) body += lines[i] + '\n';
    try {
        save(lines.front().c_str(), body.c_str(), 2, pdf);
    } catch (const console::RuntimeError& e) {
        std::fprintf(stderr, "tolvara: cannot write the PDF: %s\n", console::printableText(e.what()).c_str());
        return console::ExitStatus::Failure;
    }
    return console::ExitStatus::Success;
}

}  // namespace

int main(int argc, char** argv) {
    // fputs returns a negative number on failure, so the exit status is 0 when the text was
    // written and 1 when not.
    if (planner::asksForHelp(argc, argv)) return static_cast<int>(std::fputs(planner::UsageText.data(), stdout) < 0);
    if (planner::asksForVersion(argc, argv))
        return static_cast<int>(std::fputs(planner::VersionText.data(), stdout) < 0);
    if (argc >= 2 && std::strcmp(argv[1], "--plan") == 0) return writePlan(argc, argv);

    // The planner's own sound setting; unset or empty, the quiz's, which it has always followed.
    console::DeviceSettings settings;
    const char* own = std::getenv("TOLVARA_AUDIO");
    settings.soundName = own != nullptr && *own != '\0' ? "TOLVARA_AUDIO" : "CORVANE_AUDIO";
    settings.sound = std::getenv(settings.soundName);
    settings.filesDirectory = [] { return console::filesDirectoryForThisRun(PlannerFiles); };
    return console::runProgram(argc, argv, settings, [](console::Console& con) { planner::startPlanner(con); });
}
