// Qt key codes with modifiers in, expected KeyStrokes out: the US-layout unshifting,
// the keypad, named keys, and keys the calculator ignores.
#include <gtest/gtest.h>

#include "ui/key_translation.h"

namespace kvtf {
namespace {

// One expected translation: the Qt key code and modifiers passed to translate_key, and the
// KeyStroke fields it must return. ch is 0 for named keys such as Enter or F1, and keypad is true
// only for the keypad character rows below.
struct Row {
  int qt_key;
  Qt::KeyboardModifiers modifiers;
  Key key;
  char ch;
  bool shift, ctrl, keypad;
};

// kPad is the modifier Qt sets on keys from the numeric keypad. The short aliases keep each table
// row on one line.
constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kPad = Qt::KeypadModifier;

// Some keys appear in more than one row. Key_ParenLeft expects '9' with shift true both with and
// without Shift, so the stroke's shift follows the symbol and not the event. Plus, Minus, Slash,
// Period and Asterisk unshift without kPad but keep their own character and set keypad with it.
// Keypad Comma gives '.'. Keypad Enter gives Key::Enter with keypad false.
const Row kRows[] = {
    // Digits and letters.
    {Qt::Key_5, kNone, Key::Char, '5', false, false, false},
    {Qt::Key_E, kShift, Key::Char, 'e', true, false, false},
    {Qt::Key_N, kNone, Key::Char, 'n', false, false, false},
    {Qt::Key_V, kCtrl, Key::Char, 'v', false, true, false},
    // Symbols above the main row: the key below them, with Shift, even when the
    // event itself carries no Shift.
    {Qt::Key_ParenLeft, kShift, Key::Char, '9', true, false, false},
    {Qt::Key_ParenLeft, kNone, Key::Char, '9', true, false, false},
    {Qt::Key_ParenRight, kShift, Key::Char, '0', true, false, false},
    {Qt::Key_Exclam, kShift, Key::Char, '1', true, false, false},
    {Qt::Key_AsciiCircum, kShift, Key::Char, '6', true, false, false},
    {Qt::Key_Asterisk, kShift, Key::Char, '8', true, false, false},
    {Qt::Key_Plus, kShift, Key::Char, '=', true, false, false},
    {Qt::Key_QuoteDbl, kShift, Key::Char, '\'', true, false, false},
    {Qt::Key_BraceLeft, kShift, Key::Char, '[', true, false, false},
    {Qt::Key_BraceRight, kShift, Key::Char, ']', true, false, false},
    {Qt::Key_Bar, kShift, Key::Char, '\\', true, false, false},
    {Qt::Key_Underscore, kShift, Key::Char, '-', true, false, false},
    // Unshifted punctuation.
    {Qt::Key_Equal, kNone, Key::Char, '=', false, false, false},
    {Qt::Key_Minus, kNone, Key::Char, '-', false, false, false},
    {Qt::Key_Slash, kNone, Key::Char, '/', false, false, false},
    {Qt::Key_Period, kNone, Key::Char, '.', false, false, false},
    {Qt::Key_Comma, kNone, Key::Char, ',', false, false, false},
    {Qt::Key_Apostrophe, kNone, Key::Char, '\'', false, false, false},
    {Qt::Key_BracketLeft, kNone, Key::Char, '[', false, false, false},
    {Qt::Key_Backslash, kNone, Key::Char, '\\', false, false, false},
    // The numeric keypad keeps its own characters.
    {Qt::Key_7, kPad, Key::Char, '7', false, false, true},
    {Qt::Key_Asterisk, kPad, Key::Char, '*', false, false, true},
    {Qt::Key_Plus, kPad, Key::Char, '+', false, false, true},
    {Qt::Key_Minus, kPad, Key::Char, '-', false, false, true},
    {Qt::Key_Slash, kPad, Key::Char, '/', false, false, true},
    {Qt::Key_Period, kPad, Key::Char, '.', false, false, true},
    {Qt::Key_Comma, kPad, Key::Char, '.', false, false, true},
    {Qt::Key_Enter, kPad, Key::Enter, 0, false, false, false},
    // Named keys.
    {Qt::Key_Return, kNone, Key::Enter, 0, false, false, false},
    {Qt::Key_F1, kNone, Key::F1, 0, false, false, false},
    {Qt::Key_F4, kShift, Key::F4, 0, true, false, false},
    {Qt::Key_Space, kNone, Key::Space, 0, false, false, false},
    {Qt::Key_Escape, kNone, Key::Esc, 0, false, false, false},
    {Qt::Key_Delete, kNone, Key::Delete, 0, false, false, false},
    {Qt::Key_Backspace, kNone, Key::Backspace, 0, false, false, false},
    {Qt::Key_Left, kNone, Key::Left, 0, false, false, false},
    {Qt::Key_Right, kNone, Key::Right, 0, false, false, false},
    {Qt::Key_Insert, kNone, Key::Insert, 0, false, false, false},
    {Qt::Key_Shift, kShift, Key::ShiftKey, 0, true, false, false},
    {Qt::Key_Control, kCtrl, Key::CtrlKey, 0, false, true, false},
    {Qt::Key_Alt, Qt::AltModifier, Key::AltKey, 0, false, false, false},
};

TEST(KeyTranslation, MapsQtKeysToUnshiftedUsKeys) {
  for (const Row& row : kRows) {
    // Names the failing row by its key code and modifier bits in hex. std::hex stays in effect for
    // the modifiers too.
    SCOPED_TRACE(testing::Message() << "Qt key 0x" << std::hex << row.qt_key << " modifiers 0x"
                                    << row.modifiers.toInt());
    const std::optional<KeyStroke> s = translate_key(row.qt_key, row.modifiers);
    // ASSERT returns from the whole test, so the first key that fails to translate ends the loop
    // before the dereferences below touch an empty optional.
    ASSERT_TRUE(s);
    EXPECT_EQ(s->key, row.key);
    EXPECT_EQ(s->ch, row.ch);
    EXPECT_EQ(s->shift, row.shift);
    EXPECT_EQ(s->ctrl, row.ctrl);
    EXPECT_EQ(s->keypad, row.keypad);
  }
}

// F5, Home, Tab, Meta, an accented letter and Key_unknown must each give an empty optional.
TEST(KeyTranslation, IgnoresKeysWithoutMeaning) {
  // The casts give the initializer list one element type, int, matching translate_key's first
  // parameter.
  for (int qt_key : {int(Qt::Key_F5), int(Qt::Key_Home), int(Qt::Key_Tab), int(Qt::Key_Meta),
                     int(Qt::Key_Eacute), int(Qt::Key_unknown)})
    EXPECT_FALSE(translate_key(qt_key, Qt::NoModifier)) << std::hex << qt_key;
}

// Shift may come up before the 9: the release reads Key_9 and must match the press.
TEST(KeyTranslation, PressAndReleaseOfOneKeyMatchAcrossModifiers) {
  // When Shift comes up first, the release arrives as Key_9 with no Shift. same_key must pair it
  // with the '(' press but not with keypad 9, so keypad counts in a key's identity.
  const auto down = translate_key(Qt::Key_ParenLeft, Qt::ShiftModifier);
  const auto up = translate_key(Qt::Key_9, Qt::NoModifier);
  const auto keypad_nine = translate_key(Qt::Key_9, Qt::KeypadModifier);
  // All three must translate before they are dereferenced below.
  ASSERT_TRUE(down && up && keypad_nine);
  EXPECT_TRUE(same_key(*down, *up));
  EXPECT_FALSE(same_key(*down, *keypad_nine));
}

}  // namespace
}  // namespace kvtf
