// Derivative templates as tables: each row is an operation, the tests on its arguments
// that select the row, and the literal text with the argument texts ($u, $v) and their
// derivatives ($u', $v') inserted. The first row whose tests pass is taken.
#include "engine/diff/symbolic_rules.h"

#include <optional>

#include "engine/diff/diff_errors.h"
#include "engine/diff/simplify.h"
#include "engine/frontend/text.h"

namespace kvtf::engine::diff {
namespace {

// The conditions a rule row can place on its operands; Operands::test evaluates each one against
// the texts, and kAny fills the slots a row does not need. kVNumberLessOneIsOne holds only when v
// reads as 2, since 2 - 1 = 1. A row that uses $c-1 or $cu' must test kVNumber or kDuNumber first.
enum class Test : unsigned char {
  kAny,
  kDuZero, kDuNonZero, kDuOne, kDuMinusOne, kDuNumber,
  kDvZero, kDvNonZero, kDvOne, kDvMinusOne,
  kUZero, kUNonZero, kUOne, kUMinusOne,
  kVZero, kVNonZero, kVOne, kVMinusOne,
  kVNumber,          // v is a number c
  kVNumberOne,       // ... and c = 1
  kVNumberLessOneIsOne,  // ... and c - 1 = 1
};

// A row matches when op equals the node's operation and first, second and third all pass. They are
// tested in that order with short-circuit, so a later test runs only after the earlier ones have
// held.
struct Rule {
  DiffOp op;
  Test first, second, third;
  std::string_view pattern;
};

using enum Test;

// Binary operations and the functions of two arguments. "Only u' non-zero" rows follow
// the rows for both, so they test only what distinguishes them.
constexpr Rule kTwoArgumentRules[] = {
    {DiffOp::kAdd, kDuZero, kDvZero, kAny, "0"},
    {DiffOp::kAdd, kDuNonZero, kDvNonZero, kAny, "$u'+($v')"},
    {DiffOp::kAdd, kDuNonZero, kAny, kAny, "$u'"},
    {DiffOp::kAdd, kAny, kAny, kAny, "$v'"},

    {DiffOp::kSub, kDuZero, kDvZero, kAny, "0"},
    {DiffOp::kSub, kDuNonZero, kDvNonZero, kAny, "$u'-($v')"},
    {DiffOp::kSub, kDuNonZero, kAny, kAny, "$u'"},
    {DiffOp::kSub, kAny, kAny, kAny, "-$v'"},

    {DiffOp::kMul, kDuZero, kDvZero, kAny, "0"},
    {DiffOp::kMul, kDuNonZero, kDvNonZero, kDuOne, "($u)*($v')+($v)"},
    {DiffOp::kMul, kDuNonZero, kDvNonZero, kDvOne, "($u)+($v)*($u')"},
    {DiffOp::kMul, kDuNonZero, kDvNonZero, kDuMinusOne, "($u)*($v')-($v)"},
    {DiffOp::kMul, kDuNonZero, kDvNonZero, kDvMinusOne, "($v)*($u')-($u)"},
    {DiffOp::kMul, kDuNonZero, kDvNonZero, kAny, "($u)*($v')+($v)*($u')"},
    {DiffOp::kMul, kDuNonZero, kVZero, kAny, "0"},
    {DiffOp::kMul, kDuNonZero, kVOne, kAny, "($u')"},
    {DiffOp::kMul, kDuNonZero, kDuOne, kAny, "($v)"},
    {DiffOp::kMul, kDuNonZero, kVMinusOne, kAny, "(-($u'))"},
    {DiffOp::kMul, kDuNonZero, kDuMinusOne, kAny, "(-($v))"},
    {DiffOp::kMul, kDuNonZero, kAny, kAny, "($v)*($u')"},
    {DiffOp::kMul, kUZero, kAny, kAny, "0"},
    {DiffOp::kMul, kUOne, kAny, kAny, "($v')"},
    {DiffOp::kMul, kDvOne, kAny, kAny, "($u)"},
    {DiffOp::kMul, kUMinusOne, kAny, kAny, "(-($v'))"},
    {DiffOp::kMul, kDvMinusOne, kAny, kAny, "(-($u))"},
    {DiffOp::kMul, kAny, kAny, kAny, "($u)*($v')"},

    {DiffOp::kDiv, kDuZero, kDvZero, kAny, "0"},
    {DiffOp::kDiv, kDuNonZero, kDvNonZero, kAny, "(($u')*($v)-($v')*($u))/sqr($v)"},
    {DiffOp::kDiv, kDuNonZero, kVNonZero, kAny, "($u')*($v)/sqr($v)"},
    {DiffOp::kDiv, kDvNonZero, kUNonZero, kAny, "-($v')*($u)/sqr($v)"},
    {DiffOp::kDiv, kAny, kAny, kAny, "0"},

    {DiffOp::kPower, kDvNonZero, kDuNonZero, kAny,
     "($u)^($v-1)*($v)*($u')+($u)^($v)*($v')*ln($u)"},
    {DiffOp::kPower, kDvNonZero, kAny, kAny, "($u)^($v)*($v')*ln($u)"},
    {DiffOp::kPower, kDuZero, kAny, kAny, "0"},
    {DiffOp::kPower, kVZero, kAny, kAny, "0"},
    {DiffOp::kPower, kVNumberOne, kAny, kAny, "($v)*($u')"},
    {DiffOp::kPower, kVNumberLessOneIsOne, kDuNumber, kAny, "($u)*($cu')"},
    {DiffOp::kPower, kVNumberLessOneIsOne, kAny, kAny, "($u)*($v)*($u')"},
    {DiffOp::kPower, kVNumber, kDuNumber, kAny, "($u)^($c-1)*($cu')"},
    {DiffOp::kPower, kVNumber, kAny, kAny, "($u)^($c-1)*($v)*($u')"},
    {DiffOp::kPower, kAny, kAny, kAny, "($u)^($v-1)*($v)*($u')"},

    // log(u, v): the logarithm of v to the base u.
    {DiffOp::kLog, kAny, kAny, kAny,
     "($v')/(($v)*ln($u))-(($u')*ln($v))/(($u)*sqr(ln($u)))"},

    // root(u, v): the v-th root of u.
    {DiffOp::kRoot, kDvZero, kAny, kAny, "($u)^(1/($v)-1)*($u')/($v)"},
    {DiffOp::kRoot, kDuNonZero, kAny, kAny,
     "($u)^(1/($v)-1)*($u')/($v)-($u)^(1/($v))*($v')*ln($u)/sqr($v)"},
    {DiffOp::kRoot, kAny, kAny, kAny, "-(($u)^(1/($v))*($v')*ln($u)/sqr($v))"},
};

// Functions of one argument differentiated as E(u)·u'.
struct ChainFactor {
  DiffOp op;
  // The text put in place of $E, just before "($u)": "cos" gives "cos(u)", "1/" gives "1/(u)" and
  // "2*" gives "2*(u)".
  std::string_view e;
};
// Consulted only for nodes with exactly one argument, so sumq with several arguments falls past
// this table.
constexpr ChainFactor kChainFactors[] = {
    {DiffOp::kSin, "cos"},       {DiffOp::kCos, "-sin"},  {DiffOp::kExp, "exp"},
    {DiffOp::kLn, "1/"},         {DiffOp::kSqr, "2*"},    {DiffOp::kSqrt, "0.5/sqrt"},
    {DiffOp::kSinh, "cosh"},     {DiffOp::kCosh, "sinh"},
    {DiffOp::kSumq, "2*"},       // sumq of one value is its square
};
// Every row carries kNone because derivative applies this table with DiffOp::kNone, so only the
// tests on u' choose the row. With u = "x" and E = "cos", a u' of "(1)" selects the second row and
// gives "cos(x)", while a u' of "(2)" falls to the last row and gives "cos(x)*((2))".
constexpr Rule kChainRules[] = {
    {DiffOp::kNone, kDuZero, kAny, kAny, "0"},
    {DiffOp::kNone, kDuOne, kAny, kAny, "$E($u)"},
    {DiffOp::kNone, kDuMinusOne, kAny, kAny, "-($E($u))"},
    {DiffOp::kNone, kAny, kAny, kAny, "$E($u)*($u')"},
};

// Functions of one argument with a template of their own; "0" when u' is 0.
struct OwnTemplate {
  DiffOp op;
  std::string_view pattern;
};
// Each pattern is expanded as it stands unless u' tests as zero, in which case derivative answers
// "0" without expanding.
constexpr OwnTemplate kOwnTemplates[] = {
    {DiffOp::kTan, "($u')/sqr(cos($u))"},
    {DiffOp::kCotan, "-($u')/sqr(sin($u))"},
    {DiffOp::kArcsin, "($u')/sqrt(1-sqr($u))"},
    {DiffOp::kArccos, "-($u')/sqrt(1-sqr($u))"},
    {DiffOp::kArctan, "($u')/(1+sqr($u))"},
    {DiffOp::kArccotan, "-($u')/(1+sqr($u))"},
    {DiffOp::kTanh, "($u')/sqr(cosh($u))"},
    {DiffOp::kCotanh, "-($u')/sqr(sinh($u))"},
    {DiffOp::kArcsinh, "($u')/sqrt(1+sqr($u))"},
    {DiffOp::kArccosh, "($u')/sqrt(sqr($u)-1)"},
    {DiffOp::kArctanh, "-($u')/(sqr($u)-1)"},
    {DiffOp::kArccotanh, "-($u')/(sqr($u)-1)"},
    {DiffOp::kLog2, "($u')/(($u)*ln(2))"},
    {DiffOp::kLog10, "($u')/(($u)*ln(10))"},
    {DiffOp::kAbs, "($u')*sign($u)"},
    {DiffOp::kNeg, "($u')"},  // the node's sign applies the negation
    {DiffOp::kFrac, "$u'"},   // frac(u) = u - trunc(u): the slope of u
};

// Piecewise constant: the derivative is 0 wherever it exists.
constexpr DiffOp kConstantFunctions[] = {DiffOp::kFact, DiffOp::kTrunc, DiffOp::kSign,
                                         DiffOp::kLen};

// Aggregates whose derivative is the aggregate of the derivatives.
constexpr DiffOp kLinearAggregates[] = {DiffOp::kSum, DiffOp::kAvr};
// Aggregates that are their one argument when they have one.
constexpr DiffOp kSingleArgumentAggregates[] = {DiffOp::kMax, DiffOp::kMin, DiffOp::kSum,
                                                DiffOp::kAvr, DiffOp::kProd};

// Indexed by the conditional node's comparison code; the first two entries put no relation text
// between the compared texts.
constexpr std::string_view kRelationTexts[] = {"", "", "<>", ">", "<", "=<", ">=", "="};

// Scans `table` in order and returns the first row whose op equals `op`, or nullptr when none
// does.
template <class T, std::size_t N>
const T* find_op(const T (&table)[N], DiffOp op) {
  for (const T& row : table) {
    if (row.op == op) return &row;
  }
  return nullptr;
}

template <std::size_t N>
bool contains(const DiffOp (&table)[N], DiffOp op) {
  for (DiffOp o : table) {
    if (o == op) return true;
  }
  return false;
}

// The texts one rule reads, with the numbers it may compute from them.
class Operands {
 public:
  // u and v are the texts of the first and second arguments, du and dv their stored derivatives,
  // and e the chain factor. v and dv stay empty for a node with one argument.
  std::string_view u, v, du, dv, e;

