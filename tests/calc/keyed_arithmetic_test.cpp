// Keyed arithmetic: number entry, the display, precedence, brackets, "=", exchange,
// clearing and the error state, as key sequences and the display they leave.
#include "tests/calc/calc_fixture.h"

#include <string>

namespace kvtf::testing {
namespace {

constexpr const char* kDash = "\u2013";

struct KeysCase {
  const char* keys;
  std::string display;
};

std::string dash(const std::string& rest) { return kDash + rest; }

using KeyedArithmetic = CalcTest;

TEST_F(KeyedArithmetic, NumberEntry) {
  const KeysCase cases[] = {
      {"", " 0."},
      {"1", " 1."},
      {"1 2 . 5", " 12.5"},
      {"0 0 0", " 0."},
      {"0 . 0 5", " 0.05"},
      {". 5", " 0.5"},
      {"1 . . 5 .", " 1.5"},
      {"0 7", " 7."},
      {"1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6", " 123456789012345."},       // 16th digit ignored
      {". 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6", " 0.12345678901234"},     // the leading zero counts
      {"1 2 . 3 4 5 6 7 8 9 0 1 2 3 4 5 6", " 12.3456789012345"},
      {"3 +/-", dash("3.")},
      {"3 +/- +/-", " 3."},
      {"+/-", " 0."},                      // nothing typed: no effect
      {"1 DMS", " 1.E+00"},
      {"1 DMS 1 2 3", " 1.E+23"},          // the exponent keeps the last two digits
      {"1 DMS 5 +/-", " 1.E" + dash("05")},
      {"1 +/- DMS 5", dash("1.E+05")},
      {"1 . 5 DMS 0 7 +/-", " 1.5E" + dash("07")},
      {"DMS 5", " 5."},                    // no exponent entry on a new number
      {"1 DMS DMS 2", " 1.E+02"},
      {"2 + 3 = 0 5", " 5."},              // entry starts afresh after "="
      {"1 . ( 5", " 5."},                  // and after "("
  };
  for (const KeysCase& c : cases) {
    form.press(KeyId::AC);
    keys(c.keys);
    EXPECT_EQ(display(), c.display) << c.keys;
  }
}

TEST_F(KeyedArithmetic, TypedValuesAreTheNearestExtended) {
  const struct {
    const char* keys;
    long double value;
  } cases[] = {
      {"0 . 1", 0.1L},
      {"1 2 3 4 5 6 7 8 9 0 1 2 3 4 5", 123456789012345.0L},
      {"9 . 8 7 6 5 4 3 2 1 0 1 2 3 4 5", 9.87654321012345L},
      {"1 . 5 DMS 0 7 +/-", 1.5e-7L},
      {"6 . 0 2 2 DMS 2 3", 6.022e23L},
      {"2 +/- DMS 9 9", -2e99L},
  };
  for (const auto& c : cases) {
    form.press(KeyId::AC);
    keys(c.keys);
    EXPECT_EQ(form.regX(), c.value) << c.keys;
  }
}

TEST_F(KeyedArithmetic, PrecedenceBracketsAndEquals) {
  const KeysCase cases[] = {
      {"2 + 3 * 4 =", "14."},
      {"2 * 3 + 4 =", "10."},
      {"2 + 3 * 4 - 5 =", "9."},
      {"2 + 3 * 4 +", "14."},
      {"2 + 3 * 4", " 4."},
      {"2 + 3 *", " 3."},
      {"2 + 3 * 4 / 8 =", "3.5"},
      {"1 / 3 =", "0.33333333333333"},
      {"3 - 5 =", dash("2.")},
      {"2 + =", "4."},                     // the first operand is used again
      {"2 + * 3 =", "6."},                 // the second operator replaces the first
      {"1 0 - 4 * - 3 =", "3."},           // ... with the reductions it calls for
      {"2 + 3 sqrt * / 2 =", "2.86602540378444"},
      {"5 = =", "5."},
      {"2 * 0 + 3 =", "3."},               // a typed 0 is an operand
      {"2 * ( 3 + 4 )", "7."},
      {"2 * ( 3 + 4 ) =", "14."},
      {"2 * ( 3 + 4 ) + 1 =", "15."},
      {"2 * ( ( 3 + 4 ) + 1 ) =", "16."},  // two brackets opened at one level
      {"( ( ( 2 ) ) ) =", "2."},
      {"2 * ( 3 + 4 =", "7."},             // "=" stops at the open bracket
      {"2 * ( 3 + 4 = ) =", "14."},
      {"2 * ( + 3 ) =", "6."},
      {"1 + 2 ) =", "3."},                 // ")" without "(" is ignored
      {"2 x^y +", "4."},                   // x^y defaults its operand to the first one
      {"2 x^y 1 0 =", "1024."},
      {"1 + 3 x^y =", "28."},
      {"9 + 4 * sqrt =", "17."},
      {"5 + 3 CE =", "5."},
      {"5 - 3 xch =", dash("2.")},
      {"1 DMS 9 9 * 9 =", "9.E+99"},
      {"3 * 4 A + 5 =", "17."},            // storing the operand keeps it the operand
      {"3 * 4 XsE + 5 =", "17."},
      {"3 * 4 x>M + 5 =", "17."},
      {"3 * 4 shift A + 5 =", "17."},
  };
  for (const KeysCase& c : cases) {
    form.press(KeyId::AC);
    keys(c.keys);
    EXPECT_EQ(display(), c.display) << c.keys;
  }
}

TEST_F(KeyedArithmetic, FaultsShowErrorUntilAllClear) {
  const KeysCase cases[] = {
      {"8 / 0 =", "ERROR"},
      {"1 / 0 + 2 =", "ERROR"},
      {"1 / 0 + 2 + 3 * 4 =", "ERROR"},    // the reduction loops end at the fault
      {"2 * ( 1 / 0 ) =", "ERROR"},
      {"1 DMS 9 9 * 1 0 =", "ERROR"},      // beyond 9.999999999999E+99
      {"1 DMS 5 0 x^y 3 =", "ERROR"},
      {"2 +/- x^y . 5 =", "ERROR"},        // real power of a negative base
      {"8 / 0 = 5 + 3 (", "ERROR"},        // keys are ignored in the error state
  };
  for (const KeysCase& c : cases) {
    form.press(KeyId::AC);
    keys(c.keys);
    EXPECT_EQ(display(), c.display) << c.keys;
    EXPECT_TRUE(form.errorState()) << c.keys;
    EXPECT_EQ(form.regX(), 0) << c.keys;
  }
  keys("AC");
  EXPECT_EQ(display(), " 0.");
  EXPECT_FALSE(form.errorState());
  keys("2 + 3 =");
  EXPECT_EQ(display(), "5.");
}

TEST_F(KeyedArithmetic, TinyResultsShowZero) {
  keys("1 DMS 9 9 +/- / 1 0 =");
  EXPECT_EQ(display(), "0.");
  EXPECT_FALSE(form.errorState());
}

TEST_F(KeyedArithmetic, PanelFollowsStackAndBrackets) {
  using C = PanelControl;
  keys("2 +");
  EXPECT_EQ(field(C::ST_ST), "2");
  EXPECT_EQ(form.pendingOpName(), "+");
  keys("3 *");
  EXPECT_EQ(field(C::ST_ST), "3");
  keys("( (");
  EXPECT_EQ(field(C::Stbr), "(2");
  keys("1 ) )");
  EXPECT_EQ(field(C::Stbr), "   ");
  keys("=");
  EXPECT_EQ(field(C::ST_ST), "  ");
  EXPECT_EQ(display(), "5.");
  keys("( ( AC");
  EXPECT_EQ(field(C::Stbr), "   ");
  EXPECT_EQ(form.stackLevel(), 1);
}

TEST_F(KeyedArithmetic, BracketsStopAtNinetyNine) {
  std::string seq;
  for (int i = 0; i < 100; ++i) seq += "( ";
  keys(seq);
  EXPECT_EQ(form.bracketCount(), 99);
  EXPECT_EQ(field(PanelControl::Stbr), "(99");
  keys("5");
  for (int i = 0; i < 99; ++i) keys(")");
  keys("+ 1 =");
  EXPECT_EQ(display(), "6.");
}

TEST_F(KeyedArithmetic, TooManyStackLevelsShowError) {
  std::string seq = "1 +";
  for (int i = 0; i < 99; ++i) seq += " ( 1 +";
  keys(seq);
  EXPECT_EQ(display(), "ERROR");
  keys("AC 1 + 2 =");
  EXPECT_EQ(display(), "3.");
}

TEST_F(KeyedArithmetic, DeepStackWithinBoundsComputes) {
  // 1 + (1 + (1 + ... (1) ...)) with 98 brackets: 99 levels.
  std::string seq = "1 +";
  for (int i = 0; i < 98; ++i) seq += " ( 1 +";
  seq += " 1";
  for (int i = 0; i < 98; ++i) seq += " )";
  keys(seq + " =");
  EXPECT_EQ(display(), "100.");
}

TEST_F(KeyedArithmetic, ExchangeKey) {
  keys("5 - 3 xch");
  EXPECT_EQ(display(), "5.");
  keys("=");
  EXPECT_EQ(display(), dash("2."));
  // At the bottom level the key exchanges the two registers.
  keys("AC 7 xch");
  EXPECT_EQ(display(), "0.");
  EXPECT_EQ(form.regY(), 7);
  keys("xch");
  EXPECT_EQ(display(), "7.");
  keys("+ 1 =");
  EXPECT_EQ(display(), "8.");
}

TEST_F(KeyedArithmetic, SignChangeActsOnlyWhileTyping) {
  keys("2 + 3 = +/-");
  EXPECT_EQ(display(), "5.");
  keys("2 + +/- 3 =");
  EXPECT_EQ(display(), "5.");
}

TEST_F(KeyedArithmetic, ShiftCyclesAndOperatorKeysReturnIt) {
  using C = PanelControl;
  keys("shift");
  EXPECT_EQ(field(C::StFH), "F");
  EXPECT_EQ(form.panel()[C::StFH].colour, PanelColour::Red);
  keys("shift");
  EXPECT_EQ(field(C::StFH), "H");
  EXPECT_EQ(form.panel()[C::StFH].colour, PanelColour::Yellow);
  keys("shift");
  EXPECT_EQ(field(C::StFH), " ");
  form.right_release(KeyId::D5);
  EXPECT_EQ(form.shiftState(), "F");
  form.right_release(KeyId::Point);  // the point key ignores the right button
  EXPECT_EQ(form.shiftState(), "F");
  keys("AC 8 shift / 2 =");  // divide has no F meaning
  EXPECT_EQ(display(), "4.");
  EXPECT_EQ(form.shiftState(), " ");
  keys("AC 3 shift x^y 8 =");  // the x-th root under F; the shift returns
  EXPECT_EQ(form.shiftState(), " ");
  EXPECT_EQ(display(), "2.");
  keys("AC 2 shift shift 1 0");  // digits keep the shift
  EXPECT_EQ(form.shiftState(), "H");
  EXPECT_EQ(display(), " 210.");
}

TEST_F(KeyedArithmetic, StartUpPanel) {
  using C = PanelControl;
  EXPECT_EQ(field(C::StV), " 0.");
  EXPECT_EQ(form.panel()[C::StV].colour, PanelColour::Aqua);
  EXPECT_EQ(field(C::Stdrg), "rad");
  EXPECT_EQ(field(C::ST_ST), "  ");
  EXPECT_EQ(field(C::Stbr), "   ");
  EXPECT_EQ(field(C::StFH), " ");
  EXPECT_EQ(field(C::StFx), "    ");
}

}  // namespace
}  // namespace kvtf::testing
