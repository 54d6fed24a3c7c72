// One key argument of `kvtf-cli keys` and `kvtf --screenshot`: a keypad key by name,
// `kbd:NAME` for one keyboard key, `type:TEXT` for the keys that type each character.
#pragma once

#include <string_view>

namespace kvtf {

class TForm1;

// Sends the key(s) to the calculator; false for an argument that names no key (nothing
// of it is sent).
bool apply_key_argument(TForm1& form, std::string_view arg);

}  // namespace kvtf
