// Generated formulas compiled by the engine against the same formulas computed in C++ long
// double, under the calculator's settings and under every planner setting that must not
// change a value. Longer runs by hand set the formulas per test and the seed:
//   KVTF_DIFF_COUNT=200000 KVTF_DIFF_SEED=7 build/bin/engine_tests --gtest_filter='*/calculator'
// with one test per process (--gtest_filter=... per test name), as every compile leaves an
// entry in the engine's list that later frees search.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <ostream>
#include <set>

#include "tests/engine/differential/engine_session.h"

namespace kvtf::engine::differential {
namespace {

uint64_t env_number(const char* name, uint64_t fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtoull(v, nullptr, 10) : fallback;
}

uint64_t run_seed() { return env_number("KVTF_DIFF_SEED", 20240611); }
int run_count(int fallback) { return static_cast<int>(env_number("KVTF_DIFF_COUNT", static_cast<uint64_t>(fallback))); }

constexpr int kPointsPerFormula = 3;

bool agrees(const Value& want, const Outcome& got) {
  if (got.kind != Outcome::Kind::Value) return false;
  if (want.e == 0) return got.value == want.v;
  return std::fabs(got.value - want.v) <= kMargin * want.e;
}

bool same_bits(long double a, long double b) { return std::memcmp(&a, &b, 10) == 0; }

std::string report(const Node& tree, const Point& p, const Settings& s, const Value& want, const Outcome& got) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "expected %.21Lg (error bound %.3Lg), got ", want.v, want.e);
  return "  formula: " + print(tree) + "\n  at:      " + p.describe() + "\n  under:   " + s.describe() + "\n  " +
         buf + got.describe() + "\n";
}

// The smallest variant of a failing formula that still fails at the same point.
Node shrunk(const Node& tree, const Point& p, const Settings& s) {
  EngineSession& engine = EngineSession::get(run_seed());
  return shrink(tree, [&](const Node& candidate) {
    const Reference r = evaluate(candidate, p, s.precision());
    if (!r.value) return false;
    if (!s.short_forms && has_signed_exponent(candidate)) return false;
    return !agrees(*r.value, engine.evaluate(print(candidate), s, p));
  });
}

// Reasons for leaving points out, for the summary line.
struct Tally {
  int formulas = 0, compiled = 0, compared = 0;
  std::map<Reject, int> rejected;
  std::string summary() const {
    std::string s = std::to_string(formulas) + " formulas, " + std::to_string(compiled) + " compiled, " +
                    std::to_string(compared) + " values compared; points left out:";
    for (const auto& [r, c] : rejected) s += std::string(" ") + reject_name(r) + " " + std::to_string(c);
    return s;
  }
};

// Words written in a formula: every name before "(" and the notations.
void note_words(const Node& tree, std::set<std::string>& seen) {
  const std::string text = print(tree);
  std::string word;
  for (char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      continue;
    }
    if (c == '(' && !word.empty() && std::isalpha(static_cast<unsigned char>(word[0]))) seen.insert(word + "(");
    if (std::strchr("|[{^!", c)) seen.insert(std::string(1, c));
    word.clear();
  }
  std::function<void(const Node&)> walk = [&](const Node& n) {
    if (n.op == Op::If) seen.insert(std::string("if") + kCompareTexts[n.id] + std::to_string(n.kids.size() - 1));
    if (n.op == Op::Aggregate && n.array >= 0) seen.insert(std::string(kAggregateNames[n.id]) + "(" + kArrays[n.array].name);
    if (n.op == Op::Number && has_signed_exponent(n)) seen.insert("signed exponent");
    for (const Node& k : n.kids) walk(k);
  };
  walk(tree);
}

struct Row {
  const char* name;
  Settings settings;
  int count;
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name << ", " << row.count << " formulas"; }

class Differential : public ::testing::TestWithParam<Row> {};

