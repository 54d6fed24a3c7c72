// Random formula trees over the whole language, from a seed: chains, signs, every built-in
// function and alias, powers and roots of every row the front end resolves to, factorials,
// aggregates over lists and arrays, conditionals, calls of formula-defined functions, and
// the variable points the formulas are evaluated at.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tests/engine/differential/formula_tree.h"

namespace kvtf::engine::differential {
namespace {

// Builds a node of any kind; callers mostly fill style with 31 random bits.
Node make(Op op, int id, std::vector<Node> kids, int style = 0) {
  Node n;
  n.op = op;
  n.id = id;
  n.style = style;
  n.kids = std::move(kids);
  return n;
}

Node number_node(std::string text) {
  Node n;
  n.op = Op::Number;
  // The value is parsed from the very text that will be printed, so value and literal agree, e.g.
  // "2.5e-3" gives 0.0025.
  n.value = std::strtold(text.c_str(), nullptr);
  n.text = std::move(text);
  return n;
}

Node var_node(int id, int style) {
  Node n = make(Op::Var, id, {}, style);
  return n;
}

Node add_node(std::vector<Node> kids, std::vector<int8_t> signs) {
  Node n = make(Op::Add, 0, std::move(kids));
  // signs runs parallel to kids, one entry per operand.
  n.signs = std::move(signs);
  return n;
}

Node mul_node(std::vector<Node> kids, std::vector<int8_t> signs) {
  Node n = make(Op::Mul, 0, std::move(kids));
  n.signs = std::move(signs);
  return n;
}

// Functions whose values the engine may share with an earlier call of the same argument.
int partner(int func) {
  // Trigonometric pairs swap with each other, while the hyperbolic group forms a cycle exp, sinh,
  // cosh, tanh, cotanh and back to exp; any other function maps to itself.
  switch (func) {
    case kSin: return kCos;
    case kCos: return kSin;
    case kTan: return kCotan;
    case kCotan: return kTan;
    case kArcsin: return kArccos;
    case kArccos: return kArcsin;
    case kArctan: return kArccotan;
    case kArccotan: return kArctan;
    case kExp: return kSinh;
    case kSinh: return kCosh;
    case kCosh: return kTanh;
    case kTanh: return kCotanh;
    case kCotanh: return kExp;
    default: return func;
  }
}

}  // namespace

FormulaGenerator::FormulaGenerator(uint64_t seed, GeneratorOptions options)
    : rng_(seed), options_(options) {}

// The draw lies in [0,1), so p 0 never fires and p 1 always does.
bool FormulaGenerator::chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }

int FormulaGenerator::uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

// Returns the index of the weight the draw falls in, e.g. weights {40, 8, 30} and draw 45: 45 is
// not below 40, leaving 5, which is below 8, so index 1. A zero weight is never chosen; the
// weights must sum to at least 1.
int FormulaGenerator::pick(std::initializer_list<int> weights) {
  int total = 0;
  for (int w : weights) total += w;
  int r = uniform(0, total - 1);
  int i = 0;
  for (int w : weights) {
    if (r < w) return i;
    r -= w;
    ++i;
  }
  return i - 1;
}

Node FormulaGenerator::formula() {
  // Argument sharing is limited to one formula, so the pool starts empty.
  pool_.clear();
  // About 6% of formulas are spines of 6 to 16 levels; the rest use a depth from 2 to max_depth,
  // which must therefore be at least 2.
  if (chance(0.06)) return spine(uniform(6, 16));
  return real(uniform(2, options_.max_depth));
}

