#pragma once
// What `tolvara --help` and `tolvara --version` print.
#include <string_view>

namespace planner {

extern const std::string_view UsageText;
extern const std::string_view VersionText;

}  // namespace planner