  // kVNumberOne compares the optional with 1, so it is false when v is not a number. The number
  // tests parse v or u' only once through the caches below, and text_number may throw
  // DiffCalcError on overflow.
  bool test(Test t) {
    switch (t) {
      case kAny: return true;
      case kDuZero: return is_zero(du);
      case kDuNonZero: return !is_zero(du);
      case kDuOne: return is_one(du);
      case kDuMinusOne: return is_minus_one(du);
      case kDuNumber: return du_number().has_value();
      case kDvZero: return is_zero(dv);
      case kDvNonZero: return !is_zero(dv);
      case kDvOne: return is_one(dv);
      case kDvMinusOne: return is_minus_one(dv);
      case kUZero: return is_zero(u);
      case kUNonZero: return !is_zero(u);
      case kUOne: return is_one(u);
      case kUMinusOne: return is_minus_one(u);
      case kVZero: return is_zero(v);
      case kVNonZero: return !is_zero(v);
      case kVOne: return is_one(v);
      case kVMinusOne: return is_minus_one(v);
      case kVNumber: return v_number().has_value();
      case kVNumberOne: return v_number() == 1.0L;
      case kVNumberLessOneIsOne: return v_number().has_value() && *v_number() - 1 == 1.0L;
    }
    // Reached only for a value outside the enumerators.
    return false;
  }

