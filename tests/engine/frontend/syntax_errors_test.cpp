// Every syntax error with its code and fragment; the notations that exist only with the
// extended syntax; random texts that must either parse or fail with a known code.
#include "tests/engine/frontend/frontend_fixture.h"

#include <random>
#include <set>

#include "platform/guarded_call.h"

namespace kvtf::engine::testing {
namespace {

// One expected failure: the text to parse, the error code it must raise, and the fragment the
// error reports, which is checked only when it is not nullptr.
struct ErrorCase {
  const char* formula;
  int code;
  const char* fragment;  // nullptr: not checked
};

// Tests change `options` before parsing, and each change holds for every later `parse` in the same
// test.
class SyntaxErrors : public FrontEndTest {
 protected:
  // The code and fragment a formula fails with, or {0, ""} when it parses.
  std::pair<int, std::string> error_of(const std::string& formula) {
    // The parsed result is dropped: only whether `parse` throws matters here. An exception other
    // than `ESyntaxError`, such as a `Fault`, leaves `error_of` unhandled.
    try {
      parse(formula);
    } catch (const ESyntaxError& e) {
      // The first error thrown is the one reported, since `parse` stops there.
      return {e.code(), e.fragment()};
    }
    // Reached only when `parse` returned, so callers read a first member of 0 as accepted.
    return {0, ""};
  }

