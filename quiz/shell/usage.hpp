#pragma once
// What `corvane --help` and `corvane --version` print.
#include <string_view>

namespace quiz {

extern const std::string_view UsageText;
extern const std::string_view VersionText;

}  // namespace quiz
