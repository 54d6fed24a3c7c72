// Differentiator settings: alias names (built in, added, searched or not), letter case
// of variables and functions, and which fdSet codes take effect.
#include <gtest/gtest.h>

#include <string>

#include "engine/diff/differentiator.h"

namespace kvtf::engine {
namespace {

// Runs one first-order round and records a failure naming the formula if it is rejected, returning
// whatever the result holds.
std::string derive(TQuorvexD_Custom& d, const std::string& formula) {
  std::string result;
  EXPECT_TRUE(fdDiffExpr(d, formula, 1, result)) << formula;
  return result;
}

TEST(DiffSettings, BuiltInAliasesDifferentiateLikeTheirOperation) {
  struct Case {
    const char* alias;
    const char* canonical;
  };
  // Each alias must derive to the same text as its canonical name. The "@diff" check rules out the
  // case where both are merely left unresolved, which is how an unrecognised function derives. SIN
  // and Sh pass only because function names ignore case by default.
  constexpr Case kCases[] = {
      {"tg(x)", "tan(x)"},       {"ctg(x)", "cotan(x)"},      {"cot(x)", "cotan(x)"},
      {"asin(x)", "arcsin(x)"},  {"acos(x)", "arccos(x)"},    {"atan(x)", "arctan(x)"},
      {"arctg(x)", "arctan(x)"}, {"arcctg(x)", "arccotan(x)"}, {"acot(x)", "arccotan(x)"},
      {"cth(x)", "cotanh(x)"},   {"coth(x)", "cotanh(x)"},    {"sh(x)", "sinh(x)"},
      {"ch(x)", "cosh(x)"},      {"th(x)", "tanh(x)"},        {"arcsh(x)", "arcsinh(x)"},
      {"asinh(x)", "arcsinh(x)"}, {"arcch(x)", "arccosh(x)"}, {"acosh(x)", "arccosh(x)"},
      {"arcth(x)", "arctanh(x)"}, {"atanh(x)", "arctanh(x)"}, {"arccth(x)", "arccotanh(x)"},
      {"acoth(x)", "arccotanh(x)"}, {"lg(x)", "log10(x)"},    {"lg2(x)", "log2(x)"},
      {"sgn(x)", "sign(x)"},     {"SIN(x)", "sin(x)"},        {"Sh(x)", "sinh(x)"},
  };
  // One differentiator serves all cases, so lookups must not depend on earlier calls.
  TQuorvexD_Custom d;
  for (const Case& c : kCases) {
    const std::string expected = derive(d, c.canonical);
    EXPECT_EQ(derive(d, c.alias), expected) << c.alias;
    EXPECT_EQ(expected.find("@diff"), std::string::npos) << c.canonical;
  }
}

TEST(DiffSettings, AliasSearchOffFindsOnlyCanonicalNames) {
  TQuorvexD_Custom d;
  fdSet(d, 0, kDiffOptionAliasSearch);
  // With alias search off, sh is not recognised and stays as an unresolved @diff.
  EXPECT_EQ(derive(d, "sh(x)"), "(@diff(sh(x),1,x))");
  EXPECT_EQ(derive(d, "sinh(x)"), "(cosh(x))");
  fdSet(d, 1, kDiffOptionAliasSearch);
  EXPECT_EQ(derive(d, "sh(x)"), "(cosh(x))");
}

TEST(DiffSettings, AddedAliases) {
  TQuorvexD_Custom d;
  fdAddNewNameFunction(d, "sin", "sinus");
  fdAddNewNameFunction(d, "SQRT", "wurzel");  // function names ignore case by default
  // Only a canonical name can take an alias: an unknown name and an existing alias are both
  // ignored, so q and hyp stay unresolved.
  fdAddNewNameFunction(d, "nosuch", "q");    // not a canonical name: ignored
  fdAddNewNameFunction(d, "sh", "hyp");      // an alias is not a canonical name either
  EXPECT_EQ(derive(d, "sinus(x)"), "(cos(x))");
  EXPECT_EQ(derive(d, "wurzel(x)"), "(0.5/sqrt(x))");
  EXPECT_EQ(derive(d, "q(x)"), "(@diff(q(x),1,x))");
  EXPECT_EQ(derive(d, "hyp(x)"), "(@diff(hyp(x),1,x))");
  // An alias added later to a later operation wins over an earlier one.
  fdAddNewNameFunction(d, "cos", "sinus");
  EXPECT_EQ(derive(d, "sinus(x)"), "(-sin(x))");
}

TEST(DiffSettings, CaseOfFunctionNames) {
  TQuorvexD_Custom d;
  EXPECT_EQ(derive(d, "SIN(x)"), "(cos(x))");
  fdSet(d, 1, kDiffOptionCaseSensitiveFunctions);
  EXPECT_EQ(derive(d, "SIN(x)"), "(@diff(SIN(x),1,x))");
  EXPECT_EQ(derive(d, "sin(x)"), "(cos(x))");
}

TEST(DiffSettings, CaseOfVariableNames) {
  TQuorvexD_Custom d;
  // The variable is X, while the formulas use x. With case ignored, x and X are the same variable,
  // so "x*X" takes the product rule. A nested @diff in x has its order raised from 1 to 2.
  fdSetDiffVar(d, "X");
  EXPECT_EQ(derive(d, "x"), "(1)");
  EXPECT_EQ(derive(d, "x*X"), "((x)*((1))+(X))");
  EXPECT_EQ(derive(d, "f(x)"), "(@diff(f(x),1,X))");
  EXPECT_EQ(derive(d, "@diff(f(x),1,x)"), "(@diff(f(x),2,X))");
  // With case-sensitive names, x is a constant that derives to 0. A derivative in x is wrapped in
  // a new one in X instead of raising its order.
  fdSet(d, 1, kDiffOptionCaseSensitiveNames);
  EXPECT_EQ(derive(d, "x"), "(0)");
  EXPECT_EQ(derive(d, "X"), "(1)");
  EXPECT_EQ(derive(d, "@diff(f(x),1,x)"), "(@diff(@diff(f(x),1,x),1,X))");
}

// Only values 0 and 1 with a known code change a setting: 2, -1 and code 99 leave the defaults
// (alias search on, the rest off).
TEST(DiffSettings, OnlyKnownCodesWithOneOrZeroTakeEffect) {
  TQuorvexD_Custom d;
  fdSet(d, 2, kDiffOptionCaseSensitiveFunctions);
  fdSet(d, 1, 99);
  fdSet(d, -1, kDiffOptionAliasSearch);
  EXPECT_FALSE(d.case_sensitive_functions());
  EXPECT_TRUE(d.alias_search());
  EXPECT_FALSE(d.case_sensitive_names());
  EXPECT_FALSE(d.messages());
  fdSet(d, 1, kDiffOptionCaseSensitiveNames);
  fdSet(d, 1, kDiffOptionMessages);
  EXPECT_TRUE(d.case_sensitive_names());
  EXPECT_TRUE(d.messages());
}

}  // namespace
}  // namespace kvtf::engine