// A deep nest with one small operand beside each level: many values wait on the x87 stack,
// which the register limit, the reordering and the spills must handle.
Node FormulaGenerator::spine(int depth) {
  // The recursion ends in a small subtree; each level above wraps the deeper part with one operand
  // of depth 0 or 1.
  if (depth <= 0) return real(1);
  Node inner = spine(depth - 1);
  Node side = real(uniform(0, 1));
  // Decides whether the deep part comes first or second, so both operand orders occur.
  const bool first = chance(0.5);
  switch (pick({35, 35, 15, 15})) {
    case 0: return chain_of(Op::Add, first ? std::move(inner) : std::move(side), first ? std::move(side) : std::move(inner));
    case 1: return chain_of(Op::Mul, first ? std::move(inner) : std::move(side), first ? std::move(side) : std::move(inner));
    // This function call gets no domain shaping, so arguments outside a function's domain can
    // occur.
    case 2: return make(Op::Func, uniform(0, kFuncCount - 1), {std::move(inner)}, static_cast<int>(rng_() & 0x7fffffff));
    default: {
      Node n = make(Op::Aggregate, uniform(0, kAggregateCount - 1), {}, static_cast<int>(rng_() & 0x7fffffff));
      // The side operand goes first and the deep part second in the aggregate's list.
      n.kids.push_back(std::move(side));
      n.kids.push_back(std::move(inner));
      return n;
    }
  }
}

Node FormulaGenerator::chain_of(Op op, Node a, Node b) {
  std::vector<Node> kids;
  kids.push_back(std::move(a));
  kids.push_back(std::move(b));
  // The first operand always carries +1; the second carries either sign with equal chance.
  const int8_t second = chance(0.5) ? 1 : -1;
  return op == Op::Add ? add_node(std::move(kids), {1, second}) : mul_node(std::move(kids), {1, second});
}

Node FormulaGenerator::number() {
  char buf[48];
  // Weights cover plain integers, fixed decimals, leading-dot, trailing-dot, and two exponent
  // forms, the last with a signed exponent.
  switch (pick({30, 30, 6, 4, 10, 12})) {
    case 0: return number_node(std::to_string(uniform(0, 20)));
    case 1: {
      const int decimals = uniform(1, 3);
      // v is split by the scale, e.g. decimals 2 and v 507: 507/100 is 5 and 507%100 padded to two
      // digits is 07, giving "5.07".
      const int scale = decimals == 1 ? 10 : decimals == 2 ? 100 : 1000;
      const int v = uniform(1, 60 * scale);
      std::snprintf(buf, sizeof buf, "%d.%0*d", v / scale, decimals, v % scale);
      return number_node(buf);
    }
    case 2: std::snprintf(buf, sizeof buf, ".%d", uniform(1, 99)); return number_node(buf);
    case 3: std::snprintf(buf, sizeof buf, "%d.", uniform(0, 30)); return number_node(buf);
    case 4:
      std::snprintf(buf, sizeof buf, "%d.%d%c%d", uniform(1, 9), uniform(0, 9), chance(0.5) ? 'e' : 'E', uniform(0, 3));
      return number_node(buf);
    default:
      std::snprintf(buf, sizeof buf, "%d.%d%c%c%d", uniform(1, 9), uniform(0, 99), chance(0.5) ? 'e' : 'E',
                    chance(0.7) ? '-' : '+', uniform(1, 4));
      return number_node(buf);
  }
}

Node FormulaGenerator::leaf() {
  // Drawn before the pick, so it consumes a random number even when the chosen leaf ignores it.
  const int style = static_cast<int>(rng_() & 0x7fffffff);
  const int params = options_.params;
  // The parameter weight is 0 when params is 0, so Param leaves appear only in bodies generated
  // with parameters.
  switch (pick({40, 8, 30, 5, 7, params ? 40 : 0})) {
    case 0: return var_node(pick({30, 20, 15, 10, 10}), style);  // x y z d f
    // The integer variables follow kN, so kN + 0..3 picks among n, m, j and k.
    case 1: return var_node(kN + uniform(0, 3), style);
    case 2: return number();
    case 3: return make(Op::Constant, 0, {}, style);
    case 4: return element();
    // Parameter ids run from first_param over params consecutive values.
    default: return make(Op::Param, options_.first_param + uniform(0, params - 1), {}, style);
  }
}

