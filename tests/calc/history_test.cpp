// The history of results: the keys that produced each result in readable form, formulas
// with their x, the bound; values back into the display from the history and through the
// clipboard; and a formula's compile error with the place of its fragment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc/formula_error.h"
#include "calc/history.h"
#include "calc_fixture.h"

namespace kvtf {
namespace {

class HistoryCalc : public testing::CalcTest {
 protected:
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (const HistoryEntry& e : form.history().entries()) out.push_back(history_line(e));
    return out;
  }
};

struct TapeRow {
  std::string keys;
  std::vector<std::string> lines;
};

TEST_F(HistoryCalc, ResultsAreKeptWithTheKeysThatProducedThem) {
  const TapeRow rows[] = {
      {"2 + 3 * 4 =", {"2 + 3 \u00d7 4 = 14"}},
      {"1 2 . 5 / 4 =", {"12.5 \u00f7 4 = 3.125"}},
      {"2 * ( 3 + 4 ) =", {"2 \u00d7 ( 3 + 4 ) = 14"}},
      {"5 +/- + 2 =", {"-5 + 2 = -3"}},
      {"2 + * 3 =", {"2 \u00d7 3 = 6"}},                  // the operator replaced
      {"2 + 5 CE 3 =", {"2 + 3 = 5"}},                    // clear entry drops the typed number
      {"1 + 4 sqrt =", {"1 + 4 \u221a = 3"}},             // a function inside a sequence
      {"2 sqrt", {"2 \u221a = 1.4142135623731"}},        // a function alone is a result
      {"2 shift ln", {"2 e^x = 7.38905609893065"}},       // the meaning under the shift
      {"1 DMS 2 0 * 2 =", {"1E+20 \u00d7 2 = 2E+20"}},
      {"2 + 3 = * 4 =", {"2 + 3 = 5", "5 \u00d7 4 = 20"}},  // a result opens the next sequence
      {"2 + 3 = 7 - 1 =", {"2 + 3 = 5", "7 \u2212 1 = 6"}},  // unless a new number replaces it
      {"1 4 = = + 1 =", {"14 + 1 = 15"}},                 // "=" with nothing pending
      {"8 / 0 = AC 1 + 1 =", {"1 + 1 = 2"}},              // an error ends its sequence
      {"5 A 3 + 2 =", {"3 + 2 = 5"}},                      // a store, then a new number
      {"EF 2 * fx EF 3 + 1 =", {"3 + 1 = 4"}},            // the formula line's keys are text
  };
  for (const TapeRow& row : rows) {
    SCOPED_TRACE(row.keys);
    keys("AC");
    const size_t before = lines().size();
    keys(row.keys);
    const std::vector<std::string> all = lines();
    EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()), row.lines);
  }
}

TEST_F(HistoryCalc, TheFormulaIsKeptWithItsX) {
  define("x^2+1");
  keys("3 fx");
  keys("AC 3 shift 7");
  keys("AC 2 shift 8");
  keys("AC 4 shift =");
  EXPECT_EQ(lines(), (std::vector<std::string>{"x^2+1 (x = 3) = 10", "(x^2+1)' (x = 3) = 6", "(x^2+1)'' (x = 2) = 2",
                                               "x^2+1 (x = 4) = 17"}));
  keys("+ 1 =");  // the formula's value opens the next sequence
  EXPECT_EQ(lines().back(), "17 + 1 = 18");
}

TEST(History, KeepsTheNewestThousand) {
  History h;
  for (int i = 0; i < 1005; ++i) h.add({std::to_string(i), static_cast<long double>(i)});
  ASSERT_EQ(h.count(), History::kCapacity);
  EXPECT_EQ(h[0].text, "5");
  EXPECT_EQ(h[999].text, "1004");
  std::vector<HistoryEntry> many(1200, HistoryEntry{"x", 1});
  many.back().text = "last";
  h.assign(many);
  EXPECT_EQ(h.count(), History::kCapacity);
  EXPECT_EQ(h[999].text, "last");
}

