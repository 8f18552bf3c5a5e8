/*
 * Runs the poppler tools through the shell and parses their output into page sizes, fonts, words
 * and lines. pdfPageLines rebuilds the lines from word positions, and printoutTextPages cuts raw
 * printer bytes into the same shape, pages of 66 right-trimmed UTF-8 lines, so that the two can be
 * compared. Only popplerInstalled looks at an exit status; in the other helpers a tool that is not
 * there shows up as zeros or empty lists, so ask popplerInstalled first.
 */
#pragma once
// Tests read a PDF back as a person's tools would: poppler's pdftotext, pdfinfo and pdffonts.
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "console/cp437.hpp"
#include "console/devices/pdf/pdf_render.hpp"

namespace console::pdf_readback {

// status stays -1 when the command could not be started or did not exit normally, for example when
// a signal killed it.
struct CommandResult {
    int status = -1;
    std::string out;  // standard output
};

// Reads the output to its end before pclose, so the command is not cut off while still writing.
// The bytes are appended by count, which keeps form feeds and zero bytes.
inline CommandResult run(const std::string& command) {
    CommandResult result;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

inline bool popplerInstalled() {
    // The && chain stops at the first tool that is not found, and its non-zero status becomes that
    // of the whole command.
    return run("command -v pdftotext && command -v pdfinfo && command -v pdffonts").status == 0;
}

struct PdfInfo {
    int pages = 0;
    double widthPt = 0;
    double heightPt = 0;
};

inline PdfInfo pdfInfo(const std::filesystem::path& pdf) {
    // The single quotes let the path contain blanks; the path itself must not contain a single
    // quote. The other helpers quote in the same way.
    const std::string out = run("pdfinfo '" + pdf.string() + "' 2>&1").out;
    PdfInfo info;
    std::smatch m;
    if (std::regex_search(out, m, std::regex(R"(Pages:\s+(\d+))"))) info.pages = std::stoi(m[1]);
    // "Page size: 612 x 792 pts" gives 612 and 792. Without a match the fields keep their zeros.
    if (std::regex_search(out, m, std::regex(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)"))) {
        info.widthPt = std::stod(m[1]);
        info.heightPt = std::stod(m[2]);
    }
    return info;
}

// The names of the embedded fonts, without their subset tags.
inline std::vector<std::string> pdfFonts(const std::filesystem::path& pdf) {
    std::istringstream out(run("pdffonts '" + pdf.string() + "' 2>&1").out);
    std::vector<std::string> names;
    std::string line;
    for (int n = 0; std::getline(out, line); ++n) {
        if (n < 2 || line.empty()) continue;  // the heading and its rule
        std::string name = line.substr(0, line.find(' '));
        // A subset tag is six letters and a plus sign: "ABCDEF+Mono" becomes "Mono".
        if (name.size() > 7 && name[6] == '+') name.erase(0, 7);
        names.push_back(name);
    }
    return names;
}

// Each page's text as pdftotext -layout gives it.
inline std::vector<std::string> layoutPages(const std::filesystem::path& pdf) {
    const std::string out = run("pdftotext -layout '" + pdf.string() + "' - 2>/dev/null").out;
    std::vector<std::string> pages;
    std::size_t start = 0;
    // pdftotext ends each page with a form feed, so "A\fB\f" gives two pages and whatever follows
    // the last form feed is not counted as one.
    for (std::size_t ff; (ff = out.find('\f', start)) != std::string::npos; start = ff + 1) {
        pages.push_back(out.substr(start, ff - start));
    }
    return pages;
}

inline std::string rightTrimmed(std::string line) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

inline std::string unescapeXml(std::string text) {
    // &amp; has to come last: "&amp;lt;" stands for the text "&lt;", and decoding the ampersand
    // first would turn it into "<".
    static const std::pair<const char*, const char*> Entities[] = {{"&lt;", "<"},   {"&gt;", ">"},  {"&quot;", "\""},
                                                                   {"&apos;", "'"}, {"&#39;", "'"}, {"&amp;", "&"}};
    for (const auto& [entity, ch] : Entities) {
        for (std::size_t at; (at = text.find(entity)) != std::string::npos;) text.replace(at, std::strlen(entity), ch);
    }
    return text;
}

// Positions are in points and y grows down the page, so pdfPageLines can turn yMinPt into a line
// number. The text is UTF-32 so that its size is the number of columns it fills.
struct PdfWord {
    std::size_t page = 0;  // from 0
    double xMinPt = 0;
    double yMinPt = 0;
    double xMaxPt = 0;
    std::u32string text;
};

// Expects valid UTF-8. A sequence cut off by the end of the text is decoded from the bytes that
// are there, without reading past the end.
inline std::u32string decodeUtf8(const std::string& text) {
    std::u32string chars;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // The shift keeps just the lead byte's data bits: 0x1F for two bytes, 0x0F for three, 0x07
        // for four. For C3 A9 the lead gives 3, and 3 << 6 joined with 0x29 is 0xE9.
        char32_t ch = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length && i + k < text.size(); ++k) ch = (ch << 6) | (text[i + k] & 0x3F);
        chars += ch;
        i += static_cast<std::size_t>(length);
    }
    return chars;
}

// Every word that pdftotext finds, with its box; the number of pages goes to *pages.
inline std::vector<PdfWord> pdfWords(const std::filesystem::path& pdf, std::size_t* pages = nullptr) {
    const std::string out = run("pdftotext -bbox '" + pdf.string() + "' - 2>/dev/null").out;
    // The pattern matches either a word or the start of a page, so one pass meets both in document
    // order and the page count is right for the words that follow.
    static const std::regex Word(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)"[^>]*>([^<]*)</word>|<page )re");
    std::vector<PdfWord> words;
    std::size_t page = 0;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), Word); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        if (!m[1].matched) {
            ++page;
            continue;
        }
        // A page's tag comes before its words, so page is at least 1 here.
        words.push_back({page - 1, std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), decodeUtf8(unescapeXml(m[4]))});
    }
    if (pages != nullptr) *pages = page;
    return words;
}