Node FormulaGenerator::element() {
  const int array = uniform(0, kArrayCount - 1);
  const int length = kArrays[array].length;
  Node index;
  // The index is a constant inside the array, j, j+1, 2*j, or j-j; the j forms depend on the
  // point's value of j.
  switch (pick({60, 15, 10, 10, 5})) {
    case 0: index = number_node(std::to_string(uniform(0, length - 1))); break;
    case 1: index = var_node(kJ, 0); break;
    case 2: index = add_node({var_node(kJ, 0), number_node("1")}, {1, 1}); break;
    case 3: index = mul_node({number_node("2"), var_node(kJ, 0)}, {1, 1}); break;
    default: index = add_node({var_node(kJ, 0), var_node(kJ, 0)}, {1, -1}); break;
  }
  Node n = make(Op::Element, array, {std::move(index)}, static_cast<int>(rng_() & 0x7fffffff));
  return n;
}

Node FormulaGenerator::integer(int depth) {
  const int style = static_cast<int>(rng_() & 0x7fffffff);
  // At depth 0, or 40% of the time earlier, a leaf: the integer parameter when one exists, an
  // integer variable, or a literal 0..12.
  if (depth <= 0 || chance(0.4)) {
    if (options_.integer_param >= 0 && chance(0.4)) return make(Op::Param, options_.integer_param, {}, style);
    if (chance(0.6)) return var_node(kN + pick({40, 25, 15, 20}), style);
    return number_node(std::to_string(uniform(0, 12)));
  }
  auto term = [&] {
    switch (pick({40, 30, 30})) {
      case 0: return var_node(kN + pick({40, 25, 15, 20}), static_cast<int>(rng_() & 0x7fffffff));
      case 1: return number_node(std::to_string(uniform(0, 9)));
      // The bound varies widely: an inner draw of 5000 gives 50000/5000 = 10, an inner draw of 1
      // gives 50000, so most multipliers are small and a few are large.
      default: return mul_node({number_node(std::to_string(uniform(1, 50000 / uniform(1, 5000)))),
                                var_node(kN + pick({40, 25, 15, 20}), 0)},
                               {1, 1});
    }
  };
  switch (pick({35, 8, 10, 8, 6, 8, 8, 8, 9})) {
    case 0: {
      std::vector<Node> kids;
      std::vector<int8_t> signs{1};
      kids.push_back(term());
      for (int i = uniform(1, 3); i > 0; --i) {
        kids.push_back(term());
        signs.push_back(chance(0.5) ? 1 : -1);
      }
      return add_node(std::move(kids), std::move(signs));
    }
    case 1: return mul_node({integer(depth - 1), integer(depth - 1)}, {1, 1});
    case 2: return make(Op::Func, kAbs, {integer(depth - 1)}, style);
    // Cases 3 and 4 take a real argument; trunc and sign make the result an integer.
    case 3: return make(Op::Func, kTrunc, {real(depth - 1)}, style);
    case 4: return make(Op::Func, kSign, {real(depth - 1)}, style);
    case 5: return make(Op::Neg, 0, {integer(depth - 1)});
    case 6: {
      static constexpr int kIntegral[] = {kLen, kMax, kMin};
      Node n = make(Op::Aggregate, kIntegral[uniform(0, 2)], {}, style);
      // Half the len aggregates count a whole array instead of a listed operand set.
      if (n.id == kLen && chance(0.5)) {
        n.array = uniform(0, kArrayCount - 1);
      } else {
        for (int i = uniform(1, 3); i > 0; --i) n.kids.push_back(integer(depth - 1));
      }
      return n;
    }
    case 7: {
      Node e = element();
      // The index was built for a randomly chosen array, then the node is redirected to ia so the
      // element is an integer.
      e.id = kIa;
      return e;
    }
    default: return make(Op::Fact, 0, {number_node(std::to_string(uniform(0, 6)))}, style);
  }
}

