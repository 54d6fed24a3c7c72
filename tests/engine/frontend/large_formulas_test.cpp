// Formulas far larger than a person types still parse: deep nesting does not use the
// call stack, and long sums do not take quadratic time.
#include "tests/engine/frontend/frontend_fixture.h"

namespace kvtf::engine::testing {
namespace {

using LargeFormulas = FrontEndTest;

std::string nested(int depth, const std::string& inner) {
  return std::string(depth, '(') + inner + std::string(depth, ')');
}

std::string long_sum(int terms, const std::string& term) {
  std::string s = term;
  for (int i = 1; i < terms; ++i) s += "+" + term;
  return s;
}

TEST_F(LargeFormulas, HundredThousandBracketsDeep) {
  for (bool short_forms : {true, false}) {
    options.short_forms = short_forms;
    const Levels l = parse(nested(100000, "x"));
    ASSERT_EQ(l.levels.size(), 2u);
    EXPECT_EQ(l.levels[1].func, kRowLDSF);
  }
}

TEST_F(LargeFormulas, HundredThousandTerms) {
  options.short_forms = true;
  Levels l = parse(long_sum(100000, "x"));
  ASSERT_EQ(l.levels.size(), 2u);
  EXPECT_EQ(l.levels[1].sf.terms[0].coef, 100000);  // one short form: 100000*x

  l = parse(long_sum(100000, "sin(x)"));
  EXPECT_EQ(l.levels.size(), 100002u);
  EXPECT_EQ(l.max_depth, 99999);

  options.short_forms = false;
  l = parse(long_sum(100000, "x"));
  EXPECT_EQ(l.levels.size(), 100002u);
}

TEST_F(LargeFormulas, DeeplyNestedCallsAndChains) {
  // Each level holds the text of everything below it, so keep these moderate.
  std::string calls = "x";
  for (int i = 0; i < 500; ++i) calls = "sin(" + calls + ")";
  EXPECT_EQ(parse(calls).levels.size(), 501u);
  std::string chain = "x";
  for (int i = 0; i < 500; ++i) chain = "(" + chain + ")*y+1";
  EXPECT_GT(parse(chain).levels.size(), 500u);
}

}  // namespace
}  // namespace kvtf::engine::testing