  // Longer placeholders are tested before their prefixes, so "$u'" is never read as "$u" followed
  // by a quote. $c-1 and $cu' dereference the cached numbers unchecked and rely on the row's
  // kVNumber and kDuNumber tests having passed. Example: with u = "x", v = "3" and u' = "(2)", the
  // row "($u)^($c-1)*($cu')" gives "(x)^(2)*(6)".
  std::string expand(std::string_view pattern) {
    std::string out;
    // Reserves room for each argument and derivative text appearing about twice.
    out.reserve(pattern.size() + 2 * (u.size() + du.size() + v.size() + dv.size()));
    for (std::size_t i = 0; i < pattern.size();) {
      if (pattern[i] != '$') {
        out += pattern[i++];
        continue;
      }
      const std::string_view rest = pattern.substr(i);
      if (rest.starts_with("$u'")) out += du, i += 3;
      else if (rest.starts_with("$v'")) out += dv, i += 3;
      else if (rest.starts_with("$u")) out += u, i += 2;
      else if (rest.starts_with("$v")) out += v, i += 2;
      else if (rest.starts_with("$E")) out += e, i += 2;
      else if (rest.starts_with("$c-1")) out += format_number(*v_number() - 1), i += 4;
      else if (rest.starts_with("$cu'")) out += format_number(checked_product(*v_number(), *du_number())), i += 4;
      else out += pattern[i++];
    }
    return out;
  }

