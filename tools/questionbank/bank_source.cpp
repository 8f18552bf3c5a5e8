#include "tools/questionbank/bank_source.hpp"

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>

#include "console/cp437.hpp"

namespace questionbank {

std::string Problem::text() const { return file + ":" + std::to_string(line) + ": " + reason; }

namespace {

std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

bool isBlank(std::string_view line) {
    for (char c : line) {
        if (c != ' ' && c != '\t') return false;
    }
    return true;
}

// "key: value" with the one blank after the colon dropped; false when the line is another key.
bool takeValue(const std::string& line, std::string_view key, std::string& value) {
    if (line.size() < key.size() + 1 || line.compare(0, key.size(), key) != 0 || line[key.size()] != ':') return false;
    value = line.substr(key.size() + 1);
    if (!value.empty() && value[0] == ' ') value.erase(0, 1);
    return true;
}

}  // namespace

ParsedBank parseBankSource(std::string_view text, const std::string& fileName) {
    ParsedBank bank;
    auto problem = [&](int line, const std::string& reason) { bank.problems.push_back({fileName, line, reason}); };
    const std::vector<std::string> lines = splitLines(text);
    int level = 0;
    std::array<int, Levels + 1> levelLine{};
    std::size_t i = 0;
    static constexpr std::array<std::string_view, 7> Keys = {"q", "a", "b", "c", "d", "answer", "ref"};
    static constexpr std::array<int, 7> Widths = {QuestionWidth, ChoiceWidth, ChoiceWidth, ChoiceWidth,
                                                  ChoiceWidth,   1,           ReferenceWidth};
    while (i < lines.size()) {
        const std::string& line = lines[i];
        const int lineNumber = static_cast<int>(i) + 1;
        if (isBlank(line) || line[0] == '#') {
            ++i;
            continue;
        }
        if (line.rfind("level ", 0) == 0) {
            const std::string number = line.substr(6);
            if (number.size() != 1 || number[0] - '0' != level + 1) {
                problem(lineNumber, "expected \"level " + std::to_string(level + 1) + "\"");
                return bank;
            }
            level = number[0] - '0';
            levelLine[level] = lineNumber;
            ++i;
            continue;
        }
        if (level == 0) {
            problem(lineNumber, "a question before the first \"level\" line");
            return bank;
        }
        SourceQuestion q;
        q.line = lineNumber;
        q.level = level;
        bool complete = true;
        for (std::size_t k = 0; k < Keys.size(); ++k, ++i) {
            const int at = static_cast<int>(i) + 1;
            std::string value;
            if (i >= lines.size() || !takeValue(lines[i], Keys[k], value)) {
                problem(at, "expected \"" + std::string(Keys[k]) + ":\"");
                complete = false;
                break;
            }
            std::size_t bad = 0;
            const auto converted = console::utf8ToCp437(value, &bad);
            if (!converted) {
                problem(at, "character at column " + std::to_string(Keys[k].size() + 2 + bad) +
                                " cannot be shown in code page 437");
                continue;
            }
            if (converted->empty()) problem(at, "the field \"" + std::string(Keys[k]) + "\" is empty");
            if (static_cast<int>(converted->size()) > Widths[k]) {
                problem(at, "\"" + std::string(Keys[k]) + "\" is " + std::to_string(converted->size()) +
                                " characters, longer than its width of " + std::to_string(Widths[k]));
            }
            switch (k) {
                case 0: q.question = *converted; break;
                case 5:
                    if (converted->size() != 1 || (*converted)[0] < 'a' || (*converted)[0] > 'd') {
                        problem(at, "the answer must be one of the letters a, b, c, d");
                    } else {
                        q.answer = (*converted)[0];
                    }
                    break;
                case 6: q.reference = *converted; break;
                default: q.choices[k - 1] = *converted; break;
            }
        }
        if (!complete) return bank;
        bank.questions.push_back(std::move(q));
    }
    std::array<int, Levels + 1> counts{};
    for (const auto& q : bank.questions) ++counts[q.level];
    for (int l = 1; l <= Levels; ++l) {
        if (levelLine[l] == 0) {
            problem(static_cast<int>(lines.size()), "level " + std::to_string(l) + " is missing");
        } else if (counts[l] != PerLevel) {
            problem(levelLine[l], "level " + std::to_string(l) + " has " + std::to_string(counts[l]) +
                                      " questions, not " + std::to_string(PerLevel));
        }
    }
    return bank;
}

namespace {

void appendField(std::string& out, const std::string& text, int width) {
    std::string field = text.substr(0, static_cast<std::size_t>(width));
    field.resize(static_cast<std::size_t>(width), ' ');
    out += field;
}

std::string trimRight(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    return text;
}

}  // namespace

std::string compileCategory(const std::vector<SourceQuestion>& questions) {
    std::string out;
    for (const auto& q : questions) {
        appendField(out, q.question, QuestionWidth);
        for (const auto& choice : q.choices) appendField(out, choice, ChoiceWidth);
        out += q.answer;
        appendField(out, q.reference, ReferenceWidth);
    }
    return out;
}

std::string decompileCategory(std::string_view bytes, int category) {
    std::ostringstream out;
    out << "# Category " << category << ", decompiled\n";
    const std::size_t records = bytes.size() / RecordLength;
    for (std::size_t r = 0; r < records; ++r) {
        if (r % PerLevel == 0) out << "\nlevel " << (r / PerLevel + 1) << "\n";
        const std::string_view record = bytes.substr(r * RecordLength, RecordLength);
        auto field = [&](std::size_t offset, std::size_t width) {
            return console::cp437ToUtf8(trimRight(std::string(record.substr(offset, width))));
        };
        out << "\nq: " << field(0, 80) << "\n";
        out << "a: " << field(80, 30) << "\nb: " << field(110, 30) << "\nc: " << field(140, 30)
            << "\nd: " << field(170, 30) << "\n";
        out << "answer: " << field(200, 1) << "\nref: " << field(201, 13) << "\n";
    }
    return out.str();
}

VerseTable parseVerseTable(std::string_view text) {
    VerseTable table;
    for (const std::string& line : splitLines(text)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string book;
        std::string name;
        std::string chapter;
        std::string verses;
        std::getline(fields, book, '\t');
        std::getline(fields, name, '\t');
        std::getline(fields, chapter, '\t');
        std::getline(fields, verses, '\t');
        const int bookNumber = std::stoi(book);
        if (static_cast<int>(table.bookNames.size()) < bookNumber) {
            table.bookNames.resize(static_cast<std::size_t>(bookNumber));
            table.versesPerChapter.resize(static_cast<std::size_t>(bookNumber));
        }
        table.bookNames[bookNumber - 1] = name;
        table.versesPerChapter[bookNumber - 1].push_back(std::stoi(verses));
    }
    return table;
}

namespace {

// The short book forms the references use, in canonical order.
constexpr std::array<std::string_view, 66> BookForms = {
    "Gen.",     "Ex.",      "Lev.",     "Num.",  "Deut.",    "Josh.",   "Judg.",    "Ruth",     "1 Sam.",
    "2 Sam.",   "1 Kings",  "2 Kings",  "1 Chr.", "2 Chr.",  "Ezra",    "Neh.",     "Esth.",    "Job",
    "Ps.",      "Prov.",    "Eccl.",    "Song",  "Isa.",     "Jer.",    "Lam.",     "Ezek.",    "Dan.",
    "Hos.",     "Joel",     "Amos",     "Obad.", "Jonah",    "Mic.",    "Nah.",     "Hab.",     "Zeph.",
    "Hag.",     "Zech.",    "Mal.",     "Matt.", "Mark",     "Luke",    "John",     "Acts",     "Rom.",
    "1 Cor.",   "2 Cor.",   "Gal.",     "Eph.",  "Phil.",    "Col.",    "1 Thess.", "2 Thess.", "1 Tim.",
    "2 Tim.",   "Titus",    "Philem.",  "Heb.",  "James",    "1 Pet.",  "2 Pet.",   "1 John",   "2 John",
    "3 John",   "Jude",     "Rev.",
};

bool readNumber(std::string_view text, std::size_t& i, int& value) {
    if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    value = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        value = value * 10 + (text[i] - '0');
        if (value > 9999) return false;
        ++i;
    }
    return true;
}

}  // namespace

