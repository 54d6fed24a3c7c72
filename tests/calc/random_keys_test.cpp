// Long random key sequences never crash, always leave a valid display text and keep the
// engine copies of the lists equal to the lists.
#include "tests/calc/calc_fixture.h"

#include <random>
#include <regex>

namespace kvtf::testing {
namespace {

bool valid_number(const std::string& text);

bool valid_display(const std::string& text) {
  // Degrees, minutes and seconds: 30º  30'  0."
  static const std::regex dms("^(\u2013)?[0-9]+\u00ba  (\u2013)?[0-9]+'  (.*)\"$");
  std::smatch m;
  if (std::regex_match(text, m, dms)) return valid_number(m[3].str());
  return valid_number(text);
}

bool valid_number(const std::string& text) {
  // Entry texts: a sign slot, digits with one point, an optional exponent.
  static const std::regex entry("^( |\u2013)[0-9]*\\.[0-9]*(E(\\+|\u2013)[0-9]{2})?$");
  // Computed values: an optional dash, digits with one point, an optional exponent.
  static const std::regex value("^(\u2013)?[0-9]+\\.[0-9]*(E(\\+|\u2013)[0-9]{2,3})?$");
  if (text == "ERROR" || text == "TRANSLATION ERROR" || text == "CALCULATION") return true;
  if (!std::regex_match(text, entry) && !std::regex_match(text, value)) return false;
  size_t digits = 0;
  for (char c : text.substr(0, text.find('E')))
    if (c >= '0' && c <= '9') ++digits;
  return digits >= 1 && digits <= 16;
}

TEST(ValidDisplay, AcceptsAndRejects) {
  for (const char* ok : {" 0.", " 12.5", "30\u00ba  30'  0.\"", "\u20131\u00ba  \u20132'  \u20133.5\"", "\u20133.", "1.E+20", "1.5E\u201307", "ERROR", " 1.E+23",
                         "0.33333333333333"})
    EXPECT_TRUE(valid_display(ok)) << ok;
  for (const char* bad : {"30\u00ba  30'  x\"", "", "12", "1..2", " .", "-3.", "1e20", "inf", "nan", "1234567890123456789."})
    EXPECT_FALSE(valid_display(bad)) << bad;
}

using RandomKeys = CalcTest;

TEST_F(RandomKeys, HundredThousandPressesKeepAValidDisplay) {
  const auto keys = all_keys();
  std::mt19937 rng(20261212);
  // Favour digits and the arithmetic keys so that long chains build up, and the list keys
  // with all clear so that the lists grow and are browsed rather than sit in the error state.
  std::vector<KeyId> pool;
  for (const KeyInfo& k : keys) pool.push_back(k.id);
  for (int i = 0; i < 4; ++i)
    for (KeyId k : {KeyId::D1, KeyId::D2, KeyId::D9, KeyId::D0, KeyId::Point, KeyId::Plus,
                    KeyId::Times, KeyId::Divide, KeyId::Minus, KeyId::Open, KeyId::Close,
                    KeyId::Equals, KeyId::XPowY, KeyId::DMS, KeyId::Sign, KeyId::XsE,
                    KeyId::YsE, KeyId::XsR, KeyId::YsR, KeyId::AC})
      pool.push_back(k);
  std::uniform_int_distribution<size_t> pick(0, pool.size() - 1);
  std::bernoulli_distribution right(0.05);
  for (int i = 0; i < 100000; ++i) {
    const KeyId k = pool[pick(rng)];
    if (right(rng))
      form.right_release(k);
    else
      form.press(k);
    const std::string text = display();
    ASSERT_TRUE(valid_display(text)) << "after press " << i << ": '" << text << "'";
    ASSERT_GE(form.stackLevel(), 1);
    ASSERT_LE(form.stackLevel(), 100);
    ASSERT_LE(form.bracketCount(), 99);
    ASSERT_TRUE(engine_copies_match()) << "after press " << i;
  }
}

}  // namespace
}  // namespace kvtf::testing
