// The shared-value pass on parsed formulas: which call stores what for which later call,
// which levels disappear, and how the options relate the functions.
#include "engine/frontend/shared_values.h"
#include "tests/engine/frontend/frontend_fixture.h"

namespace kvtf::engine::testing {
namespace {

class SharedValues : public FrontEndTest {
 protected:
  SharedValues() {
    pairs.fit(table);
    pairs.set_circular(true);
    pairs.set_hyperbolic(true);
  }

  // Per level its row, "+key@slot" for each value it stores for later levels and
  // "<state@slot" when it takes its value from a shared slot.
  std::string planned(const std::string& formula, int32_t chain, SharedValueStats& stats) {
    Levels l = parse(formula);
    stats = plan_shared_values(l.levels, table, pairs, chain);
    std::ostringstream out;
    for (size_t i = 1; i < l.levels.size(); ++i) {
      const TFunc& f = l.levels[i];
      out << (i > 1 ? " " : "") << table[f.func].name();
      for (const auto& [key, slot] : f.shared_requests) out << "+" << key << "@" << slot;
      if (f.cache_state != kCacheNone) out << "<" << f.cache_state << "@" << f.cache_slot;
    }
    return out.str();
  }

  SharedPairTable pairs;
};

struct SharedCase {
  const char* formula;
  int32_t chain;
  const char* expected;
  int32_t reuses, longest;
};

const SharedCase kCases[] = {
    // sin stores the cosine its FSINCOS gives along, and the other way round.
    {"sin(x)*cos(x)", 3, "sin+2@1 cos<1@1 @@MUL", 1, 1},
    {"cos(x)*sin(x)", 3, "cos+2@1 sin<1@1 @@MUL", 1, 1},
    {"sin(2*x+1)+cos(2*x+1)", 3, "sin+2@1 cos<1@1 @@ADD", 1, 1},
    {"sin(x)*cos(y)", 3, "sin cos @@MUL", 0, 0},
    {"sin(2*x+1)+cos(2*x-1)", 3, "sin cos @@ADD", 0, 0},
    {"sin(x)+sin(x)*cos(x)", 3, "sin+1@1+2@2 sin<1@1 cos<1@2 @@MUL @@ADD", 2, 1},
    // The related pairs: one stores its own value or its partner, the other derives.
    {"tg(x)+ctg(x)", 3, "tan+1@1 cotan<2@1 @@ADD", 1, 1},
    {"ctg(x)+tg(x)", 3, "cotan+2@1 tan<1@1 @@ADD", 1, 1},
    {"arcsin(x)+arccos(x)", 3, "arcsin+1@1 arccos<2@1 @@ADD", 1, 1},
    {"arccos(x)+arcsin(x)", 3, "arccos+1@1 arcsin<2@1 @@ADD", 1, 1},
    {"arctg(x)+arcctg(x)", 3, "arctan+1@1 arccotan<2@1 @@ADD", 1, 1},
    {"arcctg(x)*arctg(x)", 3, "arccotan+2@1 arctan<1@1 @@MUL", 1, 1},
    // sinh and cosh store sign(x)(e^|x| - 1)/2 for the family; tanh and cotanh derive from
    // it, or from each other, but store nothing for sinh and cosh; exp stays apart.
    {"sh(x)*ch(x)+th(x)", 3, "sinh+3@1 cosh<3@1 @@MUL tanh<3@1 @@ADD", 2, 1},
    {"ch(x)+cth(x)*sh(x)", 3, "cosh+3@1 cotanh<3@1 sinh<3@1 @@MUL @@ADD", 2, 1},
    {"th(x)*cth(x)", 3, "tanh+1@1 cotanh<2@1 @@MUL", 1, 1},
    {"cth(x)-th(x)", 3, "cotanh+1@1 tanh<2@1 @@ADD", 1, 1},
    {"th(x)*sh(x)", 3, "tanh sinh @@MUL", 0, 0},
    {"exp(x)+sh(x)+exp(x)", 3, "exp+1@1 sinh exp<1@1 @@ADD", 1, 1},
    {"cth(y)/exp(y)", 3, "cotanh exp @@MUL", 0, 0},
    // Chains: the later chain's lower levels disappear; the longest chains go first.
    {"exp(sqr(x))*exp(sqr(x))", 3, "sqr exp+1@1 @@NOP exp<1@1 @@MUL", 1, 2},
    {"exp(sqr(x))*exp(sqr(x))", 1, "sqr+1@1 exp sqr<1@1 exp @@MUL", 1, 1},
    {"exp(sqr(x))*exp(sqr(x))", 0, "sqr exp sqr exp @@MUL", 0, 0},
    {"exp(-sqr(x))*exp(sqr(x))", 3, "sqr+1@1 exp sqr<1@1 exp @@MUL", 1, 1},
    {"sqrt(exp(sin(x)))-sqrt(exp(sin(x)))*ln(exp(sin(x)))", 3,
     "sin exp+1@2 sqrt+1@1 @@NOP @@NOP sqrt<1@1 @@NOP exp<1@2 ln @@MUL @@ADD", 2, 3},
    // A sum between calls ends a chain.
    {"sin(x+sin(x))+sin(x+sin(x))", 3, "sin+1@1 @@ADD sin sin<1@1 @@ADD sin @@ADD", 1, 1},
    {"sum(Xs)*sum(Xs)+sum(Ys)", 3, "@@sumv+1@1 @@sumv<1@1 @@MUL @@sumv @@ADD", 1, 1},
};

TEST_F(SharedValues, RequestsCacheStatesAndDroppedLevels) {
  for (const SharedCase& c : kCases) {
    SharedValueStats stats;
    EXPECT_EQ(planned(c.formula, c.chain, stats), c.expected) << c.formula << " chain " << c.chain;
    EXPECT_EQ(stats.reuses, c.reuses) << c.formula;
    EXPECT_EQ(stats.longest_chain, c.longest) << c.formula;
  }
}

TEST_F(SharedValues, OptionsSwitchTheRelatedPairsOnly) {
  SharedValueStats stats;
  pairs.set_circular(false);
  EXPECT_EQ(planned("sin(x)*cos(x)+tg(x)*ctg(x)", 3, stats), "sin cos @@MUL tan cotan @@MUL @@ADD");
  EXPECT_EQ(planned("sin(x)*sin(x)", 3, stats), "sin+1@1 sin<1@1 @@MUL");
  EXPECT_EQ(planned("sh(x)*ch(x)", 3, stats), "sinh+3@1 cosh<3@1 @@MUL");
  pairs.set_hyperbolic(false);
  EXPECT_EQ(planned("sh(x)*ch(x)+exp(x)", 3, stats), "sinh cosh @@MUL exp @@ADD");
  EXPECT_EQ(planned("ch(x)*ch(x)", 3, stats), "cosh+1@1 cosh<1@1 @@MUL");
  pairs.set_circular(true);
  EXPECT_EQ(planned("sin(x)*cos(x)", 3, stats), "sin+2@1 cos<1@1 @@MUL");
}

TEST_F(SharedValues, TableFollowsAddedRows) {
  TArrayFuncList grown = table;
  grown.emplace_back().kind = kKindReal;
  grown.emplace_back().kind = -3;
  pairs.fit(grown);
  const auto entry = [&](int32_t a, int32_t b) {
    const SharedPair p = pairs.at(a, b);
    return std::to_string(p.key) + std::to_string(p.state) + std::to_string(p.slots);
  };
  EXPECT_EQ(entry(kBuiltinRows, kBuiltinRows), "111");      // an added call of one real argument
  EXPECT_EQ(entry(kBuiltinRows + 1, kBuiltinRows + 1), "000");  // passes its arguments in memory
  EXPECT_EQ(entry(kRowSin, kRowCos), "211");                  // kept while growing
  grown[kBuiltinRows].kind = -4;  // a row replaced in place
  pairs.fit(grown);
  EXPECT_EQ(entry(kBuiltinRows, kBuiltinRows), "000");
  pairs.fit(table);
  EXPECT_EQ(pairs.rows(), table.size());
  EXPECT_EQ(entry(kRowCos, kRowSin), "211");
}

}  // namespace
}  // namespace kvtf::engine::testing
