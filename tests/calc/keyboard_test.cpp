// The keyboard outside formula-line mode: which buttons a key clicks.
#include "tests/calc/calc_fixture.h"

#include "calc/keyboard_map.h"

namespace kvtf::testing {
namespace {

// Each case pairs a key name, as key_stroke_by_name reads it, with the buttons map_key must click,
// in order. An empty list means the key clicks nothing.
struct StrokeCase {
  const char* name;
  std::vector<KeyId> clicks;
};

// Every stroke is mapped under the shift state " ". "e" clicks two buttons, Shift then DMS.
// "Shift+1" and "Shift+0" reach D1 and Close. "x", "Ctrl+v" and "Backspace" click nothing.
TEST(KeyboardMap, KeysClickTheirButtons) {
  using K = KeyId;
  const StrokeCase cases[] = {
      {"F1", {K::EF}},           {"F2", {K::Shift}},        {"F3", {K::Sigma}},
      {"F4", {K::DRG}},          {"Space", {K::Fx}},        {"Enter", {K::Equals}},
      {"=", {K::Equals}},        {"Shift+=", {K::Plus}},    {"Esc", {K::AC}},
      {"Delete", {K::CE}},       {"Left", {K::Xch}},        {"Right", {K::Xch}},
      {"7", {K::D7}},            {"Kp7", {K::D7}},          {"Kp*", {K::Times}},
      {"Shift+8", {K::Times}},   {"*", {K::Times}},         {"Kp/", {K::Divide}},
      {"/", {K::Divide}},        {"-", {K::Minus}},         {"Kp-", {K::Minus}},
      {"Kp+", {K::Plus}},        {"+", {K::Plus}},          {".", {K::Point}},
      {",", {K::Point}},         {"Kp.", {K::Point}},       {"e", {K::Shift, K::DMS}},
      {"n", {K::Sign}},          {"a", {K::MemA}},          {"b", {K::MemB}},
      {"c", {K::MemC}},          {"Shift+9", {K::Open}},    {"(", {K::Open}},
      {")", {K::Close}},         {"Shift+6", {K::XPowY}},   {"Shift+1", {K::D1}},
      {"Shift+0", {K::Close}},   {"x", {}},                 {"Ctrl+v", {}},
      {"Backspace", {}},
  };
  // The ASSERT ends the test on the first unknown name, so *stroke below is only read for names
  // the map accepts.
  for (const StrokeCase& c : cases) {
    const auto stroke = key_stroke_by_name(c.name);
    ASSERT_TRUE(stroke) << c.name;
    EXPECT_EQ(map_key(*stroke, " ").clicks, c.clicks) << c.name;
  }
}

// In the table above, "Shift+6" clicks XPowY under " ". Under "F" or "H" it clicks nothing.
TEST(KeyboardMap, PowerKeyOnlyWithoutShiftState) {
  const auto stroke = key_stroke_by_name("Shift+6");
  EXPECT_EQ(map_key(*stroke, "F").clicks, std::vector<KeyId>{});
  EXPECT_EQ(map_key(*stroke, "H").clicks, std::vector<KeyId>{});
}

// Each name must give an empty result: the empty string, prefixes with no key after them, and
// names the map lacks.
TEST(KeyboardMap, UnknownNamesAreRejected) {
  for (const char* name : {"", "F13", "Kp", "Shift+", "Foo", "\u00e9"})
    EXPECT_FALSE(key_stroke_by_name(name)) << name;
}

using Keyboard = CalcTest;

// The keys type 12*(3+4) and Enter gives "84.". A result shows no leading space, while a typed or
// cleared value does, as in " 0.".
TEST_F(Keyboard, TypingArithmetic) {
  for (const char* k : {"1", "2", "Shift+8", "Shift+9", "3", "Kp+", "4", "Shift+0", "Enter"})
    form.key_down(*key_stroke_by_name(k));
  EXPECT_EQ(display(), "84.");
  EXPECT_EQ(form.key_down(*key_stroke_by_name("Esc")), KeyId::AC);
  EXPECT_EQ(display(), " 0.");
}

TEST_F(Keyboard, LetterEIsShiftThenDms) {
  // From shift " " the key gives the F meaning of DMS, not the exponent entry.
  form.key_down(*key_stroke_by_name("5"));
  // key_down reports DMS, the second of the two clicks. The Shift click moved " " to F, so DMS had
  // its F meaning.
  EXPECT_EQ(form.key_down(*key_stroke_by_name("e")), KeyId::DMS);
  EXPECT_EQ(display().find('E'), std::string::npos);
  // From H it gives the exponent entry.
  keys("AC 5 shift shift");
  form.key_down(*key_stroke_by_name("e"));
  EXPECT_EQ(display(), " 5.E+00");
}

}  // namespace
}  // namespace kvtf::testing
