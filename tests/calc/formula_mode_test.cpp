// Function mode: the formula line typed on the keypad and the keyboard, compiled when
// the mode is left, and f(x), f'(x), f''(x) evaluated on the registers.
#include "tests/calc/calc_fixture.h"

namespace kvtf::testing {
namespace {

using FormulaMode = CalcTest;

TEST_F(FormulaMode, TypedFormulaEvaluatesOnTheOperand) {
  define("x^2+1");
  EXPECT_FALSE(form.formulaMode());
  EXPECT_EQ(field(PanelControl::LF), "x^2+1");
  EXPECT_EQ(field(PanelControl::StFx), "f(x)");
  keys("3");
  kbd("Space");
  EXPECT_EQ(display(), "10.");
  keys("+ 2 shift =");  // "=" under F evaluates f at the operand 2 as well
  EXPECT_EQ(display(), "5.");
  keys("=");
  EXPECT_EQ(display(), "15.");
}

TEST_F(FormulaMode, DerivativesOnFAndSeven) {
  define("x^3");
  keys("2 shift 7");
  EXPECT_EQ(display(), "12.");
  keys("2 shift 8");
  EXPECT_EQ(display(), "12.");
  EXPECT_EQ(form.shiftState(), " ");
  define("sin(x)*y");  // y is the other register
  keys("5 + 0 shift 7");
  EXPECT_EQ(display(), "5.");
}

TEST_F(FormulaMode, TranslationErrorReturnsToTheFormulaLine) {
  define("x^");
  EXPECT_EQ(display(), "TRANSLATION ERROR");
  EXPECT_TRUE(form.formulaMode());
  EXPECT_EQ(field(PanelControl::STFunc), "EF");
  keys("1");  // ignored in the error state
  EXPECT_EQ(form.formulaText(), "x^");
  keys("AC");  // keeps the text after an error, so it can be mended
  EXPECT_EQ(form.formulaText(), "x^");
  type("2");
  kbd("Enter");
  EXPECT_FALSE(form.formulaMode());
  keys("4 fx");
  EXPECT_EQ(display(), "16.");
}

TEST_F(FormulaMode, KeypadAppendsFormulaTexts) {
  const struct {
    const char* keys;
    const char* text;
  } cases[] = {
      {"shift shift sin", "sh()"},
      {"sqrt", ""},
      {"shift sqrt", ""},
      {"shift shift sqrt", "arcch()"},
      {"log", "log(,)"},
      {"shift x^y", "root(,)"},
      {"x^y", "^"},
      {"shift 1/x", "pi"},
      {"shift shift 1/x", "!"},
      {"1 . 5 + ( A * B )", "1.5+(A*B)"},
      {"int1 int2 int3 intn intnf", "nkmyz"},
      {"spline shift spline lse fx", "y\"splain(x)y'x"},
      {"sigma XsE YsE YsR", "avr(Xs)sum(Xs)sumq(Xs)"},
      {"x+M XsYs", "Xs[]Ys[]"},
      {"quad DRG +/- DMS", ""},
  };
  for (const auto& c : cases) {
    keys("AC");
    if (form.sigmaMode() == 's') keys("sigma");
    keys("EF");
    keys(c.keys);
    EXPECT_EQ(form.formulaText(), c.text) << c.keys;
    if (*c.text) EXPECT_EQ(form.shiftState(), " ") << c.keys;  // every append ends the shift
    keys("AC");  // clears the text of the formula line
    keys("EF");
  }
}

TEST_F(FormulaMode, KeyboardEditsTheLine) {
  kbd("F1");
  type("ab+cd");
  EXPECT_EQ(field(PanelControl::LF), "ab+cd");
  kbd("Right");  // one character fewer shown
  kbd("Right");
  EXPECT_EQ(field(PanelControl::LF), "ab+");
  kbd("Left");
  EXPECT_EQ(field(PanelControl::LF), "ab+c");
  kbd("Backspace");  // deletes the character before the shown end
  EXPECT_EQ(form.formulaText(), "ab+d");
  kbd("Shift+1");
  EXPECT_EQ(form.formulaText(), "ab+!d");
  EXPECT_EQ(form.shiftState(), " ");
  kbd("=");
  kbd("Shift+9");
  kbd("[");
  kbd("Shift+]");
  kbd("\\");
  kbd("'");
  EXPECT_EQ(form.formulaText(), "ab+!+([}|y'd");
}

TEST_F(FormulaMode, PasteTakesTheFirstLine) {
  host.clipboard = "sin(x)\r\nsecond line";
  kbd("F1");
  type("junk");
  kbd("Insert");
  EXPECT_EQ(form.formulaText(), "sin(x)");
  host.clipboard = "x*2";
  kbd("Ctrl+v");
  EXPECT_EQ(form.formulaText(), "x*2");
  kbd("Enter");
  keys("4 fx");
  EXPECT_EQ(display(), "8.");
}

TEST_F(FormulaMode, CalculatorFunctionsAndVariables) {
  define("rad(180)+deg(pi)");
  keys("fx");
  EXPECT_EQ(display(), "183.14159265359");
  define("splain(x)");  // no spline built yet
  keys("1 fx");
  EXPECT_EQ(display(), "ERROR");
  keys("AC 7 A");
  define("A*x+'");  // the quote key types y'
  keys("2 fx");
  EXPECT_EQ(display(), "14.");
}

TEST_F(FormulaMode, KeysThatNeedAFormulaWaitForOne) {
  keys("3 fx");
  EXPECT_EQ(display(), " 3.");
  keys("shift 7");
  EXPECT_EQ(display(), " 3.");
}

}  // namespace
}  // namespace kvtf::testing