TEST(History, LinesWriteValuesAsTheDisplayDoesWithPlainSigns) {
  EXPECT_EQ(history_line({"1 \u00f7 3 =", 1.0L / 3}), "1 \u00f7 3 = 0.33333333333333");
  EXPECT_EQ(history_line({"30 sin", -0.5L}), "30 sin = -0.5");
  EXPECT_EQ(history_line({"1 EE 2 0 =", 1e20L}), "1 EE 2 0 = 1E+20");
  EXPECT_EQ(history_line({"x", 1.5e-7L}), "x = 1.5E-07");
  History h;
  h.add({"1 + 1 =", 2});
  h.add({"2 \u00d7 3 =", 6});
  EXPECT_EQ(history_text(h), "1 + 1 = 2\n2 \u00d7 3 = 6\n");
}

// ---------------------------------------------------------------- values back in

TEST_F(HistoryCalc, AValueFromTheHistoryComesBackWithAllItsDigits) {
  keys("1 / 3 =");
  keys("AC 5");
  ASSERT_TRUE(form.enterNumber(form.history()[0].value));
  EXPECT_EQ(display(), "0.33333333333333");
  EXPECT_EQ(form.regX(), 1.0L / 3);  // not the 15 digits shown
  keys("* 3 =");
  EXPECT_EQ(form.regX(), 1.0L / 3 * 3);
  EXPECT_EQ(lines().back(), "0.33333333333333 \u00d7 3 = 1");
  // As a typed number: the next digit begins a new one.
  ASSERT_TRUE(form.enterNumber(2.5L));
  keys("7");
  EXPECT_EQ(display(), " 7.");
  // Taken as the second operand.
  keys("AC 4 +");
  ASSERT_TRUE(form.enterNumber(0.25L));
  keys("=");
  EXPECT_EQ(display(), "4.25");
}

TEST_F(HistoryCalc, NoValueIsTakenInTheErrorStateOrBeyondTheDisplay) {
  keys("8 / 0 =");
  EXPECT_FALSE(form.enterNumber(1));
  EXPECT_EQ(display(), "ERROR");
  keys("AC 5");
  EXPECT_FALSE(form.enterNumber(1e100L));
  EXPECT_EQ(display(), " 5.");
  EXPECT_FALSE(form.errorState());
}

struct PasteRow {
  std::string clipboard;
  std::string shown;  // the display after the paste
  long double value;  // regX after the paste
};

TEST_F(HistoryCalc, PasteTakesANumberAndRefusesTheRest) {
  const PasteRow rows[] = {
      {"3.25", "3.25", 3.25L},
      {"  -2,5\r\n", "\u20132.5", -2.5L},          // another program's line, a comma
      {"\u22127", "\u20137.", -7},                   // U+2212 for minus
      {"\u20130.5", "\u20130.5", -0.5L},             // the display's own text
      {"14.", "14.", 14},
      {"1.E+20", "1.E+20", 1e20L},
      {"0.1", "0.1", 0.1L},                         // the 80-bit 0.1, as typed
      {"abc", " 5.", 5},
      {"1 2", " 5.", 5},
      {"2 + 3 = 5", " 5.", 5},
      {"1e200", " 5.", 5},
      {"nan", " 5.", 5},
      {"0x10", " 5.", 5},
      {"", " 5.", 5},
  };
  for (const PasteRow& row : rows) {
    SCOPED_TRACE(row.clipboard);
    keys("AC 5");
    const int beeps = host.beeps;
    host.clipboard = row.clipboard;
    kbd("Ctrl+v");
    EXPECT_EQ(display(), row.shown);
    EXPECT_EQ(form.regX(), row.value);
    EXPECT_EQ(host.beeps, beeps + (row.shown == " 5." ? 1 : 0));
    EXPECT_FALSE(form.errorState());
  }
  host.clipboard.reset();  // no text at all
  kbd("Ctrl+v");
  EXPECT_EQ(display(), " 5.");
}