TEST_P(Differential, GeneratedFormulasAgreeWithLongDouble) {
  const Row& row = GetParam();
  const uint64_t seed = run_seed() + std::hash<std::string>{}(row.name);
  EngineSession& engine = EngineSession::get(run_seed());
  engine.tally = {};
  FormulaGenerator gen(seed, {});
  std::mt19937_64 points(seed ^ 0x9e3779b97f4a7c15ULL);
  const Settings& s = row.settings;
  const Precision precision = s.precision();
  Tally tally;
  std::set<std::string> seen;
  int failures = 0;
  for (int i = 0, count = run_count(row.count); i < count && failures < 5; ++i) {
    const Node tree = gen.formula();
    ++tally.formulas;
    std::vector<std::pair<Point, Value>> checks;
    for (int k = 0; k < kPointsPerFormula; ++k) {
      Point p = random_point(points);
      const Reference r = evaluate(tree, p, precision);
      if (r.value)
        checks.push_back({std::move(p), *r.value});
      else
        ++tally.rejected[r.reason];
    }
    if (checks.empty()) continue;
    const std::string text = print(tree);
    engine.apply(s);
    Outcome got;
    const uint32_t h = engine.compile(text, &got);
    if (h) ++tally.compiled;
    for (const auto& [p, want] : checks) {
      if (h) {
        engine.load(p);
        got = engine.run(h);
      }
      ++tally.compared;
      if (agrees(want, got)) continue;
      ++failures;
      const Node small = shrunk(tree, p, s);
      const Reference r = evaluate(small, p, precision);
      ADD_FAILURE() << "engine and long double disagree (formula " << i + 1 << " of KVTF_DIFF_SEED=" << run_seed()
                    << ")\n"
                    << report(tree, p, s, want, got) << "shrunk to:\n"
                    << report(small, p, s, *r.value, engine.evaluate(print(small), s, p));
      break;
    }
    if (h) engine.free(h);
    note_words(tree, seen);
  }
  std::printf("[ %s ] KVTF_DIFF_SEED=%llu: %s; %s\n", row.name, static_cast<unsigned long long>(run_seed()),
              tally.summary().c_str(), engine.tally.describe().c_str());

  // The run must have reached the whole language, or its agreement says little.
  if (run_count(row.count) >= row.count) {
    std::vector<std::string> wanted = {"|", "[", "{", "^", "!", "power(", "root(", "fact(", "logn(", "log(",
                                       "if(", "ufa(", "ufb(", "signed exponent"};
    for (const FuncInfo& f : kFuncs)
      for (const char* name : f.names)
        if (name) wanted.push_back(std::string(name) + "(");
    for (const char* a : kAggregateNames) wanted.push_back(std::string(a) + "(");
    for (const char* c : kCompareTexts) wanted.push_back(std::string("if") + c + "3");
    for (const ArrayInfo& a : kArrays) wanted.push_back(std::string("sum(") + a.name);
    for (const std::string& w : wanted) EXPECT_TRUE(seen.count(w)) << "no compared formula used " << w;
  }
}

// ---- Settings that must not change a value -----------------------------------------------

struct Case {
  Node tree;
  std::string text;
  std::vector<Point> points;
  std::vector<Value> want;
};

// The next generated formula with at least one point where its value is defined.
Case next_case(FormulaGenerator& gen, std::mt19937_64& rng, const Precision& precision) {
  for (;;) {
    Case c{gen.formula(), "", {}, {}};
    for (int k = 0; k < kPointsPerFormula; ++k) {
      Point p = random_point(rng);
      if (const Reference r = evaluate(c.tree, p, precision); r.value) {
        c.points.push_back(std::move(p));
        c.want.push_back(*r.value);
      }
    }
    if (c.points.empty()) continue;
    c.text = print(c.tree);
    return c;
  }
}

// The formula's outcome at each of its points under one setting.
std::vector<Outcome> outcomes(const Case& c, const Settings& s) {
  EngineSession& engine = EngineSession::get(run_seed());
  engine.apply(s);
  Outcome error;
  const uint32_t h = engine.compile(c.text, &error);
  if (!h) return std::vector<Outcome>(c.points.size(), error);
  std::vector<Outcome> out;
  for (const Point& p : c.points) {
    engine.load(p);
    out.push_back(engine.run(h));
  }
  engine.free(h);
  return out;
}

bool identical(const Outcome& a, const Outcome& b) {
  if (a.kind != b.kind) return false;
  return a.kind != Outcome::Kind::Value || same_bits(a.value, b.value);
}

Settings extended(int32_t limit, int32_t reordering, int32_t spills) {
  return Settings{.constant_format = 29, .limit = limit, .reordering = reordering, .spills = spills};
}

// The smallest variant of a formula whose values under two settings still differ in a bit.
Node shrunk_pair(const Node& tree, const Point& p, const Settings& a, const Settings& b) {
  EngineSession& engine = EngineSession::get(run_seed());
  return shrink(tree, [&](const Node& candidate) {
    if (!evaluate(candidate, p, a.precision()).value) return false;
    const std::string text = print(candidate);
    return !identical(engine.evaluate(text, a, p), engine.evaluate(text, b, p));
  });
}