Node FormulaGenerator::chain(Op op, int depth) {
  std::vector<Node> kids;
  std::vector<int8_t> signs;
  // Now and then a chain longer than the x87 stack.
  const int count = chance(0.04) ? uniform(6, 14) : pick({45, 30, 15, 10}) + 2;
  for (int i = 0; i < count; ++i) {
    if (chance(0.15))
      kids.push_back(integer(depth - 1));
    else
      kids.push_back(real(depth - 1));
    // The first operand always carries +1; later ones get -1 half the time in sums and 30% of the
    // time in products.
    if (op == Op::Add)
      signs.push_back(i == 0 || chance(0.5) ? 1 : -1);
    else
      signs.push_back(i == 0 || chance(0.7) ? 1 : -1);
  }
  return op == Op::Add ? add_node(std::move(kids), std::move(signs)) : mul_node(std::move(kids), std::move(signs));
}

Node FormulaGenerator::real(int depth) {
  // 12% of nodes become leaves before the depth runs out.
  if (depth <= 0 || chance(0.12)) return leaf();
  const bool calls = options_.user_calls;
  // The user-call weight drops to 0 when user_calls is off, so generated function bodies never
  // call formula-defined functions.
  switch (pick({14, 12, 4, 24, 3, 11, 4, 3, 7, 6, calls ? 4 : 0, 2})) {
    case 0: return chain(Op::Add, depth);
    case 1: return chain(Op::Mul, depth);
    case 2: return make(Op::Neg, 0, {real(depth - 1)});
    case 3: return func(depth);
    case 4: {
      // Both operands of the logarithm use the ln domain shapes.
      Node base = domain_adapted(kLn, depth - 1);
      Node arg = domain_adapted(kLn, depth - 1);
      return make(Op::Logn, 0, {std::move(base), std::move(arg)}, static_cast<int>(rng_() & 0x7fffffff));
    }
    case 5: return power(depth);
    case 6: return root(depth);
    case 7: return fact(depth);
    case 8: return aggregate(depth);
    case 9: return conditional(depth);
    case 10: return call(depth);
    default: return element();
  }
}

Node FormulaGenerator::func(int depth) {
  const int style = static_cast<int>(rng_() & 0x7fffffff);
  // 20% of the time, when an earlier call exists, its argument is reused: 60% with the partner
  // function, 20% with the same function and 20% with any function, so the engine may share values
  // between the calls.
  if (!pool_.empty() && chance(0.2)) {
    const Shared& s = pool_[uniform(0, static_cast<int>(pool_.size()) - 1)];
    const int id = chance(0.6) ? partner(s.func) : chance(0.5) ? s.func : uniform(0, kFuncCount - 1);
    return make(Op::Func, id, {s.arg}, style);
  }
  const int id = uniform(0, kFuncCount - 1);
  Node arg = domain_adapted(id, depth - 1);
  // The argument is recorded before it moves into the node, so the pool keeps its own copy.
  pool_.push_back({arg, id});
  return make(Op::Func, id, {std::move(arg)}, style);
}