std::string referenceProblem(std::string_view reference, const VerseTable& verses) {
    int book = 0;
    std::size_t i = 0;
    for (int b = 0; b < 66; ++b) {
        const std::string_view form = BookForms[b];
        if (reference.size() > form.size() && reference.substr(0, form.size()) == form && reference[form.size()] == ' ') {
            book = b + 1;
            i = form.size() + 1;
            break;
        }
    }
    if (book == 0) return "the reference names no book in the short forms";
    if (book > static_cast<int>(verses.versesPerChapter.size())) return "the verse table has no such book";
    int chapter = 0;
    int first = 0;
    int last = 0;
    if (!readNumber(reference, i, chapter) || i >= reference.size() || reference[i++] != ':' ||
        !readNumber(reference, i, first)) {
        return "the reference is not of the form \"Book chapter:verse\"";
    }
    last = first;
    if (i < reference.size() && reference[i] == '-') {
        ++i;
        if (!readNumber(reference, i, last)) return "a verse range needs its last verse";
    }
    if (i != reference.size()) return "the reference has text after its verses";
    const auto& chapters = verses.versesPerChapter[book - 1];
    if (chapter < 1 || chapter > static_cast<int>(chapters.size())) {
        return verses.bookNames[book - 1] + " has no chapter " + std::to_string(chapter);
    }
    const int count = chapters[chapter - 1];
    if (first < 1 || last > count || last < first) {
        return verses.bookNames[book - 1] + " " + std::to_string(chapter) + " has verses 1-" + std::to_string(count);
    }
    return {};
}