// Runs `count` formulas through groups of settings: within a group every value must carry
// the same bits as under the group's first setting; every value must agree with long double.
void check_groups(const std::vector<std::vector<Settings>>& groups, int count, uint64_t salt) {
  const uint64_t seed = run_seed() + salt;
  FormulaGenerator gen(seed, {});
  std::mt19937_64 rng(seed ^ 0x9e3779b97f4a7c15ULL);
  const Precision precision = groups[0][0].precision();
  EngineSession::get(run_seed()).tally = {};
  int failures = 0, compared = 0;
  for (int i = 0; i < count && failures < 3; ++i) {
    const Case c = next_case(gen, rng, precision);
    for (const std::vector<Settings>& group : groups) {
      std::vector<Outcome> first;
      for (const Settings& s : group) {
        if (!s.short_forms && has_signed_exponent(c.tree)) {
          // A signed exponent is read as one number only on the short-form path.
          EXPECT_EQ(outcomes(c, s)[0].kind, Outcome::Kind::CompileError) << c.text;
          continue;
        }
        const std::vector<Outcome> got = outcomes(c, s);
        for (size_t k = 0; k < got.size() && failures < 3; ++k) {
          ++compared;
          if (!agrees(c.want[k], got[k])) {
            ++failures;
            const Node small = shrunk(c.tree, c.points[k], s);
            ADD_FAILURE() << "engine and long double disagree (formula " << i + 1 << " of KVTF_DIFF_SEED=" << run_seed()
                          << ")\n"
                          << report(c.tree, c.points[k], s, c.want[k], got[k]) << "shrunk to:\n"
                          << report(small, c.points[k], s, *evaluate(small, c.points[k], s.precision()).value,
                                    EngineSession::get(run_seed()).evaluate(print(small), s, c.points[k]));
          } else if (!first.empty() && !identical(first[k], got[k])) {
            ++failures;
            const Node small = shrunk_pair(c.tree, c.points[k], group[0], s);
            ADD_FAILURE() << "values differ between settings that must give the same bits (formula " << i + 1
                          << " of KVTF_DIFF_SEED=" << run_seed() << ")\n  formula: "
                          << c.text << "\n  at:      " << c.points[k].describe() << "\n  " << group[0].describe()
                          << ": " << first[k].describe() << "\n  " << s.describe() << ": " << got[k].describe()
                          << "\nshrunk to: " << print(small);
          }
        }
        if (first.empty()) first = got;
      }
    }
  }
  std::printf("[ invariance ] KVTF_DIFF_SEED=%llu: %d formulas, %d values compared; %s\n",
              static_cast<unsigned long long>(run_seed()), count, compared,
              EngineSession::get(run_seed()).tally.describe().c_str());
}

// A value nested ten deep, each operand a call, from a report: with the register limit not
// in force (0) the fast strategy used to overflow the eight x87 registers.
void check_deep_formula(const std::vector<std::vector<Settings>>& groups) {
  const std::string text = "sin(x)+(cos(y)*(exp(z)-(ln(d)/(sqrt(f)+(abs(n)*(arctan(m)-(j/(k+(z*(y-x))))))))))";
  EngineSession& engine = EngineSession::get(run_seed());
  for (const L x : {0.25L, -1.5L}) {
    Point p;
    p.x = x, p.y = 0.75L, p.z = -0.5L, p.d = 2.5, p.f = 3.0f, p.n = -2, p.m = 3, p.j = 5, p.k = 7;
    p.xa.assign(kArrays[kXa].length, 0);
    p.da.assign(kArrays[kDa].length, 0);
    p.fa.assign(kArrays[kFa].length, 0);
    p.ia.assign(kArrays[kIa].length, 0);
    const L want = std::sin(p.x) +
                   std::cos(p.y) * (std::exp(p.z) - std::log(L(p.d)) / (std::sqrt(L(p.f)) +
                                    std::abs(p.n) * (std::atan(L(p.m)) - p.j / (p.k + p.z * (p.y - p.x)))));
    for (const std::vector<Settings>& group : groups) {
      std::optional<Outcome> first;
      for (const Settings& s : group) {
        const Outcome got = engine.evaluate(text, s, p);
        ASSERT_EQ(got.kind, Outcome::Kind::Value) << text << " under " << s.describe() << ": " << got.describe();
        EXPECT_NEAR(static_cast<double>(got.value), static_cast<double>(want), 1e-15) << s.describe();
        if (!first) first = got;
        EXPECT_TRUE(identical(*first, got)) << text << "\n  " << group[0].describe() << ": " << first->describe()
                                            << "\n  " << s.describe() << ": " << got.describe();
      }
    }
  }
}

