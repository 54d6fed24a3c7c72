// The keyboard map of the main window as a help text: every key outside and inside
// formula-line mode, and the shortcuts of the menus.
#pragma once

#include <string>

namespace kvtf {

std::string keyboard_help_text();

}  // namespace kvtf