namespace {

std::string folded(std::string_view text) {
    std::string out;
    bool blank = false;
    for (unsigned char c : text) {
        if (std::isalnum(c)) {
            if (blank && !out.empty()) out += ' ';
            blank = false;
            out += static_cast<char>(std::tolower(c));
        } else if (c == ' ') {
            blank = true;
        }
    }
    return out;
}

}  // namespace

std::vector<Problem> checkBank(const std::vector<NamedBank>& bank, const VerseTable& verses) {
    std::vector<Problem> problems;
    std::map<std::string, std::string> seen;  // folded question -> where it first stood
    for (const auto& file : bank) {
        for (const auto& q : file.questions) {
            const std::string key = folded(q.question);
            const std::string where = file.file + ":" + std::to_string(q.line);
            auto [it, inserted] = seen.emplace(key, where);
            if (!inserted) problems.push_back({file.file, q.line, "the same question as " + it->second});
            const std::string refProblem = referenceProblem(q.reference, verses);
            if (!refProblem.empty()) problems.push_back({file.file, q.line + 6, refProblem});
        }
        for (int level = 1; level <= Levels; ++level) {
            std::string letters;
            int levelLine = 0;
            for (const auto& q : file.questions) {
                if (q.level != level) continue;
                if (letters.empty()) levelLine = q.line;
                letters += q.answer;
            }
            if (letters.empty()) continue;
            for (char letter = 'a'; letter <= 'd'; ++letter) {
                const auto count = std::count(letters.begin(), letters.end(), letter);
                const int low = static_cast<int>(letters.size()) / 4;
                const int high = (static_cast<int>(letters.size()) + 3) / 4;
                if (count < low || count > high) {
                    problems.push_back({file.file, levelLine, "level " + std::to_string(level) + " has the answer " +
                                                                  std::string(1, letter) + " " + std::to_string(count) +
                                                                  " times; spread the letters evenly"});
                }
            }
            for (std::size_t k = 2; k < letters.size(); ++k) {
                if (letters[k] == letters[k - 1] && letters[k] == letters[k - 2]) {
                    problems.push_back({file.file, levelLine, "level " + std::to_string(level) +
                                                                  " has three answers " + std::string(1, letters[k]) +
                                                                  " in a row (questions " + std::to_string(k - 1) +
                                                                  "-" + std::to_string(k + 1) + ")"});
                }
            }
            // A cycle of two to four letters kept up for eight answers is a pattern a player sees.
            for (std::size_t period = 2; period <= 4; ++period) {
                for (std::size_t start = 0; start + 8 <= letters.size(); ++start) {
                    bool cycle = true;
                    for (std::size_t k = start + period; k < start + 8 && cycle; ++k) {
                        cycle = letters[k] == letters[k - period];
                    }
                    if (cycle) {
                        problems.push_back({file.file, levelLine, "level " + std::to_string(level) +
                                                                      " repeats a cycle of " + std::to_string(period) +
                                                                      " answer letters from question " +
                                                                      std::to_string(start + 1)});
                        break;
                    }
                }
            }
        }
    }
    return problems;
}

std::string fixtureCategory(int category) {
    std::vector<SourceQuestion> questions;
    for (int r = 1; r <= Levels * PerLevel; ++r) {
        SourceQuestion q;
        const std::string where = std::to_string(category) + "-" + std::to_string(r);
        q.level = (r - 1) / PerLevel + 1;
        q.question = "Question " + where;
        for (int c = 0; c < 4; ++c) q.choices[c] = std::string("Choice ") + static_cast<char>('a' + c) + " of " + where;
        q.answer = static_cast<char>('a' + (r - 1) % 4);
        q.reference = "Ref " + std::to_string(category) + ":" + std::to_string(r);
        questions.push_back(q);
    }
    return compileCategory(questions);
}

}  // namespace questionbank
