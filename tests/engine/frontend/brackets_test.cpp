// Bracket scans: the one-bracket match agrees with the table, and stripping removes only
// brackets around the whole text.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/frontend/brackets.h"

namespace kvtf::engine {
namespace {

// The alphabet "(()x" is indexed by random() % 4, so each character is an opening bracket half the
// time and a closing bracket or 'x' a quarter each, over lengths 0 to 11. Many texts therefore end
// with unmatched openings, and both functions must agree on those too. The fixed seed makes every
// run scan the same 2000 texts.
TEST(Brackets, ClosingBracketAgreesWithTheTableOnEveryOpening) {
  std::mt19937 random(7);
  const char alphabet[] = "(()x";
  for (int n = 0; n < 2000; ++n) {
    std::string t(random() % 12, ' ');
    for (char& c : t) c = alphabet[random() % 4];
    // match is indexed by text position; only the entries at '(' positions are compared.
    const std::vector<size_t> match = match_brackets(t);
    for (size_t i = 0; i < t.size(); ++i)
      if (t[i] == '(') EXPECT_EQ(closing_bracket(t, i), match[i]) << t << " at " << i;
  }
}

// A leading minus strips with the brackets and sets negate, and two such minuses cancel, as
// "-(-(x))" shows. "(x)+(y)" and "-(a)*(b)" stay whole because their first bracket closes before
// the end. Unbalanced texts come back unchanged, and "()" strips to an empty text.
TEST(Brackets, StripRemovesOnlyBracketsAroundTheWholeText) {
  const struct {
    const char* text;
    const char* stripped;
    bool negate;
  } cases[] = {
      {"x+1", "x+1", false},       {"(x+1)", "x+1", false},     {"((x))", "x", false},
      {"-(x)", "x", true},         {"-(-(x))", "x", false},     {"(x)+(y)", "(x)+(y)", false},
      {"-x", "-x", false},         {"(x", "(x", false},         {"x)", "x)", false},
      {"()", "", false},           {"", "", false},             {"-(a)*(b)", "-(a)*(b)", false},
  };
  for (const auto& c : cases) {
    const Stripped s = strip_redundant(c.text);
    EXPECT_EQ(s.text, c.stripped) << c.text;
    EXPECT_EQ(s.negate, c.negate) << c.text;
  }
}

}  // namespace
}  // namespace kvtf::engine