// The PDF's pages as 66 lines of 12-pitch text each (UTF-8, right-trimmed), rebuilt from where
// pdftotext finds each word: on paper of this size the page of continuous paper is centred.
inline std::vector<std::vector<std::string>> pdfPageLines(const std::filesystem::path& pdf, PaperSize paper) {
    // 576 points are 96 columns of 6 points, and 792 are 66 lines of 12. Paper of 612 x 792 gives
    // a left edge of 18 and a top of 0; narrower paper keeps the 18.
    const double leftPt = std::max(18.0, (paper.widthPt - 576) / 2);
    const double topPt = (paper.heightPt - 792) / 2;
    std::size_t pageCount = 0;
    const std::vector<PdfWord> words = pdfWords(pdf, &pageCount);
    std::vector<std::vector<std::u32string>> pages(pageCount, std::vector<std::u32string>(66));
    for (const PdfWord& word : words) {
        const long column = std::lround((word.xMinPt - leftPt) / 6);
        const long line = std::lround((word.yMinPt - topPt) / 12);
        // Words above or below the 66 lines, or left of the first column, are dropped.
        if (line < 0 || line >= 66 || column < 0) continue;
        std::u32string& text = pages[word.page][static_cast<std::size_t>(line)];
        const std::size_t at = static_cast<std::size_t>(column);
        // The line grows with blanks up to the word's end, and the word then replaces the blanks
        // in its place, so words may arrive in any order.
        if (text.size() < at + word.text.size()) text.resize(at + word.text.size(), U' ');
        text.replace(at, word.text.size(), word.text);
    }
    std::vector<std::vector<std::string>> result;
    for (const auto& page : pages) {
        std::vector<std::string> lines;
        for (const std::u32string& text : page) {
            std::string utf8;
            for (char32_t ch : text) appendUtf8(utf8, ch);
            lines.push_back(rightTrimmed(utf8));
        }
        result.push_back(lines);
    }
    return result;
}

// What a printout's pages say with the printer's escape codes gone (ESC and the byte after it),
// split at CR LF into pages of 66 lines, in UTF-8 and right-trimmed.
inline std::vector<std::vector<std::string>> printoutTextPages(const std::string& bytes) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\x1B') {
            // Skips the byte after ESC. If ESC is the last byte, the loop simply ends.
            ++i;
            continue;
        }
        text += bytes[i];
    }
    std::vector<std::vector<std::string>> pages;
    std::size_t start = 0;
    // Only text closed by CR LF becomes a line; what follows the last one is left out.
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        // A page is opened only when a line needs it, so 66 lines make one page and 67 make two.
        if (pages.empty() || pages.back().size() == 66) pages.emplace_back();
        pages.back().push_back(rightTrimmed(cp437ToUtf8(text.substr(start, end - start))));
    }
    // Fills the last page up with empty lines, so that it has 66 like the pages of pdfPageLines.
    if (!pages.empty()) pages.back().resize(66);
    return pages;
}

}  // namespace console::pdf_readback