// An argument, often shaped to lie inside the function's domain.
Node FormulaGenerator::domain_adapted(int id, int depth) {
  Node a = real(depth);
  // 40% of arguments stay unshaped.
  if (!chance(0.6)) return a;
  const int style = static_cast<int>(rng_() & 0x7fffffff);
  auto c = [&](const char* text) { return number_node(text); };
  auto square = [&](Node v) {
    // A square appears either as the sqr function or as a power with exponent 2.
    if (chance(0.5)) return make(Op::Func, kSqr, {std::move(v)}, style);
    Node p = make(Op::Power, 0, {std::move(v), c("2")}, style | 16);
    return p;
  };
  switch (id) {
    case kLn: case kLog2: case kLog10: case kSqrt:
      switch (pick({40, 40, 20})) {
        // All three shapes are positive: a squared plus 0.5 or 2.25, |a| plus 1.5, or exp of a
        // tenth of a.
        case 0: return add_node({square(std::move(a)), c(chance(0.5) ? "0.5" : "2.25")}, {1, 1});
        case 1: return add_node({make(Op::Func, kAbs, {std::move(a)}, style), c("1.5")}, {1, 1});
        default: return make(Op::Func, kExp, {mul_node({std::move(a), c("0.1")}, {1, 1})}, style);
      }
    case kArcsin: case kArccos: case kArctanh: {
      static constexpr int kBounded[] = {kSin, kCos, kTanh};
      if (chance(0.5))
        return mul_node({make(Op::Func, kBounded[uniform(0, 2)], {std::move(a)}, style), c("0.9")}, {1, 1});
      else {
        Node copy = a;
        return mul_node({std::move(a), add_node({make(Op::Func, kAbs, {std::move(copy)}, style), c("1")}, {1, 1})},
                        {1, -1});
      }
    }
    case kArccosh:
      // Both shapes are at least 1: a squared plus 1.25, or cosh(a) plus 0.5, which is at least
      // 1.5.
      if (chance(0.5)) return add_node({square(std::move(a)), c("1.25")}, {1, 1});
      return add_node({make(Op::Func, kCosh, {std::move(a)}, style), c("0.5")}, {1, 1});
    case kArccotanh: {
      // |a| plus 1.5 has magnitude at least 1.5, negated or not.
      Node v = add_node({make(Op::Func, kAbs, {std::move(a)}, style), c("1.5")}, {1, 1});
      return chance(0.5) ? make(Op::Neg, 0, {std::move(v)}) : v;
    }
    case kExp: case kSinh: case kCosh: case kTanh: case kCotanh: case kSin: case kCos: case kTan: case kCotan:
      // Halving or quartering the argument keeps these functions' values moderate.
      return mul_node({std::move(a), c(chance(0.5) ? "0.5" : "0.25")}, {1, 1});
    default: return a;
  }
}

Node FormulaGenerator::power(int depth) {
  // Four in five powers get bit 16 set in style.
  const int style = static_cast<int>(rng_() & 0x7fffffff) | (chance(0.8) ? 16 : 0);
  // The list includes 0, 1 and exponents up to 25; int_exponent negates 35% of them.
  static constexpr int kExponents[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0, 1, 17, 20, 25};
  auto int_exponent = [&] {
    const int e = kExponents[uniform(0, static_cast<int>(std::size(kExponents)) - 1)];
    Node n = number_node(std::to_string(e));
    return chance(0.35) ? make(Op::Neg, 0, {std::move(n)}) : n;
  };
  // Cases: literal integer exponents, half-integer exponents over a shaped base, integer
  // expressions, real exponents over a shaped base, powers of 2, powers of -1, and a nested power.
  switch (pick({30, 12, 15, 12, 8, 6, 5})) {
    case 0: return make(Op::Power, 0, {real(depth - 1), int_exponent()}, style);
    case 1: {
      static constexpr const char* kHalves[] = {"0.5", "1.5", "2.5", "0.25", ".5"};
      Node e = number_node(kHalves[uniform(0, 4)]);
      if (chance(0.3)) e = make(Op::Neg, 0, {std::move(e)});
      return make(Op::Power, 0, {domain_adapted(kSqrt, depth - 1), std::move(e)}, style);
    }
    case 2: return make(Op::Power, 0, {real(depth - 1), integer(depth - 1)}, style);
    case 3: return make(Op::Power, 0, {domain_adapted(kSqrt, depth - 1), real(depth - 1)}, style);
    case 4: return make(Op::Power, 0, {number_node("2"), integer(depth - 1)}, style);
    case 5: return make(Op::Power, 0, {make(Op::Neg, 0, {number_node("1")}), integer(depth - 1)}, style);
    default: {
      // The inner power has a leaf base and either a literal 0..3 or a leaf exponent; the outer
      // base is a depth-0 shaped value.
      Node inner = make(Op::Power, 0, {leaf(), chance(0.5) ? number_node(std::to_string(uniform(0, 3))) : leaf()}, style | 16);
      return make(Op::Power, 0, {domain_adapted(kSqrt, 0), std::move(inner)}, style | 16);
    }
  }
}

