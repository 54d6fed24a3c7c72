/*
 * Turns one argument into calculator input: "kbd:" names one key stroke, "type:" types each
 * character as a stroke, anything else presses a named key. Returns false on an unknown name or
 * character, before any stroke is sent.
 */
#include "calc/key_arguments.h"

#include <optional>
#include <vector>

#include "calc/tform1.h"

namespace kvtf {

bool apply_key_argument(TForm1& form, std::string_view arg) {
  std::vector<KeyStroke> strokes;
  if (arg.starts_with("kbd:")) {
    const auto stroke = key_stroke_by_name(arg.substr(4));
    if (!stroke) return false;
    strokes.push_back(*stroke);
  } else if (arg.starts_with("type:")) {
    for (char c : arg.substr(5)) {
      const auto stroke = key_stroke_for_char(c);
      if (!stroke) return false;
      strokes.push_back(*stroke);
    }
  } else {
    const auto key = key_by_name(arg);
    if (!key) return false;
    form.press(*key);
    return true;
  }
  for (const KeyStroke& s : strokes) {
    form.key_down(s);
    form.key_up(s);
  }
  return true;
}

}  // namespace kvtf