// Spill slots are 80-bit, so the register limit (in force or not), the spill planning and
// the code generator's strategy may move values between registers and memory but never
// round them; the second variants of the power routines differ only in how they wait for
// faults.
TEST(SettingsInvariance, LimitsAndSpillsLeaveEveryBit) {
  std::vector<std::vector<Settings>> groups;
  for (int32_t reordering : {0, 1}) {
    std::vector<Settings> g;
    for (int32_t limit = 0; limit <= 8; ++limit)
      for (int32_t spills : {0, 1, 2}) g.push_back(extended(limit, reordering, spills));
    // The power routines' second variants compute the same values.
    for (int32_t limit : {1, 8}) {
      g.push_back(extended(limit, reordering, 2));
      g.back().alternative_powers = true;
    }
    groups.push_back(g);
  }
  std::vector<Settings> plain;
  for (int32_t limit = 0; limit <= 8; ++limit) {
    Settings s = extended(limit, 2, 2);
    s.short_forms = false;
    plain.push_back(s);
  }
  groups.push_back(plain);
  check_deep_formula(groups);
  check_groups(groups, run_count(1000), 1);
}

// Reordering as needed, folding calls of constants and sharing values change the order of
// operations, so values stay within rounding of long double.
TEST(SettingsInvariance, ReorderingFoldingAndSharingStayWithinRounding) {
  std::vector<std::vector<Settings>> groups;
  for (int32_t limit = 1; limit <= 8; ++limit)
    for (int32_t spills : {0, 1, 2}) groups.push_back({extended(limit, 2, spills)});
  for (int32_t limit : {2, 8}) {
    Settings s = extended(limit, 2, 2);
    s.compile_time_eval = false;
    groups.push_back({s});
    s = extended(limit, 2, 2);
    s.shared = false;
    groups.push_back({s});
    s.compile_time_eval = false;
    s.short_forms = false;
    groups.push_back({s});
  }
  check_groups(groups, run_count(1500), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, Differential,
    ::testing::Values(Row{"calculator", Settings{}, 40000},
                      Row{"extended_constants", Settings{.constant_format = 29}, 40000},
                      Row{"double_slots", Settings{.level_format = 28}, 20000}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// ---- Constants beyond their cell ---------------------------------------------------------
// Found by these tests: a folded constant that a 64-bit cell cannot hold used to become
// infinity without a fault, so fact(171) gave inf where fact(n) with n = 171 gives 1.24e309.
// The x87 store faults with overflow, so the compile fails; extended cells hold the value.

TEST(FoldedConstants, BeyondTheirCellOverflowUnlessExtended) {
  const struct {
    const char* formula;
    long double x;
    long double value;
  } cases[] = {
      {"fact(171)", 0, 1.24101807021766782342e309L},
      {"1e300*1e300", 0, 1e600L},
      {"x*(2^1100)", 2, 0x1p1101L},
  };
  EngineSession& engine = EngineSession::get(run_seed());
  Point p;
  p.xa.assign(kArrays[kXa].length, 0);
  p.da.assign(kArrays[kDa].length, 0);
  p.fa.assign(kArrays[kFa].length, 0);
  p.ia.assign(kArrays[kIa].length, 0);
  for (const auto& c : cases) {
    p.x = c.x;
    const Outcome narrow = engine.evaluate(c.formula, Settings{}, p);
    EXPECT_EQ(narrow.kind, Outcome::Kind::CompileError) << c.formula << ": " << narrow.describe();
    EXPECT_EQ(narrow.internal, 22) << c.formula << ": " << narrow.describe();  // OVERFLOW
    const Outcome wide = engine.evaluate(c.formula, Settings{.constant_format = 29}, p);
    ASSERT_EQ(wide.kind, Outcome::Kind::Value) << c.formula << ": " << wide.describe();
    EXPECT_LE(std::fabs(wide.value - c.value), 1e-18L * c.value) << c.formula << ": " << wide.describe();
  }
}

}  // namespace
}  // namespace kvtf::engine::differential
