#include "tools/questionbank/bank_source.hpp"

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>

#include "console/cp437.hpp"
#include "tools/bible/books.hpp"

namespace questionbank {

using quiz::ChoiceWidth;
using quiz::QuestionRecordFields;
using quiz::QuestionRecordLength;
using quiz::QuestionWidth;
using quiz::ReferenceWidth;
constexpr int Levels = quiz::LevelCount;
constexpr int PerLevel = quiz::RecordsPerLevel;
// The source's key for each field of the record, in the record's order.
constexpr std::array<std::string_view, QuestionRecordFields.size()> Keys = {"q", "a", "b", "c", "d", "answer", "ref"};

std::string Problem::text() const {
    return line == 0 ? file + ": " + reason : file + ":" + std::to_string(line) + ": " + reason;
}

namespace {

// Takes both "\n" and "\r\n" endings. Empty lines are kept, since an index into the result plus
// one is the line number shown in problems.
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
    // A last line without a newline still counts; a text that ends in a newline leaves nothing
    // here, so no extra empty line appears.
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// An empty line counts as blank too.
bool isBlank(std::string_view line) {
    for (char c : line) {
        if (c != ' ' && c != '\t') return false;
    }
    return true;
}

// "key: value" with the one blank after the colon dropped; false when the line is another key.
bool takeValue(const std::string& line, std::string_view key, std::string& value) {
    // The size test makes sure there is a character after the key to look at. The colon test keeps
    // the key "a" from taking "answer: b", whose second character is "n".
    if (line.size() < key.size() + 1 || line.compare(0, key.size(), key) != 0 || line[key.size()] != ':') return false;
    value = line.substr(key.size() + 1);
    // Only one blank goes; further ones stay in the value and count towards its width.
    if (!value.empty() && value[0] == ' ') value.erase(0, 1);
    return true;
}

}  // namespace

// Two kinds of fault are treated differently. A broken structure (wrong level line, missing key)
// ends the reading at once, because later lines could not be matched to fields; a bad value is
// noted and reading goes on, with the question still added. Questions in the result therefore do
// not mean the source was accepted.
ParsedBank parseBankSource(std::string_view text, const std::string& fileName) {
    ParsedBank bank;
    auto problem = [&](int line, const std::string& reason) { bank.problems.push_back({fileName, line, reason}); };
    const std::vector<std::string> lines = splitLines(text);
    int level = 0;
    // Indexed by the level number itself, so slot 0 stays unused. A value of 0 means the level was
    // not met, as line numbers start at 1.
    std::array<int, Levels + 1> levelLine{};
    std::size_t i = 0;
    while (i < lines.size()) {
        const std::string& line = lines[i];
        const int lineNumber = static_cast<int>(i) + 1;
        // Blank and "#" lines are skipped only here, between questions. Inside the seven lines of
        // a question they count as a missing key.
        if (isBlank(line) || line[0] == '#') {
            ++i;
            continue;
        }
        if (line.rfind("level ", 0) == 0) {
            const std::string number = line.substr(6);
            // Levels must come in order with none left out: after level 1 only "level 2" will do.
            // A trailing blank makes the number two characters long and is refused as well.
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
        // The seven fields stand on consecutive lines, so this one number places them all;
        // checkBank finds the reference at line + 6.
        q.line = lineNumber;
        q.level = level;
        bool complete = true;
        // The field and the line advance together, so after the last field i already stands on the
        // line below the question.
        for (std::size_t k = 0; k < Keys.size(); ++k, ++i) {
            const int at = static_cast<int>(i) + 1;
            std::string value;
            // The first test catches a source that ends in the middle of a question; the problem
            // is then put one past the last line.
            if (i >= lines.size() || !takeValue(lines[i], Keys[k], value)) {
                problem(at, "expected \"" + std::string(Keys[k]) + ":\"");
                complete = false;
                break;
            }
            std::size_t bad = 0;
            const auto converted = console::utf8ToCp437(value, &bad);
            if (!converted) {
                // The key's length and 2 more, for the colon and the blank, turn a place in the
                // value into one in the line: for "ref" the shift is 5.
                problem(at, "character at column " + std::to_string(Keys[k].size() + 2 + bad) +
                                " cannot be shown in code page 437");
                // The field keeps its default and the remaining fields are still read, so one run
                // can show several faults of a question.
                continue;
            }
            if (converted->empty()) problem(at, "the field \"" + std::string(Keys[k]) + "\" is empty");
            // Measured after the conversion, when a character takes one byte as it does in the
            // record. In UTF-8 an accented letter would count as two or more.
            if (static_cast<int>(converted->size()) > QuestionRecordFields[k]) {
                problem(at, "\"" + std::string(Keys[k]) + "\" is " + std::to_string(converted->size()) +
                                " characters, longer than its width of " + std::to_string(QuestionRecordFields[k]));
            }
            // k is the place in Keys: 0 is the question, 1 to 4 are the choices, 5 the answer and
            // 6 the reference. Choice "c" has k = 3 and goes to choices[2].
            switch (k) {
                case 0: q.question = *converted; break;
                case 5:
                    // An answer refused here leaves the default 'a' in the question, which cannot
                    // be told from a real 'a' without the problem list.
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
        // As levels cannot be skipped, a missing one was cut off at the end, and the problem is
        // put at the last line. A wrong count is put at the level's own line.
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

// Adds exactly width bytes whatever the text's length: shorter text is filled with blanks, longer
// text is cut without notice. The offsets of all later fields depend on this.
void appendField(std::string& out, const std::string& text, int width) {
    std::string field = text.substr(0, static_cast<std::size_t>(width));
    field.resize(static_cast<std::size_t>(width), ' ');
    out += field;
}

// Takes off blanks and zero bytes alike, so fields padded either way read the same. Blanks that
// ended the text itself are lost with the padding.
std::string trimRight(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    return text;
}

}  // namespace

// Neither widths nor the number of questions are checked here; that is the parser's work. The
// level is not written, so the order of the questions alone carries it.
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

// The first line starts with "#", which the parser skips. Bytes after the last whole record are
// left out.
std::string decompileCategory(std::string_view bytes, int category) {
    std::ostringstream out;
    out << "# Category " << category << ", decompiled\n";
    const std::size_t records = bytes.size() / QuestionRecordLength;
    for (std::size_t r = 0; r < records; ++r) {
        // A record does not hold its level, so the headings come from its position: with 30 a
        // level, record 30, counted from 0, opens level 2.
        if (r % PerLevel == 0) out << "\nlevel " << (r / PerLevel + 1) << "\n";
        std::string_view record = bytes.substr(r * QuestionRecordLength, QuestionRecordLength);
        out << "\n";
        for (std::size_t k = 0; k < Keys.size(); ++k) {
            const std::size_t width = static_cast<std::size_t>(QuestionRecordFields[k]);
            out << Keys[k] << ": " << console::cp437ToUtf8(trimRight(std::string(record.substr(0, width)))) << "\n";
            // Moves the view past this field, so the next one again starts at 0.
            record.remove_prefix(width);
        }
    }
    return out.str();
}

namespace {

// Leaves i on the first character after the digits, where the caller goes on. At least one digit
// is needed.
bool readNumber(std::string_view text, std::size_t& i, int& value) {
    if (i >= text.size() || (std::isdigit(static_cast<unsigned char>(text[i])) == 0)) return false;
    value = 0;
    while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) != 0)) {
        value = value * 10 + (text[i] - '0');
        // Checked after each digit, so value cannot overflow however long the run is: "12345" is
        // refused at its fifth digit.
        if (value > 9999) return false;
        ++i;
    }
    return true;
}

}  // namespace

// Reads from left to right with i as the place reached. For "1 Sam. 17:49-50" the book form and
// its blank are passed first, then 17, the colon, 49, the dash and 50; the numbers are then held
// against the verse table.
std::string referenceProblem(std::string_view reference, const bible::VerseTable& verses) {
    int book = 0;
    std::size_t i = 0;
    for (int b = 1; b <= bible::BookCount; ++b) {
        const std::string_view form = bible::bookAbbreviation(b);
        // The blank after the form is part of the match, so a short form cannot match the mere
        // beginning of a longer one. The size test keeps that look within the text.
        if (reference.size() > form.size() && reference.substr(0, form.size()) == form &&
            reference[form.size()] == ' ') {
            book = b;
            i = form.size() + 1;
            break;
        }
    }
    if (book == 0) return "the reference names no book in the short forms";
    const bible::Book* found = bible::findBook(verses, book);
    if (found == nullptr) return "the verse table has no such book";
    int chapter = 0;
    int first = 0;
    int last = 0;
    // The order of these tests matters: the chapter is read first, then the end is ruled out, and
    // only then does i++ step over the colon to the verse.
    if (!readNumber(reference, i, chapter) || i >= reference.size() || reference[i++] != ':' ||
        !readNumber(reference, i, first)) {
        return "the reference is not of the form \"Book chapter:verse\"";
    }
    // A single verse is treated as a range of one, so the check at the end serves both forms.
    last = first;
    if (i < reference.size() && reference[i] == '-') {
        ++i;
        if (!readNumber(reference, i, last)) return "a verse range needs its last verse";
    }
    if (i != reference.size()) return "the reference has text after its verses";
    const std::string name(bible::fullBookName(book));
    const bible::Chapter* inBook = bible::findChapter(verses, book, chapter);
    if (inBook == nullptr) return name + " has no chapter " + std::to_string(chapter);
    const int count = inBook->verses;
    // The last test refuses a range that runs backwards, such as 17:50-49, even where both verses
    // exist.
    if (first < 1 || last > count || last < first) {
        return name + " " + std::to_string(chapter) + " has verses 1-" + std::to_string(count);
    }
    return {};
}

namespace {

// Runs of blanks shrink to one and those at either end vanish. Punctuation goes without leaving a
// gap, so "lions'" and "lions" fold to the same key, and "first-born" becomes "firstborn".
std::string folded(std::string_view text) {
    std::string out;
    bool blank = false;
    for (unsigned char c : text) {
        if (std::isalnum(c) != 0) {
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

std::vector<Problem> checkBank(const std::vector<NamedBank>& bank, const bible::VerseTable& verses) {
    std::vector<Problem> problems;
    std::map<std::string, std::string> seen;  // folded question -> where it first stood
    for (const auto& file : bank) {
        for (const auto& q : file.questions) {
            const std::string key = folded(q.question);
            const std::string where = file.file + ":" + std::to_string(q.line);
            // emplace leaves an existing entry alone, so a third copy also points to the first.
            // The map spans the files, so repeats between categories are found too.
            auto [it, inserted] = seen.emplace(key, where);
            if (!inserted) problems.push_back({file.file, q.line, "the same question as " + it->second});
            const std::string refProblem = referenceProblem(q.reference, verses);
            if (!refProblem.empty()) problems.push_back({file.file, q.line + 6, refProblem});
        }
        for (int level = 1; level <= Levels; ++level) {
            // One answer letter per question of this level, in file order; the three checks below
            // work on this string alone.
            std::string letters;
            int levelLine = 0;
            for (const auto& q : file.questions) {
                if (q.level != level) continue;
                // Must come before the letter is added: an empty string marks the first question
                // of the level, whose line stands for the whole level in the problems.
                if (letters.empty()) levelLine = q.line;
                letters += q.answer;
            }
            if (letters.empty()) continue;
            for (char letter = 'a'; letter <= 'd'; ++letter) {
                const auto count = std::count(letters.begin(), letters.end(), letter);
                // A quarter of the answers rounded down, and below it rounded up. Of 30 answers
                // each letter may stand 7 or 8 times.
                const int low = static_cast<int>(letters.size()) / 4;
                const int high = (static_cast<int>(letters.size()) + 3) / 4;
                if (count < low || count > high) {
                    problems.push_back({file.file, levelLine,
                                        "level " + std::to_string(level) + " has the answer " + std::string(1, letter) +
                                            " " + std::to_string(count) + " times; spread the letters evenly"});
                }
            }
            // k counts from 0 and is the last of the three, so the questions counted from 1 are k
            // - 1 to k + 1: k = 6 gives "5-7". Four alike in a row give two problems.
            for (std::size_t k = 2; k < letters.size(); ++k) {
                if (letters[k] == letters[k - 1] && letters[k] == letters[k - 2]) {
                    problems.push_back({file.file, levelLine,
                                        "level " + std::to_string(level) + " has three answers " +
                                            std::string(1, letters[k]) + " in a row (questions " +
                                            std::to_string(k - 1) + "-" + std::to_string(k + 1) + ")"});
                }
            }
            // A cycle of two to four letters kept up for eight answers is a pattern a player sees.
            for (std::size_t period = 2; period <= 4; ++period) {
                // Adding on the left avoids an unsigned wrap when there are fewer than eight
                // letters; the loop then does not run.
                for (std::size_t start = 0; start + 8 <= letters.size(); ++start) {
                    bool cycle = true;
                    for (std::size_t k = start + period; k < start + 8 && cycle; ++k) {
                        cycle = letters[k] == letters[k - period];
                    }
                    if (cycle) {
                        // Only the first place is told for each period. "abababab" has period 2
                        // and also 4, so it is reported under both.
                        problems.push_back({file.file, levelLine,
                                            "level " + std::to_string(level) + " repeats a cycle of " +
                                                std::to_string(period) + " answer letters from question " +
                                                std::to_string(start + 1)});
                        break;
                    }
                }
            }
        }
    }
    return problems;
}

// Category 2, record 31 gives "Question 2-31", "Choice a of 2-31", answer 'c' and "Ref 2:31", so a
// test can tell from the text which record it was given.
std::string fixtureCategory(int category) {
    std::vector<SourceQuestion> questions;
    for (int r = 1; r <= quiz::RecordsPerFile; ++r) {
        SourceQuestion q;
        const std::string where = std::to_string(category) + "-" + std::to_string(r);
        q.level = (r - 1) / PerLevel + 1;
        q.question = "Question " + where;
        for (int c = 0; c < quiz::ChoiceCount; ++c)
            q.choices[c] = std::string("Choice ") + static_cast<char>('a' + c) + " of " + where;
        q.answer = static_cast<char>('a' + (r - 1) % quiz::ChoiceCount);
        q.reference = "Ref " + std::to_string(category) + ":" + std::to_string(r);
        questions.push_back(q);
    }
    return compileCategory(questions);
}

}  // namespace questionbank
