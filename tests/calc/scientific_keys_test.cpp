// The scientific keys: every function against exact reference values, and the keys
// with behaviour of their own (angle mode, sexagesimal input and display, quadratic
// equation, sigma, shift handling).
#include "tests/calc/calc_fixture.h"

#include <cmath>
#include <fstream>

#include "calc/scientific.h"
#include "tests/engine/fixtures/hyperbolic_reference.h"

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

// ---- The hyperbolic family against 40-digit references ------------------------------
// The keys compute these with the formula engine's routines; the references are the
// engine's fixture.

const std::vector<HyperbolicReference>& hyperbolic_references() {
  static const auto rows = load_hyperbolic_reference(KVTF_ENGINE_FIXTURES "/hyperbolic_reference.txt");
  return rows;
}

struct HyperbolicKey {
  const char* function;
  const char* keys;  // pressed after the argument
  long double (*compute)(long double);
};
constexpr HyperbolicKey kHyperbolicKeys[] = {
    {"sinh", "shift shift sin", sh},        {"cosh", "shift shift cos", ch},
    {"tanh", "shift shift tg", th},         {"cotanh", "shift shift ctg", cth},
    {"arcsinh", "shift shift x^y", arcsh},  {"arccosh", "shift shift sqrt", arcch},
    {"arctanh", "shift shift DMS", arcth},  {"arccotanh", "shift shift %", arccth},
};

// "-3e-9" as typed: 3 +/- EE 9 +/-; none when the exponent needs more than two digits.
std::optional<std::string> typed(const std::string& argument) {
  const size_t e = argument.find('e');
  std::string mantissa = argument.substr(0, e), keys;
  const bool negative = mantissa[0] == '-';
  if (negative) mantissa.erase(0, 1);
  for (char c : mantissa) keys += std::string(1, c) + " ";
  if (negative) keys += "+/- ";
  if (e != std::string::npos) {
    std::string exponent = argument.substr(e + 1);
    const bool down = exponent[0] == '-';
    if (down) exponent.erase(0, 1);
    if (exponent.size() > 2) return std::nullopt;
    keys += "DMS ";
    for (char c : exponent) keys += std::string(1, c) + " ";
    if (down) keys += "+/- ";
  }
  return keys;
}

// The functions the keys call, over every row, the arguments the keys cannot type included.
TEST(HyperbolicFunctions, AgreeWithTheReference) {
  int checked = 0;
  for (const HyperbolicReference& r : hyperbolic_references()) {
    for (const HyperbolicKey& k : kHyperbolicKeys) {
      if (r.function != k.function) continue;
      ++checked;
      try {
        const long double got = k.compute(r.x);
        ASSERT_TRUE(r.value) << r.where() << ": no fault, got " << static_cast<double>(got);
        EXPECT_LE(std::fabs(got - *r.value), r.tolerance()) << r.where() << ": got " << static_cast<double>(got);
      } catch (const Fault& fault) {
        EXPECT_FALSE(r.value) << r.where() << ": " << fault.what();
        if (!r.value) EXPECT_EQ(fault.kind(), r.fault) << r.where() << ": " << fault.what();
      }
    }
  }
  EXPECT_EQ(checked, static_cast<int>(hyperbolic_references().size()));
}

// The H meanings of the keys in every angle mode, which they ignore: the reference value,
// or ERROR for a fault or a value beyond the display's range.
TEST_F(ScientificKeys, HyperbolicKeysAgreeWithTheReferenceInEveryAngleMode) {
  int pressed = 0;
  for (const char* mode : {"deg", "rad", "grad"}) {
    for (const HyperbolicReference& r : hyperbolic_references()) {
      const std::optional<std::string> argument = typed(r.argument);
      if (!argument) continue;
      for (const HyperbolicKey& k : kHyperbolicKeys) {
        if (r.function != k.function) continue;
        SCOPED_TRACE(std::string(mode) + ": " + *argument + k.keys + " (" + r.where() + ")");
        keys("AC");
        set_mode(mode);
        keys(*argument + k.keys);
        ++pressed;
        if (!r.value || std::fabs(*r.value) > 9.999999999999E+99L) {
          EXPECT_EQ(display(), "ERROR");
          continue;
        }
        ASSERT_FALSE(form.errorState()) << display();
        EXPECT_LE(std::fabs(form.regX() - *r.value), r.tolerance())
            << "got " << static_cast<double>(form.regX()) << " display " << display();
        EXPECT_EQ(form.angleMode(), mode);
      }
    }
  }
  EXPECT_GT(pressed, 300);
  // tanh is 1 to the last bit long before e^2x would overflow.
  for (const char* mode : {"deg", "rad", "grad"}) {
    keys("AC");
    set_mode(mode);
    keys("1 2 0 0 0 shift shift tg");
    EXPECT_EQ(display(), "1.") << mode;
    keys("AC 1 2 0 0 0 +/- shift shift ctg");
    EXPECT_EQ(display(), "\u20131.") << mode;
  }
}

}  // namespace
}  // namespace kvtf::testing
