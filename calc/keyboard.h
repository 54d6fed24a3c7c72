// Keyboard keys as the calculator sees them, independent of the toolkit: the key, its
// unshifted character on a US layout, and the modifiers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kvtf {

enum class Key {
  Char,  // a printable key: see KeyStroke::ch
  F1, F2, F3, F4, Enter, Space, Esc, Delete, Backspace, Left, Right, Insert,
  ShiftKey, CtrlKey, AltKey,
};

struct KeyStroke {
  Key key = Key::Char;
  // For Key::Char: the character of the key without Shift, lower case for letters
  // ('9' for Shift+9, '=' for Shift+=, 'e' for E), one of 0-9 a-z . , - = / ' [ ] \ ; ` * +
  char ch = 0;
  bool shift = false;
  bool ctrl = false;
  bool keypad = false;  // the key is on the numeric keypad (digits, . * / - +)
};

// kvtf-cli names: F1..F4 Enter Space Esc Delete Backspace Left Right Insert Shift Ctrl Alt,
// Shift+X and Ctrl+X for any key X, Kp0..Kp9 Kp. Kp* Kp/ Kp- Kp+, and single characters
// (letters, digits, punctuation; a shifted character of a US layout such as '(' or '!'
// means Shift with its key).
std::optional<KeyStroke> key_stroke_by_name(std::string_view name);

// The key that types c on a US layout (' ' is Space), or nothing for other characters.
std::optional<KeyStroke> key_stroke_for_char(char c);

}  // namespace kvtf