Node FormulaGenerator::root(int depth) {
  const int style = static_cast<int>(rng_() & 0x7fffffff);
  Node degree;
  bool integral = true;
  // Degrees come from a literal list, an integer expression, a number literal or a real
  // expression; the last two mark the degree as not integral.
  switch (pick({40, 25, 15, 20})) {
    case 0: {
      static constexpr int kDegrees[] = {1, 2, 3, 4, 5, 7, -2, -3};
      const int d = kDegrees[uniform(0, 7)];
      degree = number_node(std::to_string(std::abs(d)));
      // A negative degree is written as a Neg node over its absolute value, e.g. -3 as Neg(3).
      if (d < 0) degree = make(Op::Neg, 0, {std::move(degree)});
      break;
    }
    case 1: degree = integer(depth - 1); break;
    case 2: degree = number(); integral = false; break;
    default: degree = real(depth - 1); integral = false; break;
  }
  // Non-integral degrees always get a shaped base; integral ones get one half the time.
  Node base = integral && chance(0.5) ? real(depth - 1) : domain_adapted(kSqrt, depth - 1);
  return make(Op::Root, 0, {std::move(base), std::move(degree)}, style);
}

Node FormulaGenerator::fact(int depth) {
  const int style = static_cast<int>(rng_() & 0x7fffffff);
  Node arg;
  // The argument is a literal 0..20, an integer expression, its absolute value, or trunc of the
  // absolute value of a real.
  switch (pick({35, 35, 15, 15})) {
    case 0: arg = number_node(std::to_string(uniform(0, 20))); break;
    case 1: arg = integer(depth - 1); break;
    case 2: arg = make(Op::Func, kAbs, {integer(depth - 1)}, style); break;
    default: arg = make(Op::Func, kTrunc, {make(Op::Func, kAbs, {real(depth - 1)}, style)}, style); break;
  }
  return make(Op::Fact, 0, {std::move(arg)}, style);
}

Node FormulaGenerator::aggregate(int depth) {
  Node n = make(Op::Aggregate, uniform(0, kAggregateCount - 1), {}, static_cast<int>(rng_() & 0x7fffffff));
  // 35% aggregate over a whole array; otherwise over 1 to 5 listed operands, or 6 to 12 in 5% of
  // cases.
  if (chance(0.35)) {
    n.array = uniform(0, kArrayCount - 1);
  } else {
    const int count = chance(0.05) ? uniform(6, 12) : pick({25, 30, 25, 10, 10}) + 1;
    for (int i = count; i > 0; --i) n.kids.push_back(real(depth - 1));
  }
  return n;
}

Node FormulaGenerator::conditional(int depth) {
  Node n = make(Op::If, uniform(0, kCompareCount - 1), {}, static_cast<int>(rng_() & 0x7fffffff));
  // Both compared operands are integer 40% of the time; otherwise real, with a 10% chance that the
  // second copies the first, so equality comparisons can hold.
  if (chance(0.4)) {
    n.kids.push_back(integer(depth - 1));
    n.kids.push_back(integer(depth - 1));
  } else {
    n.kids.push_back(real(depth - 1));
    n.kids.push_back(chance(0.1) ? n.kids[0] : real(depth - 1));
  }
  // Adds 0, 1 or 2 branch operands, two in 70% of cases.
  const int branches = pick({15, 15, 70});
  for (int i = 0; i < branches; ++i) n.kids.push_back(real(depth - 1));
  return n;
}

Node FormulaGenerator::call(int depth) {
  const int id = uniform(0, kUserFunctionCount - 1);
  Node n = make(Op::Call, id, {}, static_cast<int>(rng_() & 0x7fffffff));
  // One argument per declared type: an integer expression for type code 27, a real one otherwise.
  for (int32_t type : kUserFunctions[id].types) n.kids.push_back(type == 27 ? integer(depth - 1) : real(depth - 1));
  return n;
}

