// The question bank tool: readable sources in, the five fixed-record category files out.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "dist/version.hpp"
#include "tools/questionbank/answer_echo.hpp"
#include "tools/questionbank/bank_source.hpp"

namespace {

bool readFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << path << ": cannot be read\n";
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

// Replaces what the file held. A failed open needs no test of its own, since writing to a stream
// that did not open leaves it failed as well.
bool writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) {
        std::cerr << path << ": cannot be written\n";
        return false;
    }
    return true;
}

// Exit status 2 marks a wrong call, apart from the 1 for a file or bank that fails.
int usage() {
    std::cerr << "usage: corvane-bank compile SOURCE OUTPUT\n"
                 "       corvane-bank decompile CATEGORY-FILE OUTPUT\n"
                 "       corvane-bank check [--echoes] VERSE-TABLE SOURCE...\n"
                 "       corvane-bank fixture DIRECTORY\n"
                 "       corvane-bank --version\n";
    return 2;
}

// Turns the problem list into the exit status: 0 when it is empty, otherwise 1.
int report(const std::vector<questionbank::Problem>& problems) {
    for (const auto& p : problems) std::cerr << p.text() << "\n";
    return problems.empty() ? 0 : 1;
}

}  // namespace

// Each command tests its own argument count and returns from its own block, so a known command
// with the wrong count falls through to the usage text at the end.
int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--version") {
        std::cout << "corvane-bank (Corvane and Tolvara " CORVANE_PACKAGE_VERSION ")\n";
        return 0;
    }
    if (argc < 3) return usage();
    const std::string command = argv[1];
    if (command == "compile" && argc == 4) {
        std::string text;
        if (!readFile(argv[2], text)) return 1;
        const auto bank = questionbank::parseBankSource(text, argv[2]);
        // Stops before writeFile, so a source with problems leaves an existing output as it was.
        if (report(bank.problems) != 0) return 1;
        return writeFile(argv[3], questionbank::compileCategory(bank.questions)) ? 0 : 1;
    }
    if (command == "decompile" && argc == 4) {
        std::string bytes;
        if (!readFile(argv[2], bytes)) return 1;
        // An empty file passes, as 0 is a whole number of records too.
        if (bytes.size() % quiz::QuestionRecordLength != 0) {
            std::cerr << argv[2] << ": " << bytes.size() << " bytes is not a whole number of records\n";
            return 1;
        }
        const std::string name = std::filesystem::path(argv[2]).stem().string();
        // The category comes from the file name: "cat3.dat" has the stem "cat3" and gives 3, while
        // "bank.dat" gives 0.
        const int category = name.size() == 4 && name.rfind("cat", 0) == 0 ? name[3] - '0' : 0;
        return writeFile(argv[3], questionbank::decompileCategory(bytes, category)) ? 0 : 1;
    }
    if (command == "check" && argc >= 4) {
        // --echoes also lists right choices that repeat their question's words; they are for a
        // person to judge and do not fail the check.
        const bool echoes = std::string(argv[2]) == "--echoes";
        const int table = echoes ? 3 : 2;
        // The option moves the table one place on, so the count is tested again: "check --echoes
        // TABLE" has four arguments but no source.
        if (argc < table + 2) return usage();
        std::string tableText;
        if (!readFile(argv[table], tableText)) return 1;
        std::string error;
        const auto verses = bible::parseVerseTable(tableText, error);
        if (!verses) {
            std::cerr << argv[table] << ": " << error << "\n";
            return 1;
        }
        std::vector<questionbank::NamedBank> bank;
        std::vector<questionbank::Problem> problems;
        for (int i = table + 1; i < argc; ++i) {
            std::string text;
            if (!readFile(argv[i], text)) return 1;
            auto parsed = questionbank::parseBankSource(text, argv[i]);
            // Parse problems are collected and the file still joins the bank, so one run reports
            // on all the sources. An unreadable file ends the run at once.
            problems.insert(problems.end(), parsed.problems.begin(), parsed.problems.end());
            bank.push_back({argv[i], std::move(parsed.questions)});
        }
        // Takes the whole bank in one call, because a question may be repeated in another file.
        const auto found = questionbank::checkBank(bank, *verses);
        problems.insert(problems.end(), found.begin(), found.end());
        if (echoes) {
            for (const auto& echo : questionbank::listAnswerEchoes(bank))
                std::cout << "warning: " << echo.text() << "\n";
        }
        if (problems.empty()) std::cout << "question bank: " << bank.size() << " files pass every check\n";
        return report(problems);
    }
    if (command == "fixture" && argc == 3) {
        // A directory that is already there is accepted, and its category files are overwritten.
        std::filesystem::create_directories(argv[2]);
        for (int category = 1; category <= quiz::CategoryCount; ++category) {
            const auto path = std::filesystem::path(argv[2]) / ("cat" + std::to_string(category) + ".dat");
            if (!writeFile(path.string(), questionbank::fixtureCategory(category))) return 1;
        }
        return 0;
    }
    return usage();
}
