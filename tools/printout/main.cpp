// corvane-pdf PRINTOUT PDF: a printout file, the bytes as a printer was sent them, drawn as the
// same PDF that the PDF printer makes.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "console/devices/pdf/pdf_printer.hpp"
#include "console/errors.hpp"
#include "dist/version.hpp"

namespace {

constexpr const char* Usage =
    "usage: corvane-pdf PRINTOUT PDF\n"
    "       corvane-pdf --help | --version\n"
    "Draws a printout file (such as corvane.prn) as a PDF on the system's paper size\n"
    "(PAPERSIZE, then /etc/papersize, else Letter). An earlier PDF is replaced only by a\n"
    "complete new one.\n";

// Appends to bytes. On failure it returns false with errno telling why, and bytes may already hold
// the part read before the error.
bool readFile(const char* name, std::string& bytes) {
    std::FILE* file = std::fopen(name, "rb");
    if (file == nullptr) return false;
    char buffer[1 << 16];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
    // fread returns 0 both at the end of the file and on an error, so only ferror tells a complete
    // printout from a broken one.
    const bool failed = std::ferror(file) != 0;
    // fclose may change errno, and the caller prints it, so the value from the read is kept and
    // put back.
    const int err = errno;
    std::fclose(file);
    errno = err;
    return !failed;
}

}  // namespace

// Returns 0 when done, 1 when reading or writing fails, and 2 for a wrong number of arguments.
int main(int argc, char** argv) {
    // An option counts only when it stands alone; with two arguments, both are taken as file
    // names.
    if (argc == 2 && std::string_view(argv[1]) == "--help") {
        std::fputs(Usage, stdout);
        return 0;
    }
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::fputs("corvane-pdf (Corvane and Tolvara " CORVANE_PACKAGE_VERSION ")\n", stdout);
        return 0;
    }
    if (argc != 3) {
        std::fputs(Usage, stderr);
        return 2;
    }
    std::string printout;
    if (!readFile(argv[1], printout)) {
        std::fprintf(stderr, "corvane-pdf: cannot read the printout %s: %s\n", console::printableText(argv[1]).c_str(),
                     std::strerror(errno));
        return 1;
    }
    try {
        console::savePrintoutPdf(printout, argv[2]);
    } catch (const console::RuntimeError& error) {
        std::fprintf(stderr, "corvane-pdf: cannot write the PDF: %s\n", console::printableText(error.what()).c_str());
        return 1;
    }
    return 0;
}