// ---- Points ----------------------------------------------------------------------------------

L Point::scalar(int id) const {
  // Any id not listed falls through to k.
  switch (id) {
    case kX: return x;
    case kY: return y;
    case kZ: return z;
    case kD: return d;
    case kF: return f;
    case kN: return n;
    case kM: return m;
    case kJ: return j;
    default: return k;
  }
}

L Point::element(int array, int index) const {
  switch (array) {
    // The index is not checked here; it must lie within the chosen array.
    case kXa: return xa[index];
    case kDa: return da[index];
    case kFa: return fa[index];
    default: return ia[index];
  }
}

std::string Point::describe() const {
  char buf[512];
  std::snprintf(buf, sizeof buf, "x=%.21Lg y=%.21Lg z=%.21Lg d=%.17g f=%.9g n=%d m=%d j=%d k=%d", x, y, z, d,
                static_cast<double>(f), n, m, j, k);
  std::string s = buf;
  // The lambda reuses buf for each element after the scalar text has been copied into s.
  auto list = [&](const char* name, auto const& v) {
    s += ' ';
    s += name;
    s += '=';
    for (size_t i = 0; i < v.size(); ++i) {
      // Every element prints as a long double with 21 significant digits, float and int elements
      // included.
      std::snprintf(buf, sizeof buf, "%s%.21Lg", i ? "," : "", static_cast<L>(v[i]));
      s += buf;
    }
  };
  list("xa", xa);
  list("da", da);
  list("fa", fa);
  list("ia", ia);
  return s;
}

Point random_point(std::mt19937_64& rng) {
  std::uniform_real_distribution<double> unit(0, 1);
  // Four shapes: 15% integers -4..6, 40% uniform in [-10, 10) plus a perturbation below 1e-10, 20%
  // in [0, 1) plus one below 1e-12, and 25% a magnitude 10^e with e in [-3, 3) and a random sign,
  // e.g. a draw of 0.5 gives 10^0 = 1.
  auto real = [&]() -> L {
    const double r = unit(rng);
    if (r < 0.15) return std::uniform_int_distribution<int>(-4, 6)(rng);
    if (r < 0.55) return static_cast<L>(unit(rng)) * 20 - 10 + static_cast<L>(unit(rng)) * 1e-10L;
    if (r < 0.75) return static_cast<L>(unit(rng)) + static_cast<L>(unit(rng)) * 1e-12L;
    const L magnitude = std::pow(10.0L, static_cast<L>(unit(rng)) * 6 - 3);
    return unit(rng) < 0.5 ? -magnitude : magnitude;
  };
  Point p;
  p.x = real();
  p.y = real();
  p.z = real();
  p.d = static_cast<double>(real());
  p.f = static_cast<float>(real());
  // Integer ranges: n -3..12, m -6..9, j 0..2, k -40000..40000.
  p.n = std::uniform_int_distribution<int>(-3, 12)(rng);
  p.m = std::uniform_int_distribution<int>(-6, 9)(rng);
  p.j = std::uniform_int_distribution<int>(0, 2)(rng);
  p.k = std::uniform_int_distribution<int>(-40000, 40000)(rng);
  for (const ArrayInfo& a : kArrays) {
    for (int i = 0; i < a.length; ++i) {
      // real() runs even for ia, so each ia element consumes a real draw before its own integer
      // draw.
      const L v = real();
      // The array index is the entry's position in kArrays.
      switch (&a - kArrays) {
        case kXa: p.xa.push_back(v); break;
        case kDa: p.da.push_back(static_cast<double>(v)); break;
        case kFa: p.fa.push_back(static_cast<float>(v)); break;
        default: p.ia.push_back(std::uniform_int_distribution<int>(-20, 20)(rng)); break;
      }
    }
  }
  return p;
}

}  // namespace kvtf::engine::differential