  // Rows are tried in table order and the first match is expanded. When no row matches, the
  // derivative is "0".
  std::string apply(const Rule* rules, std::size_t count, DiffOp op) {
    for (std::size_t k = 0; k < count; ++k) {
      const Rule& r = rules[k];
      if (r.op == op && test(r.first) && test(r.second) && test(r.third)) return expand(r.pattern);
    }
    return "0";
  }

 private:
  // The outer optional records whether v has been parsed yet and the inner one holds the result,
  // so a text that is not a number is also parsed only once.
  const std::optional<long double>& v_number() {
    if (!v_number_) v_number_ = text_number(v);
    return *v_number_;
  }
  const std::optional<long double>& du_number() {
    if (!du_number_) du_number_ = text_number(du);
    return *du_number_;
  }
  std::optional<std::optional<long double>> v_number_, du_number_;
};

// Holds the tree and the context by reference, so both must outlive it. used_numeric_ records
// whether any node fell through to the "@diff" form.
class NodeRules {
 public:
  NodeRules(const DiffTree& tree, const RuleContext& context) : tree_(tree), context_(context) {}

  bool used_numeric() const { return used_numeric_; }

  // The derivative D of `node` before it is bracketed.
  std::string derivative(int node) {
    const DiffNode& n = tree_.nodes[node];
    if (n.kind == NodeKind::kLeaf) {
      return same_name(tree_.text(node), context_.variable, context_.case_sensitive_names) ? "1" : "0";
    }
    const DiffOp op = n.op;
    const int count = n.arg_count;
    if (op == DiffOp::kIf || op == DiffOp::kIfnop) return conditional(node);
    if (contains(kConstantFunctions, op)) return "0";

    if (fixed_arity(op) == 2) {
      Operands x = operands(node);
      return x.apply(kTwoArgumentRules, std::size(kTwoArgumentRules), op);
    }
    if (const ChainFactor* f = find_op(kChainFactors, op); f != nullptr && count == 1) {
      Operands x = operands(node);
      x.e = f->e;
      return x.apply(kChainRules, std::size(kChainRules), DiffOp::kNone);
    }
    if (const OwnTemplate* t = find_op(kOwnTemplates, op); t != nullptr) {
      Operands x = operands(node);
      return x.test(kDuZero) ? "0" : x.expand(t->pattern);
    }
    if (count == 0 && op != DiffOp::kNone) return "0";  // an aggregate of nothing
    if (count == 1 && contains(kSingleArgumentAggregates, op)) {
      return aggregate_of_derivatives(node);
    }
    if (contains(kLinearAggregates, op)) return aggregate_of_derivatives(node);
    if (op == DiffOp::kMax || op == DiffOp::kMin) return extremum(node);
    return numeric(node);
  }

