// The texts of the help windows: the data help (the numerical keys with their inputs and
// defaults, the formula language's functions, operators and brackets) and the function
// help (how to define a function). The main window's help shows both.
#pragma once

#include <string>

namespace kvtf {

std::string data_help_text();
std::string function_help_text();

}  // namespace kvtf
