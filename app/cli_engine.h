// The engine commands of kvtf-cli: `eval`, `code`, `levels` and `derive`, with the engine set up as
// the calculator sets it up at start-up.
#pragma once

#include <string>
#include <vector>

namespace kvtf {

int run_eval(const std::vector<std::string>& args);
int run_code(const std::vector<std::string>& args);
int run_levels(const std::vector<std::string>& args);
int run_derive(const std::vector<std::string>& args);

}  // namespace kvtf