 private:
  // The children's derivative fields must already be set, which differentiate_tree ensures by
  // handling a node's children before the node. The views stay valid until those strings are
  // cleared after the parent's text is built.
  Operands operands(int node) const {
    Operands x;
    const int a = tree_.nodes[node].first_child;
    x.u = tree_.text(a);
    x.du = tree_.nodes[a].derivative;
    if (const int b = tree_.nodes[a].next_sibling; b >= 0) {
      x.v = tree_.text(b);
      x.dv = tree_.nodes[b].derivative;
    }
    return x;
  }

  // name(u1', u2', ...)
  std::string aggregate_of_derivatives(int node) const {
    std::string out(DiffNames::canonical(tree_.nodes[node].op));
    out += '(';
    for (int c = tree_.nodes[node].first_child; c >= 0; c = tree_.nodes[c].next_sibling) {
      if (c != tree_.nodes[node].first_child) out += ',';
      out += tree_.nodes[c].derivative;
    }
    out += ')';
    return out;
  }

  // The slope of the argument that is the extreme one: max(u1, ..., un)' is
  // if(u1>=max(u2, ..., un), u1', max(u2, ..., un)'), down to the last argument.
  std::string extremum(int node) const {
    const DiffNode& n = tree_.nodes[node];
    const std::string_view name = DiffNames::canonical(n.op);
    const std::string_view relation = n.op == DiffOp::kMax ? ">=" : "=<";
    std::vector<int> args;
    for (int c = n.first_child; c >= 0; c = tree_.nodes[c].next_sibling) args.push_back(c);
    std::string tail(tree_.nodes[args.back()].derivative);
    // `k-- > 0` counts down from size - 2 to 0 without the unsigned index wrapping below zero.
    for (std::size_t k = args.size() - 1; k-- > 0;) {
      std::string rest;
      if (k + 2 == args.size()) {
        rest = tree_.text(args.back());
      } else {
        rest = std::string(name) + "(";
        for (std::size_t j = k + 1; j < args.size(); ++j) {
          if (j != k + 1) rest += ',';
          rest += tree_.text(args[j]);
        }
        rest += ')';
      }
      tail = "if(" + std::string(tree_.text(args[k])) + std::string(relation) + rest + "," +
             tree_.nodes[args[k]].derivative + "," + tail + ")";
    }
    return tail;
  }