  // Each case is checked with `EXPECT_`, so a mismatch is reported with its formula and the
  // remaining cases still run.
  void expect_errors(const std::vector<ErrorCase>& cases) {
    for (const ErrorCase& c : cases) {
      const auto [code, fragment] = error_of(c.formula);
      EXPECT_EQ(code, c.code) << c.formula;
      // For example, "x+" checks only `kErrMissingExpression`, because its fragment is nullptr.
      if (c.fragment) EXPECT_EQ(fragment, c.fragment) << c.formula;
    }
  }
};

// The same table runs twice, so every case must give the same code and fragment with short forms
// on and off.
TEST_F(SyntaxErrors, CodesAndFragments) {
  for (bool short_forms : {true, false}) {
    options.short_forms = short_forms;
    // Tags each failure with the pass it came from, since both passes share one table.
    SCOPED_TRACE(short_forms ? "short forms on" : "short forms off");
    // A sign straight after an operator fails, as "2*-3" does, while "2*(-3)" in
    // `AcceptedNeighbours` parses, so the sign needs brackets.
    expect_errors({
        {"sin()", kErrArgumentCount, "sin()"},
        {"max(1,,2)", kErrArgumentCount, "1,,2"},
        {"power(x,)", kErrMissingArgument, "power(x,)"},
        {"sin(x,y)", kErrArgumentCount, "sin(x,y)"},
        {"logn(x)", kErrArgumentCount, "logn(x)"},
        // An internal row named in the text: its listed arity is not what its kind reads.
        {"@@IPWR(2)", kErrArgumentCount, "@@IPWR(2)"},
        {"x^@@IPWR(n-7)", kErrArgumentCount, "@@IPWR(n-7)"},
        {"foo(1)", kErrUnknownFunction, "foo"},
        {"2*foo(1)+1", kErrUnknownFunction, "foo"},
        {"2*-3", kErrMissingExpression, "2*"},
        {"a+-b", kErrMissingExpression, "a+-b"},
        {"2^-3", kErrMissingArgument, "2^"},
        {"^2", kErrMissingArgument, "^2"},
        {"2x", kErrUnknownSymbol, "2x"},
        {"2(x)", kErrUnknownFunction, "2"},
        {"(2+3", kErrMissingCloseBracket, "(2+3"},
        {"2+3)", kErrMissingOpenBracket, "2+3)"},
        {"1,5", kErrUnknownSymbol, "1,5"},
        {"2+1e-5", kErrUnknownSymbol, "1e"},
        {"x+", kErrMissingExpression, nullptr},
        {")x(", kErrMissingOpenBracket, ")x("},  // the last character counts only as ")"
        {")x", kErrMissingOpenBracket, ")x"},
        {"(x)+)(", kErrMissingOpenBracket, nullptr},
        {"()", kErrMissingExpression, nullptr},
        {"Xs[1.5]", kErrIncorrectArgument, "1.5"},
        {"Xs", kErrUnknownSymbol, "Xs"},
        {"sin(x)g", kErrUnknownSymbol, "sin(x)g"},
        {"sum(Xs,1)", kErrUnknownSymbol, "Xs"},  // an array has no value outside its aggregate
        {"if(x,1,2)", kErrMissingExpression, "if(x,1,2)"},
        {"if(-(x>0),1,2)", kErrArgumentCount, "if(-(x>0),1,2)"},
        {"if(x>0,1,2,3)", kErrArgumentCount, "if(x>0,1,2,3)"},
        {"if(x>0,foo,2)", kErrUnknownSymbol, "if(x>0,foo,2)"},
        {"lda(2)", kErrIncorrectArgument, "2"},
    });
  }
}

// Texts next to the failing ones that must parse under the fixture's default options.
TEST_F(SyntaxErrors, AcceptedNeighbours) {
  for (const char* ok : {"2^(-3)", "2*(-3)", "a+(-b)", "2*(1e-5)", "sin(1e-5)", "|x|+|y|", "2*|x-1|",
                         "[x]+1", "Xs[2]+1", "max(1,[x])", "{x}", "X", "sh(x)", "lg(x)+log10(x)",
                         "if(x=>0,1,-1)", "if(x<y)", "if(x<>y,5)", "sum(Xs)", "lda(x)", "-(x)",
                         "x!!", "((((x))))", "Xs(n+1)", "Xs[x]"}) {
    // Only the code is compared; 0 means `parse` returned without throwing.
    EXPECT_EQ(error_of(ok).first, 0) << ok;
  }
}

// With extended syntax off, the bars of |x|, ^, the postfix ! and the short name sh are rejected.
TEST_F(SyntaxErrors, ExtendedSyntaxOff) {
  options.extended_syntax = false;
  expect_errors({
      {"|x|", kErrUnknownSymbol, nullptr},
      {"x^2", kErrUnknownSymbol, "x^2"},
      {"x!", kErrUnknownSymbol, "x!"},
      {"sh(x)", kErrUnknownFunction, "sh"},
  });
  // The full name sinh still parses when the short sh does not.
  EXPECT_EQ(error_of("sinh(x)").first, 0);
}

// Names match without regard to case by default; variable names and function names are switched to
// case-sensitive by separate options.
TEST_F(SyntaxErrors, NamesIgnoreCaseUnlessAsked) {
  EXPECT_EQ(error_of("X+SIN(x)").first, 0);
  options.case_sensitive_names = true;
  // Once names are case-sensitive, "X" no longer parses.
  EXPECT_EQ(error_of("X").first, kErrUnknownSymbol);
  options.case_sensitive_functions = true;
  EXPECT_EQ(error_of("SIN(x)").first, kErrUnknownFunction);
}

// Tries 100000 random texts, each of which must parse or fail with one of the codes in `known`.
TEST_F(SyntaxErrors, RandomTextsParseOrFailWithAKnownCode) {
  // The eight codes that appear in `CodesAndFragments`; any other code fails the test.
  const std::set<int> known = {kErrUnknownSymbol, kErrMissingOpenBracket, kErrMissingCloseBracket,
                               kErrArgumentCount, kErrMissingExpression, kErrUnknownFunction,
                               kErrIncorrectArgument, kErrMissingArgument};
  // Some tokens are whole call openings such as "sin(", so calls are drawn as one piece.
  const std::vector<std::string> alphabet = {
      "x", "y", "n", "m", "2", "0", ".", "5", "e", "+", "-", "*", "/", "^", "!", "(", ")", "[", "]",
      "{", "}", "|", ",", "sin(", "max(", "power(", "if(", "<", ">", "=", "Xs", "pi", "sum(", "lda("};
  // The fixed seed draws the same texts on every run, so a failure repeats.
  std::mt19937 rng(4242);
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
  // Length is counted in tokens, not characters: "sin(" counts as one.
  std::uniform_int_distribution<int> length(1, 14);
  int parsed = 0;
  for (int i = 0; i < 100000; ++i) {
    // `i` % 3 and `i` % 7 give every pair of settings; for example `i` = 21 turns both off and `i`
    // = 1 leaves both on.
    options.short_forms = (i % 3) != 0;
    options.extended_syntax = (i % 7) != 0;
    std::string text;
    for (int n = length(rng); n > 0; --n) text += alphabet[pick(rng)];
    try {
      parse(text);
      ++parsed;
    } catch (const ESyntaxError& e) {
      // `ASSERT_` stops at the first unknown code and prints the text that raised it.
      ASSERT_TRUE(known.count(e.code())) << text << " raised " << e.code();
    } catch (const Fault&) {
      // a constant folded while compiling faulted, as 1/0 does
    }
  }
  // Shows the draws reach accepted formulas, so the check above does not see only errors.
  EXPECT_GT(parsed, 1000);  // the generator reaches valid formulas, not only errors
}

}  // namespace
}  // namespace kvtf::engine::testing
