// Which keypad buttons a keyboard key stands for outside formula-line mode.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "calc/key_id.h"
#include "calc/keyboard.h"

namespace kvtf {

struct KeyboardAction {
  std::vector<KeyId> clicks;   // buttons clicked in order
  std::optional<KeyId> shown;  // button shown pressed while the key is down
};

KeyboardAction map_key(const KeyStroke& stroke, std::string_view shiftState);

}  // namespace kvtf
