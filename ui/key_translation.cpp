// Qt key codes and modifiers in, KeyStrokes out: named keys, the numeric keypad, letters,
// and every printable key of the US layout with the symbol above it mapped to Shift.
#include "ui/key_translation.h"

namespace kvtf {
namespace {

struct NamedKey {
  int qt;
  Key key;
};

constexpr NamedKey kNamedKeys[] = {
    {Qt::Key_F1, Key::F1},           {Qt::Key_F2, Key::F2},
    {Qt::Key_F3, Key::F3},           {Qt::Key_F4, Key::F4},
    {Qt::Key_Return, Key::Enter},    {Qt::Key_Enter, Key::Enter},
    {Qt::Key_Space, Key::Space},     {Qt::Key_Escape, Key::Esc},
    {Qt::Key_Delete, Key::Delete},   {Qt::Key_Backspace, Key::Backspace},
    {Qt::Key_Left, Key::Left},       {Qt::Key_Right, Key::Right},
    {Qt::Key_Insert, Key::Insert},   {Qt::Key_Shift, Key::ShiftKey},
    {Qt::Key_Control, Key::CtrlKey}, {Qt::Key_Alt, Key::AltKey},
};

struct CharKey {
  int qt;
  char ch;
  bool shifted;  // Qt names the symbol printed above the key: Shift is implied
};

// The main block of a US keyboard. Qt reports the produced symbol, so '(' is the 9 key
// with Shift even when the event carries no Shift modifier (QTest sends it so).
constexpr CharKey kMainKeys[] = {
    {Qt::Key_0, '0', false},           {Qt::Key_ParenRight, '0', true},
    {Qt::Key_1, '1', false},           {Qt::Key_Exclam, '1', true},
    {Qt::Key_2, '2', false},           {Qt::Key_At, '2', true},
    {Qt::Key_3, '3', false},           {Qt::Key_NumberSign, '3', true},
    {Qt::Key_4, '4', false},           {Qt::Key_Dollar, '4', true},
    {Qt::Key_5, '5', false},           {Qt::Key_Percent, '5', true},
    {Qt::Key_6, '6', false},           {Qt::Key_AsciiCircum, '6', true},
    {Qt::Key_7, '7', false},           {Qt::Key_Ampersand, '7', true},
    {Qt::Key_8, '8', false},           {Qt::Key_Asterisk, '8', true},
    {Qt::Key_9, '9', false},           {Qt::Key_ParenLeft, '9', true},
    {Qt::Key_Minus, '-', false},       {Qt::Key_Underscore, '-', true},
    {Qt::Key_Equal, '=', false},       {Qt::Key_Plus, '=', true},
    {Qt::Key_BracketLeft, '[', false}, {Qt::Key_BraceLeft, '[', true},
    {Qt::Key_BracketRight, ']', false}, {Qt::Key_BraceRight, ']', true},
    {Qt::Key_Backslash, '\\', false},  {Qt::Key_Bar, '\\', true},
    {Qt::Key_Semicolon, ';', false},   {Qt::Key_Colon, ';', true},
    {Qt::Key_Apostrophe, '\'', false}, {Qt::Key_QuoteDbl, '\'', true},
    {Qt::Key_Comma, ',', false},       {Qt::Key_Less, ',', true},
    {Qt::Key_Period, '.', false},      {Qt::Key_Greater, '.', true},
    {Qt::Key_Slash, '/', false},       {Qt::Key_Question, '/', true},
    {Qt::Key_QuoteLeft, '`', false},   {Qt::Key_AsciiTilde, '`', true},
};

// The numeric keypad's own keys; the decimal key reads ',' on some layouts.
constexpr CharKey kKeypadKeys[] = {
    {Qt::Key_0, '0', false},      {Qt::Key_1, '1', false},     {Qt::Key_2, '2', false},
    {Qt::Key_3, '3', false},      {Qt::Key_4, '4', false},     {Qt::Key_5, '5', false},
    {Qt::Key_6, '6', false},      {Qt::Key_7, '7', false},     {Qt::Key_8, '8', false},
    {Qt::Key_9, '9', false},      {Qt::Key_Period, '.', false}, {Qt::Key_Comma, '.', false},
    {Qt::Key_Asterisk, '*', false}, {Qt::Key_Slash, '/', false}, {Qt::Key_Minus, '-', false},
    {Qt::Key_Plus, '+', false},
};

}  // namespace

std::optional<KeyStroke> translate_key(int qt_key, Qt::KeyboardModifiers modifiers) {
  KeyStroke s;
  s.shift = modifiers.testFlag(Qt::ShiftModifier);
  s.ctrl = modifiers.testFlag(Qt::ControlModifier);

  for (const NamedKey& k : kNamedKeys) {
    if (k.qt == qt_key) {
      s.key = k.key;
      return s;
    }
  }
  s.key = Key::Char;
  if (modifiers.testFlag(Qt::KeypadModifier)) {
    for (const CharKey& k : kKeypadKeys) {
      if (k.qt == qt_key) {
        s.ch = k.ch;
        s.keypad = true;
        return s;
      }
    }
  }
  if (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z) {
    s.ch = static_cast<char>('a' + (qt_key - Qt::Key_A));
    return s;
  }
  for (const CharKey& k : kMainKeys) {
    if (k.qt == qt_key) {
      s.ch = k.ch;
      s.shift = s.shift || k.shifted;
      return s;
    }
  }
  return std::nullopt;
}

bool same_key(const KeyStroke& a, const KeyStroke& b) {
  return a.key == b.key && a.ch == b.ch && a.keypad == b.keypad;
}

}  // namespace kvtf
