// Keyboard keys by name (for kvtf-cli) and from typed characters.
#include "calc/keyboard.h"

#include <cctype>
#include <string>

namespace kvtf {
namespace {

// kShifted[i] is what Shift types on the key kUnshifted[i] on a US layout, so the two strings must
// stay the same length and aligned. For example, '(' at index 8 pairs with '9', and '+' at 11
// pairs with '='.
constexpr std::string_view kShifted = "!@#$%^&*()_+{}|:\"<>?~";
constexpr std::string_view kUnshifted = "1234567890-=[]\\;',./`";

struct Named {
  std::string_view name;
  Key key;
};

constexpr Named kNamed[] = {
    {"F1", Key::F1},       {"F2", Key::F2},         {"F3", Key::F3},
    {"F4", Key::F4},       {"Enter", Key::Enter},   {"Space", Key::Space},
    {"Esc", Key::Esc},     {"Delete", Key::Delete}, {"Backspace", Key::Backspace},
    {"Left", Key::Left},   {"Right", Key::Right},   {"Insert", Key::Insert},
    {"Shift", Key::ShiftKey}, {"Ctrl", Key::CtrlKey}, {"Alt", Key::AltKey},
};

}  // namespace

// The checks run in a fixed order: Space, then an upper-case letter (lower case plus shift, so 'E'
// gives 'e'), then a shifted punctuation mark, then a plain letter, digit or unshifted mark. Each
// test casts to unsigned char so that bytes above 127 don't pass a negative value to the ctype
// functions. Tabs, control bytes and anything not handled above give nothing.
std::optional<KeyStroke> key_stroke_for_char(char c) {
  KeyStroke s;
  if (c == ' ') {
    s.key = Key::Space;
    return s;
  }
  if (std::isupper(static_cast<unsigned char>(c))) {
    s.ch = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    s.shift = true;
    return s;
  }
  if (size_t i = kShifted.find(c); i != std::string_view::npos) {
    s.ch = kUnshifted[i];
    s.shift = true;
    return s;
  }
  if (std::isalnum(static_cast<unsigned char>(c)) || kUnshifted.find(c) != std::string_view::npos) {
    s.ch = c;
    return s;
  }
  return std::nullopt;
}

std::optional<KeyStroke> key_stroke_by_name(std::string_view name) {
  bool shift = false, ctrl = false;
  for (;;) {
    // The prefixes may repeat in any order, as in "Ctrl+Shift+a". The size test strips a prefix
    // only when something follows it, so "Shift++" becomes "+", which is Shift with '='. A bare
    // "Shift+" finds no key.
    if (name.size() > 6 && name.substr(0, 6) == "Shift+") {
      shift = true;
      name.remove_prefix(6);
    } else if (name.size() > 5 && name.substr(0, 5) == "Ctrl+") {
      ctrl = true;
      name.remove_prefix(5);
    } else {
      break;
    }
  }
  std::optional<KeyStroke> s;
  // Names are compared exactly, with case, and the later forms are tried only when no name
  // matched.
  for (const Named& n : kNamed)
    if (n.name == name) s = KeyStroke{n.key};
  // "Kp" must be followed by exactly one keypad character. "Kp5" gives the character '5' marked as
  // a keypad key.
  if (!s && name.size() == 3 && name.substr(0, 2) == "Kp" &&
      std::string_view("0123456789.*/-+").find(name[2]) != std::string_view::npos) {
    s = KeyStroke{Key::Char, name[2]};
    s->keypad = true;
  }
  // A single character goes through key_stroke_for_char, so "(" becomes '9' with shift.
  if (!s && name.size() == 1) s = key_stroke_for_char(name[0]);
  if (!s) return std::nullopt;
  // The OR keeps the shift that a character implies, so "A" and "Shift+A" give the same stroke.
  // Ctrl comes only from a prefix.
  s->shift = s->shift || shift;
  s->ctrl = ctrl;
  return s;
}

}  // namespace kvtf
