#pragma once
// What `corvane --help` and `corvane --version` print.
#include <string_view>

namespace quiz {

extern const std::string_view UsageText;
extern const std::string_view VersionText;

// The one argument -h or --help, -V or --version: with anything beside it, it is no request.
bool asksForHelp(int argc, char** argv);
bool asksForVersion(int argc, char** argv);

}  // namespace quiz
