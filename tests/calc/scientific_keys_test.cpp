// The scientific keys: every function against exact reference values, and the keys
// with behaviour of their own (angle mode, sexagesimal input and display, quadratic
// equation, sigma, shift handling).
#include "tests/calc/calc_fixture.h"

#include <cmath>
#include <fstream>

namespace kvtf::testing {
namespace {

struct ReferenceRow {
  std::string mode, keys, value;
  int line;
};

std::string trim(const std::string& s) {
  const size_t b = s.find_first_not_of(' ');
  const size_t e = s.find_last_not_of(' ');
  return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

std::vector<ReferenceRow> load_reference() {
  std::ifstream in(KVTF_FIXTURES "/function_reference.txt");
  std::vector<ReferenceRow> rows;
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    if (line.empty() || line[0] == '#') continue;
    const size_t a = line.find(';'), b = line.find(';', a + 1);
    rows.push_back({trim(line.substr(0, a)), trim(line.substr(a + 1, b - a - 1)),
                    trim(line.substr(b + 1)), n});
  }
  return rows;
}

class ScientificKeys : public CalcTest {
 protected:
  void set_mode(const std::string& mode) {
    for (int i = 0; i < 3 && form.angleMode() != mode; ++i) keys("DRG");
    ASSERT_EQ(form.angleMode(), mode);
  }
};

TEST_F(ScientificKeys, AgreeWithExactReference) {
  const auto rows = load_reference();
  ASSERT_GT(rows.size(), 200u);
  for (const ReferenceRow& r : rows) {
    SCOPED_TRACE("line " + std::to_string(r.line) + ": " + r.mode + "; " + r.keys);
    keys("AC");
    set_mode(r.mode);
    keys(r.keys);
    if (r.value == "ERROR") {
      EXPECT_EQ(display(), "ERROR");
      continue;
    }
    ASSERT_FALSE(form.errorState()) << display();
    const long double expected = std::strtold(r.value.c_str(), nullptr);
    const long double got = form.regX();
    const long double tolerance = std::max(std::fabs(expected) * 1e-15L, 1e-17L);
    EXPECT_LE(std::fabs(got - expected), tolerance)
        << "got " << static_cast<double>(got) << " display " << display();
    EXPECT_EQ(form.shiftState(), " ");
  }
}

TEST_F(ScientificKeys, ZeroRulesOfTheTrigonometricKeys) {
  const struct {
    const char* keys;
    const char* display;
  } cases[] = {
      {"1 8 0 sin", "0."},  {"9 0 cos", "0."},         {"1 8 0 tg", "0."},
      {"9 0 ctg", "0."},    {"1 shift sin", "90."},    {"0 shift sin", "0."},
      {"9 0 tg", "ERROR"},  {"0 ctg", "ERROR"},        {"2 shift sin", "ERROR"},
  };
  set_mode("deg");
  for (const auto& c : cases) {
    keys("AC");
    keys(c.keys);
    EXPECT_EQ(display(), c.display) << c.keys;
  }
}

TEST_F(ScientificKeys, AngleModeKeyConvertsAndCycles) {
  set_mode("deg");
  keys("1 8 0 DRG");
  EXPECT_EQ(form.angleMode(), "rad");
  EXPECT_EQ(field(PanelControl::Stdrg), "rad");
  EXPECT_EQ(display(), "3.14159265358979");
  keys("+ 1 =");  // the converted value is the operand
  EXPECT_EQ(display(), "4.14159265358979");
  keys("AC 1 DRG");
  EXPECT_EQ(form.angleMode(), "grad");
  EXPECT_EQ(display(), "63.6619772367581");
  keys("DRG");
  EXPECT_EQ(form.angleMode(), "deg");
  EXPECT_EQ(display(), "57.2957795130823");
  keys("shift DRG");  // the key leaves the shift alone
  EXPECT_EQ(form.shiftState(), "F");
}

TEST_F(ScientificKeys, SexagesimalInputAndDisplay) {
  set_mode("deg");
  keys("3 0 shift DMS 1 5 shift DMS 3 6 shift DMS");
  EXPECT_EQ(display(), "30.26");
  keys("AC 3 0 . 5 shift %");
  EXPECT_EQ(display(), "30\u00ba  30'  0.\"");
  EXPECT_EQ(form.regX(), 30.5L);  // the operand is unchanged
  keys("AC 1 0 . 7 5 2 5 shift %");
  EXPECT_EQ(display(), "10\u00ba  45'  9.\"");
  set_mode("rad");
  keys("AC 1 shift 1/x / 6 = shift %");  // pi/6 rad is 30 degrees
  EXPECT_EQ(display(), "30\u00ba  0'  0.\"");
}

TEST_F(ScientificKeys, QuadraticEquationOverMemoriesAtoC) {
  keys("1 A 3 +/- B 2 C quad");
  EXPECT_EQ(display(), " 0.");
  keys("shift quad");
  EXPECT_EQ(display(), "2.");
  keys("shift quad");
  EXPECT_EQ(display(), "1.");
  keys("shift quad + 1 =");  // the root is the operand
  EXPECT_EQ(display(), "3.");
  // With A = 0 the key sets A to 1 and shows its indicator.
  keys("AC 0 A 4 +/- B 4 C quad shift quad");
  EXPECT_EQ(form.memory(0), 1);
  EXPECT_EQ(field(PanelControl::StA), "A");
  EXPECT_EQ(display(), "2.");
  keys("AC 1 A 1 B 1 C quad");  // negative discriminant
  EXPECT_EQ(display(), "ERROR");
}

TEST_F(ScientificKeys, SigmaToggle) {
  keys("sigma");
  EXPECT_EQ(field(PanelControl::Stsig), "s");
  keys("AC");  // all clear keeps it
  EXPECT_EQ(form.sigmaMode(), 's');
  keys("sigma");
  EXPECT_EQ(field(PanelControl::Stsig), " ");
}

TEST_F(ScientificKeys, RightButtonArmsShiftForTheNextKey) {
  form.right_release(KeyId::Sin);
  EXPECT_EQ(field(PanelControl::StFH), "F");
  keys("1 sin");  // arcsin 1
  EXPECT_EQ(display(), "1.5707963267949");
  EXPECT_EQ(form.shiftState(), " ");
  form.right_release(KeyId::Sin);
  form.right_release(KeyId::Sin);
  EXPECT_EQ(form.shiftState(), "H");
  form.right_release(KeyId::Open);  // brackets ignore the right button
  form.right_release(KeyId::XsE);   // and so do the statistics keys
  EXPECT_EQ(form.shiftState(), "H");
  keys("AC 0 sin");  // sh 0
  EXPECT_EQ(display(), "0.");
}

TEST_F(ScientificKeys, KeysWithoutAMeaningOnlyEndTheNumber) {
  keys("5 shift shift ln 3");  // ln has no H meaning
  EXPECT_EQ(display(), " 3.");
  EXPECT_EQ(form.shiftState(), "H");
}

TEST_F(ScientificKeys, OperatorKeysOfTheScientificBlock) {
  const struct {
    const char* keys;
    const char* display;
  } cases[] = {
      {"2 log 8 =", "3."},
      {"2 log +", "1."},          // reduces at once, with the first operand twice
      {"2 log 8 + 1 =", "4."},
      {"2 0 0 % 1 5 =", "30."},
      {"2 + 3 x^y 2 =", "11."},
      {"2 x^y 3 x^y 2 =", "64."},  // left-associative
      {"5 shift shift quad 2 =", "10."},
      {"6 9 shift shift 1/x", "1.71122452428141E+98"},
  };
  for (const auto& c : cases) {
    keys("AC");
    keys(c.keys);
    EXPECT_EQ(display(), c.display) << c.keys;
  }
}

}  // namespace
}  // namespace kvtf::testing
