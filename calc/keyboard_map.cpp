// The keyboard map of the calculator outside formula-line mode.
#include "calc/keyboard_map.h"

namespace kvtf {

KeyboardAction map_key(const KeyStroke& s, std::string_view shiftState) {
  using K = KeyId;
  // one(k) clicks k once and shows k pressed. An empty KeyboardAction{} clicks nothing and shows
  // nothing, so the key is ignored.
  auto one = [](K k) { return KeyboardAction{{k}, k}; };
  switch (s.key) {
    case Key::F1: return one(K::EF);
    case Key::F2: return one(K::Shift);
    case Key::F3: return one(K::Sigma);
    case Key::F4: return one(K::DRG);
    case Key::Space: return one(K::Fx);
    case Key::Enter: return one(K::Equals);
    case Key::Esc: return one(K::AC);
    case Key::Delete: return one(K::CE);
    case Key::Left: case Key::Right: return one(K::Xch);
    case Key::Char: break;
    // Shift, Ctrl, Alt, Backspace and Insert on their own do nothing outside formula-line mode.
    default: return {};
  }
  const char c = s.ch;
  // Keypad keys are decided before Ctrl and Shift are looked at, so modifiers held with a keypad
  // key make no difference.
  if (s.keypad) {
    // This relies on D0 to D9 being consecutive in KeyId: '7' gives D0 plus 7, which is D7.
    if (c >= '0' && c <= '9') return one(static_cast<K>(static_cast<int>(K::D0) + (c - '0')));
    switch (c) {
      case '*': return one(K::Times);
      case '/': return one(K::Divide);
      case '-': return one(K::Minus);
      case '+': return one(K::Plus);
      case '.': return one(K::Point);
    }
    return {};
  }
  if (s.ctrl) return {};  // Ctrl+V pastes only in formula-line mode
  // A shifted digit or '=' is decided here. Shifted characters not listed fall through to the
  // switch below, so Shift+'-' still clicks Minus and Shift+'a' clicks MemA.
  if (s.shift) {
    switch (c) {
      case '9': return one(K::Open);
      case '0': return one(K::Close);
      case '8': return one(K::Times);
      case '=': return one(K::Plus);
      // Shift+6 ('^') is x^y only while the shift state is the plain " ". Under F or H it does
      // nothing.
      case '6': return shiftState == " " ? one(K::XPowY) : KeyboardAction{};
      // Shift with 1, 2, 3, 4, 5 or 7 still types the digit itself.
      case '1': case '2': case '3': case '4': case '5': case '7':
        return one(static_cast<K>(static_cast<int>(K::D0) + (c - '0')));
    }
  } else if (c >= '0' && c <= '9') {
    return one(static_cast<K>(static_cast<int>(K::D0) + (c - '0')));
  }
  switch (c) {
    case '=': return s.shift ? KeyboardAction{} : one(K::Equals);
    case '/': return one(K::Divide);
    case '-': return one(K::Minus);
    case '.': case ',': return one(K::Point);
    // 'e' clicks Shift and then DMS, whose plain face is EE, but only DMS is shown pressed.
    case 'e': return KeyboardAction{{K::Shift, K::DMS}, K::DMS};
    case 'n': return one(K::Sign);
    case 'a': return one(K::MemA);
    case 'b': return one(K::MemB);
    case 'c': return one(K::MemC);
  }
  return {};
}

}  // namespace kvtf