namespace kvtf::testing {
namespace {

class FormulaData : public FormulaMode {};

TEST_F(FormulaData, FormulaFollowsMemoriesAndListsWithoutRecompiling) {
  keys("2 A 1 XsE 2 XsE");
  define("A*x+sum(Xs)");
  keys("3 fx");
  EXPECT_EQ(display(), "9.");
  keys("5 A 4 XsE 3 fx");  // A = 5, Xs = 1, 2, 4
  EXPECT_EQ(display(), "22.");
  keys("XsC 3 fx");  // an empty list is one element holding 0
  EXPECT_EQ(display(), "15.");
  for (int i = 0; i < 1001; ++i) keys("1 XsE");
  keys("0 fx");
  EXPECT_EQ(display(), "1000.");  // the 1001st entry replaced the 1000th
}

TEST_F(FormulaData, HugeAndStrangePastesDoNotBreakAnything) {
  define("x+1");
  host.clipboard = std::string(1 << 20, 'x');
  kbd("F1");
  kbd("Insert");
  EXPECT_EQ(form.formulaText().size(), size_t{1} << 20);
  kbd("Enter");
  EXPECT_EQ(display(), "TRANSLATION ERROR");
  keys("AC");
  host.clipboard = "x\x01+\x7f" "2\tq";
  kbd("Insert");
  kbd("Enter");
  EXPECT_EQ(display(), "TRANSLATION ERROR");
  keys("AC");
  // The sum of a megabyte of terms is a formula like any other.
  std::string sum = "x";
  while (sum.size() < (1u << 20)) sum += "+x";
  host.clipboard = sum;
  kbd("Insert");
  kbd("Enter");
  EXPECT_FALSE(form.formulaMode());
  keys("1 fx");
  EXPECT_EQ(display(), std::to_string((sum.size() + 1) / 2) + ".");
}

// A number typed in a formula is the number typed on the keypad: the formula's constants
// are as exact as the registers and memories they meet.
TEST_F(FormulaMode, ConstantsMatchTheKeyedNumbers) {
  keys("0 . 1 A");  // A = 0.1 as the keypad reads it
  const struct {
    const char* formula;
    const char* shown;
  } cases[] = {
      {"A-0.1", "0."},
      {"x-0.3", "0."},  // x is the operand 0.3 below
      {"0.1+0.2-0.3", "0."},
  };
  for (const auto& c : cases) {
    define(c.formula);
    keys("0 . 3 fx");
    EXPECT_EQ(display(), c.shown) << c.formula;
  }
}

}  // namespace
}  // namespace kvtf::testing