  // The derivative keeps the condition text and replaces each branch by its derivative; the
  // compared texts' derivatives are never read. When branches is non-zero, the node needs at least
  // three children, and the third is the first branch.
  std::string conditional(int node) const {
    const DiffNode& n = tree_.nodes[node];
    if (n.branches == 0) return "0";
    const int a = n.first_child;
    const int b = tree_.nodes[a].next_sibling;
    const int t = tree_.nodes[b].next_sibling;
    std::string out = "if(" + std::string(tree_.text(a)) + std::string(kRelationTexts[n.comparison]) +
                      std::string(tree_.text(b)) + "," + tree_.nodes[t].derivative;
    if (n.branches == 2) out += "," + tree_.nodes[tree_.nodes[t].next_sibling].derivative;
    out += ")";
    return out;
  }

  // Left to the engine: "@diff(F,1,X)", or one order more of an "@diff" term in X.
  std::string numeric(int node) {
    used_numeric_ = true;
    const DiffNode& n = tree_.nodes[node];
    const std::string_view variable = context_.variable;
    if (same_name(tree_.name(node), "@diff", context_.case_sensitive_functions) && n.arg_count == 3) {
      const int g = n.first_child;
      const int order = tree_.nodes[g].next_sibling;
      const int x = tree_.nodes[order].next_sibling;
      const std::string_view order_text = tree_.text(order);
      const bool whole = !order_text.empty() && order_text.size() <= 9 &&
                         order_text.find_first_not_of("0123456789") == std::string_view::npos;
      if (whole && same_name(tree_.text(x), variable, context_.case_sensitive_names)) {
        const long next = std::stol(std::string(order_text)) + 1;
        return "@diff(" + std::string(tree_.text(g)) + "," + std::to_string(next) + "," +
               std::string(variable) + ")";
      }
    }
    return "@diff(" + std::string(tree_.text(node)) + ",1," + std::string(variable) + ")";
  }

  const DiffTree& tree_;
  const RuleContext& context_;
  bool used_numeric_ = false;
};

}  // namespace

// Returns false where derivative never reads the argument derivatives. Constant functions answer
// "0", and sumq and prod with several arguments end in numeric, which uses only the node's own
// text.
bool rule_reads_argument_derivatives(DiffOp op, int arg_count) {
  if (op == DiffOp::kNone || contains(kConstantFunctions, op)) return false;
  if ((op == DiffOp::kSumq || op == DiffOp::kProd) && arg_count > 1) return false;
  return true;
}

// Nodes are visited from the last index down to 0, and the result is taken from node 0. Nodes not
// marked needed are skipped. The length check runs before the budget is charged, and the budget
// pointer lets one counter span several calls.
TreeDerivative differentiate_tree(DiffTree& tree, const RuleContext& context) {
  NodeRules rules(tree, context);
  for (int node = static_cast<int>(tree.nodes.size()) - 1; node >= 0; --node) {
    DiffNode& n = tree.nodes[node];
    if (!n.needed) continue;
    std::string d = rules.derivative(node);
    if (d.size() > kMaxDerivativeText) throw DiffCalcError(kCalcTextTooLarge);
    if (context.text_budget) {
      if (d.size() > *context.text_budget) throw DiffCalcError(kCalcTextTooLarge);
      *context.text_budget -= d.size();
    }
    // Bracketing lets templates paste the text anywhere. A negated "1" becomes "(-(1))", which
    // is_minus_one still recognises because normalise_text peels the brackets and counts the sign.
    n.derivative = n.negated ? "(-(" + d + "))" : "(" + d + ")";
    // The arguments' texts are in the parent's derivative now.
    for (int c = n.first_child; c >= 0; c = tree.nodes[c].next_sibling) {
      // Swapping with an empty string frees the buffer rather than only emptying it. The parent's
      // Operands, which viewed these strings, no longer exists at this point.
      std::string().swap(tree.nodes[c].derivative);
    }
  }
  return TreeDerivative{std::move(tree.nodes[0].derivative), rules.used_numeric()};
}

}  // namespace kvtf::engine::diff
