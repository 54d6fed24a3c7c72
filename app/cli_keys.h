// `kvtf-cli keys`: presses keypad buttons, keyboard keys and typed text on the
// calculator and prints its display (or every panel field).
#pragma once

#include <string>
#include <vector>

namespace kvtf {

int run_keys(const std::vector<std::string>& args);

}  // namespace kvtf
