// Keys by the names of `kvtf-cli keys` and `kvtf --screenshot`: a keypad button ("7",
// "sin", "XsE"), "kbd:NAME" for one keyboard key, "type:TEXT" for each character typed.
#pragma once

#include <string_view>

#include "calc/tform1.h"

namespace kvtf {

// Sends the named key(s) to the calculator; false for a name no key has.
bool press_named(TForm1& form, std::string_view name);

}  // namespace kvtf