TEST_F(HistoryCalc, CopyGivesTheDisplayedValueWithPlainPointAndSign) {
  const std::pair<std::string, std::string> rows[] = {
      {"1 / 3 =", "0.33333333333333"}, {"5 +/-", "-5"},       {"1 2 . 5", "12.5"},
      {"1 DMS 2 0 =", "1E+20"},         {"1 / 8 0 0 0 0 0 0 =", "1.25E-07"}, {"0", "0"},
  };
  for (const auto& [k, copied] : rows) {
    SCOPED_TRACE(k);
    keys("AC " + k);
    kbd("Ctrl+c");
    EXPECT_EQ(host.clipboard, copied);
  }
  // "ERROR" is no value: the clipboard keeps what it held.
  keys("AC 8 / 0 =");
  host.clipboard = "kept";
  kbd("Ctrl+c");
  EXPECT_EQ(host.clipboard, "kept");
}

TEST_F(HistoryCalc, InTheFormulaLineCopyAndPasteTakeTheFormula) {
  define("x^2+1");
  kbd("F1");
  kbd("Ctrl+c");
  EXPECT_EQ(host.clipboard, "x^2+1");
  host.clipboard = "sin(x)*2\nsecond line";
  kbd("Ctrl+v");
  kbd("Enter");
  EXPECT_EQ(form.formulaText(), "sin(x)*2");
  EXPECT_FALSE(form.errorState());
}

// ---------------------------------------------------------------- compile errors

struct ErrorRow {
  std::string formula;
  std::string message;
  std::string marked;  // the formula's bytes under the mark; empty when none
};

TEST_F(HistoryCalc, ACompileErrorNamesItsFragmentAndWhereItStands) {
  const ErrorRow rows[] = {
      {"2*foo(x)", "UNKNOWN FUNCTION: foo", "foo"},
      {"x+qq", "UNKNOWN SYMBOL: qq", "qq"},
      {"sin()", "INCOINCIDENCE NUMBER OF ARGUMENTS: sin()", "sin()"},
      {"1+sin(x", "MISSING \")\" BRACKET: 1+sin(x", "1+sin(x"},
      {"x^", "MISSING ARGUMENT: x^", "x^"},
      {"x +  qq", "UNKNOWN SYMBOL: qq", "qq"},  // blanks the engine does not see
  };
  for (const ErrorRow& row : rows) {
    SCOPED_TRACE(row.formula);
    define(row.formula);
    EXPECT_EQ(display(), "TRANSLATION ERROR");
    const auto e = form.formulaError();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->message, row.message);
    ASSERT_GE(e->start, 0);
    EXPECT_EQ(row.formula.substr(static_cast<size_t>(e->start), static_cast<size_t>(e->length)), row.marked);
    kbd("Esc");  // leaves the error state, keeps the text to correct
    EXPECT_TRUE(form.formulaError());
    kbd("Esc");  // empties the formula line
    kbd("F1");
  }
}

TEST_F(HistoryCalc, TheErrorGoesWhenTheFormulaChangesOrCompiles) {
  define("x+qq");
  kbd("Esc");
  ASSERT_TRUE(form.formulaError());
  kbd("Backspace");  // the formula line changed: the mark no longer fits it
  EXPECT_FALSE(form.formulaError());
  type("q");
  kbd("Enter");
  ASSERT_TRUE(form.formulaError());
  kbd("Esc");
  kbd("Backspace");
  kbd("Backspace");
  type("1");
  kbd("Enter");
  EXPECT_FALSE(form.errorState());
  EXPECT_FALSE(form.formulaError());
}

TEST(FormulaError, TheFragmentIsFoundPastBlanksAndLetterCase) {
  const FormulaError e = locate_formula_error("2 * Foo (x) + foo(x)", "UNKNOWN FUNCTION", "foo(x)");
  EXPECT_EQ(e.message, "UNKNOWN FUNCTION: foo(x)");
  EXPECT_EQ(e.start, 4);
  EXPECT_EQ(e.length, 7);  // "Foo (x)"
  const FormulaError none = locate_formula_error("x+1", "OVERFLOW", "power(x,y)");
  EXPECT_EQ(none.start, -1);
  EXPECT_EQ(locate_formula_error("x", "OVERFLOW", "").message, "OVERFLOW");
}

}  // namespace
}  // namespace kvtf
