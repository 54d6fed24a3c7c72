/*
 * Turns a key name into calculator input: "kbd:" and "type:" names become key strokes, each sent
 * as a key-down then key-up, and any other name presses a keypad button.
 */
#include "calc/named_keys.h"

namespace kvtf {
namespace {

void send_stroke(TForm1& form, const KeyStroke& stroke) {
  form.key_down(stroke);
  form.key_up(stroke);
}

}  // namespace

bool press_named(TForm1& form, std::string_view name) {
  if (name.starts_with("kbd:")) {
    const auto stroke = key_stroke_by_name(name.substr(4));
    if (stroke) send_stroke(form, *stroke);
    return stroke.has_value();
  }
  if (name.starts_with("type:")) {
    for (char c : name.substr(5)) {
      const auto stroke = key_stroke_for_char(c);
      // A character with no stroke ends with false, but the characters before it have already been
      // typed.
      if (!stroke) return false;
      send_stroke(form, *stroke);
    }
    return true;
  }
  const auto key = key_by_name(name);
  if (key) form.press(*key);
  return key.has_value();
}

}  // namespace kvtf
