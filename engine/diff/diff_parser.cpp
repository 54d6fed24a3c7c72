// Parses a formula text into the differentiator's tree, top-down on text as the engine
// does: strip redundant brackets, cut at the loosest operators at bracket depth 0, and
// parse each piece the same way. A work list instead of recursion, so nesting depth is
// limited only by memory.
#include "engine/diff/diff_parser.h"

#include <cstring>

#include "engine/diff/diff_errors.h"
#include "engine/diff/symbolic_rules.h"
#include "engine/frontend/text.h"

namespace kvtf::engine::diff {
namespace {

// The '\0' guard is needed because strchr finds the set's terminating NUL when asked for '\0'.
bool is_one_of(char c, const char* set) { return c != '\0' && std::strchr(set, c) != nullptr; }

class Parser {
 public:
  Parser(std::string source, const DiffNames& names, const ParseSettings& settings)
      : names_(names), settings_(settings) {
    tree_.source = std::move(source);
  }

  // The work list is LIFO, so nodes are parsed in no source order; each node only ever adds
  // children, so the order does not change the tree.
  DiffTree run() {
    match_brackets();
    // The root spans the whole rewritten text and has no parent (-1).
    work_.push_back(new_node(0, static_cast<int>(s().size()), -1));
    while (!work_.empty()) {
      const int node = work_.back();
      work_.pop_back();
      parse_level(node);
    }
    // The tree is moved out, so run() is meant to be called once per Parser.
    return std::move(tree_);
  }

 private:
  const std::string& s() const { return tree_.source; }
  std::string_view range(int lo, int hi) const {
    return std::string_view(s()).substr(lo, hi - lo);
  }

  // Brackets must close in order; the whole text is the fragment, as in the engine.
  void match_brackets() {
    // After matching, each bracket's entry holds the position of its partner, and every other
    // entry holds -1; the depth-0 scans jump over groups through these entries.
    match_.assign(s().size(), -1);
    std::vector<int> open;
    for (int i = 0; i < static_cast<int>(s().size()); ++i) {
      if (s()[i] == '(') {
        open.push_back(i);
      } else if (s()[i] == ')') {
        // A ')' with nothing open reports the whole text, not just the bracket.
        if (open.empty()) diff_syntax_error(kDiffMissingOpenBracket, s());
        match_[open.back()] = i;
        match_[i] = open.back();
        open.pop_back();
      }
    }
    if (!open.empty()) diff_syntax_error(kDiffMissingCloseBracket, s());
  }

  int new_node(int lo, int hi, int parent) {
    DiffNode n;
    n.begin = lo;
    n.end = hi;
    n.parent = parent;
    // A child inherits `needed`, so once a node is marked as not needed, its whole subtree stays
    // that way.
    if (parent >= 0) n.needed = tree_.nodes[parent].needed;
    tree_.nodes.push_back(std::move(n));
    const int index = static_cast<int>(tree_.nodes.size()) - 1;
    if (parent >= 0) {
      DiffNode& p = tree_.nodes[parent];
      if (p.first_child < 0) {
        p.first_child = index;
      } else {
        // Appending walks the sibling chain to its end, keeping the children in the order they
        // were added.
        int last = p.first_child;
        while (tree_.nodes[last].next_sibling >= 0) last = tree_.nodes[last].next_sibling;
        tree_.nodes[last].next_sibling = index;
      }
      // arg_count counts children, which call() and chain() add one per argument or operand.
      ++tree_.nodes[parent].arg_count;
    }
    return index;
  }

  // Creates the node and queues it, so its text is parsed later by parse_level.
  int add_pending(int lo, int hi, int parent) {
    const int node = new_node(lo, hi, parent);
    work_.push_back(node);
    return node;
  }

  // "(...)" whose bracket closes at the end of the range.
  bool enclosed(int lo, int hi) const { return hi - lo >= 2 && s()[lo] == '(' && match_[lo] == hi - 1; }

  // Example: "((a))" shrinks to "a", but "(a)+(b)" stays, since the first bracket's partner is not
  // the last character.
  void strip(int& lo, int& hi) const {
    while (enclosed(lo, hi)) {
      ++lo;
      --hi;
    }
  }

  // A sign right after the "e" of a number's mantissa belongs to its exponent ("1e-5").
  bool is_exponent_sign(int lo, int p) const {
    // A digit must follow the sign, and an 'e' or 'E' must come right before it, with at least one
    // character before that 'e'.
    if (p + 1 >= static_cast<int>(s().size()) || !is_digit(s()[p + 1])) return false;
    if (p - 2 < lo || (s()[p - 1] != 'e' && s()[p - 1] != 'E')) return false;
    int q = p - 2;
    bool digit = false;
    int dots = 0;
    while (q >= lo && (is_digit(s()[q]) || s()[q] == '.')) {
      digit = digit || is_digit(s()[q]);
      dots += s()[q] == '.';
      --q;
    }
    // Example: in "2.5e-3" the scan passes back over "2.5" (digits, one dot) to the start, so '-'
    // is an exponent sign. In "x1e-3" it stops at 'x', so the '-' is a subtraction.
    const bool starts_operand = q < lo || is_one_of(s()[q], "+-*/^(,");
    return digit && dots <= 1 && starts_operand;
  }

  // Positions of the depth-0 characters of `set` in [lo, hi); a sign at lo is no operator.
  std::vector<int> operators_at_depth0(int lo, int hi, const char* set) const {
    std::vector<int> found;
    for (int i = lo; i < hi; ++i) {
      const char c = s()[i];
      if (c == '(') {
        // Jumps to the matching ')' so that operators inside brackets are skipped.
        i = match_[i];
      } else if (is_one_of(c, set)) {
        // A sign at the start of the range is unary (handled by the leading '-' case), and an
        // exponent sign is part of a number.
        if ((c == '+' || c == '-') && (i == lo || is_exponent_sign(lo, i))) continue;
        found.push_back(i);
      }
    }
    return found;
  }

  // Returns the first depth-0 occurrence, or -1; brackets are skipped whole, so a '(' itself is
  // found only at depth 0.
  int first_at_depth0(int lo, int hi, char wanted) const {
    for (int i = lo; i < hi; ++i) {
      if (s()[i] == wanted) return i;
      if (s()[i] == '(') i = match_[i];
    }
    return -1;
  }

  // Binding is tried loosest first: + and -, then a leading '-', then * and /, then ^, then a
  // trailing '!', and finally a call or a leaf.
  void parse_level(int node) {
    int lo = tree_.nodes[node].begin;
    int hi = tree_.nodes[node].end;
    // Taken before stripping, so "()" is reported with its brackets.
    const std::string_view written = range(lo, hi);
    strip(lo, hi);
    tree_.nodes[node].begin = lo;
    tree_.nodes[node].end = hi;
    if (lo == hi) diff_syntax_error(kDiffMissingExpression, written);
    const std::string_view text = range(lo, hi);
    // A trailing operator ("a+") or a leading '+' ("+a") has no operand.
    if (is_one_of(text.back(), "+-*/^") || text.front() == '+') {
      diff_syntax_error(kDiffMissingExpression, text);
    }

    if (std::vector<int> cuts = operators_at_depth0(lo, hi, "+-"); !cuts.empty()) {
      return chain(node, lo, hi, cuts);
    }
    // A leading sign binds as loosely as + and -: -a*b is -(a*b).
    if (text.front() == '-') return unary(node, DiffOp::kNeg, lo + 1, hi);
    if (std::vector<int> cuts = operators_at_depth0(lo, hi, "*/"); !cuts.empty()) {
      return chain(node, lo, hi, cuts);
    }

    // Cutting at the first '^' makes powers right-associative: "2^3^2" becomes 2 ^ (3^2).
    if (const int p = first_at_depth0(lo, hi, '^'); p >= 0) {
      // Rejects a missing base ("^x") and a signed exponent ("2^-1").
      if (p == lo || is_one_of(s()[p + 1], "+-")) diff_syntax_error(kDiffMissingExpression, text);
      DiffNode& n = tree_.nodes[node];
      n.kind = NodeKind::kBinary;
      n.operation = kOperationPower;
      n.op = DiffOp::kPower;
      add_pending(lo, p, node);
      add_pending(p + 1, hi, node);
      return;
    }

    // A trailing '!' makes a factorial of the rest. "3!!" becomes fact of "3!", which is parsed
    // again as another factorial.
    if (text.back() == '!') {
      if (hi - 1 == lo) diff_syntax_error(kDiffMissingExpression, text);
      return unary(node, DiffOp::kFact, lo, hi - 1);
    }
    // A '!' that is not last, as in "3!x", leaves two operands with no operator between them.
    if (first_at_depth0(lo, hi, '!') >= 0) diff_syntax_error(kDiffMissingOperation, text);

    const int open = first_at_depth0(lo, hi, '(');
    if (open < 0) return leaf(text);
    // The name must precede the bracket, and the bracket must close at the end: "(a)b" and "f(x)y"
    // both fail here.
    if (open == lo || match_[open] != hi - 1) diff_syntax_error(kDiffMissingOperation, text);
    call(node, lo, open, hi);
  }

  // A leaf keeps the node's default kind and only checks its characters; a depth-0 comma ("a,b")
  // or a leftover bracket character is rejected.
  void leaf(std::string_view text) {
    for (char c : text) {
      if (is_one_of(c, "[](),")) diff_syntax_error(kDiffUnknownSymbol, text);
    }
  }

  void unary(int node, DiffOp op, int lo, int hi) {
    DiffNode& n = tree_.nodes[node];
    n.kind = NodeKind::kFunction;
    n.op = op;
    // name_end equals begin: the operator sign is not a name.
    n.name_end = n.begin;
    if (op == DiffOp::kNeg) {
      n.operation = kOperationNegation;
      n.negated = true;
    }
    // When the rule for `op` does not read argument derivatives, the argument is marked as not
    // needed, along with everything beneath it.
    const bool reads = rule_reads_argument_derivatives(op, 1);
    const int child = add_pending(lo, hi, node);
    if (!reads) tree_.nodes[child].needed = false;
  }

  // a op1 b op2 c ... as left-associative binary nodes; `node` is the outermost one.
  void chain(int node, int lo, int hi, const std::vector<int>& cuts) {
    const std::string_view text = range(lo, hi);
    for (std::size_t j = 0; j <= cuts.size(); ++j) {
      const int from = j == 0 ? lo : cuts[j - 1] + 1;
      const int to = j == cuts.size() ? hi : cuts[j];
      if (from == to) diff_syntax_error(kDiffMissingExpression, text);
    }
    int current = node;
    // Built from the last operator back to the first. Example: "a-b+c" makes `node` the '+' with
    // right "c" and left "a-b"; that left node becomes the '-' with "a" and "b", giving (a-b)+c.
    for (std::size_t j = cuts.size(); j-- > 0;) {
      DiffNode& n = tree_.nodes[current];
      const char c = s()[cuts[j]];
      n.kind = NodeKind::kBinary;
      n.operation = c == '+' ? kOperationAdd : c == '-' ? kOperationSub
                  : c == '*' ? kOperationMul : kOperationDiv;
      // The op is derived as kAdd + operation, so operation codes 0..3 must follow the add, sub,
      // mul, div order of DiffOp.
      n.op = static_cast<DiffOp>(static_cast<int>(DiffOp::kAdd) + n.operation);
      // Left operands after the first are not queued: the next pass of this loop fills them as
      // `current`, and only the leftmost one is queued to be parsed.
      const int left = j == 0 ? add_pending(lo, cuts[0], current) : new_node(lo, cuts[j], current);
      add_pending(cuts[j] + 1, j + 1 == cuts.size() ? hi : cuts[j + 1], current);
      current = left;
    }
  }

  // Arguments split at depth-0 commas; an empty text between the brackets is none.
  std::vector<std::pair<int, int>> arguments(int lo, int hi) const {
    std::vector<std::pair<int, int>> args;
    // "f()" has no arguments; only a non-empty text between the brackets yields one or more.
    if (lo == hi) return args;
    int from = lo;
    // Running to i == hi closes the last argument; a comma inside brackets is skipped by the jump.
    for (int i = lo; i <= hi; ++i) {
      if (i == hi || s()[i] == ',') {
        args.emplace_back(from, i);
        from = i + 1;
      } else if (s()[i] == '(') {
        i = match_[i];
      }
    }
    return args;
  }

  void call(int node, int lo, int open, int hi) {
    const std::string_view text = range(lo, hi);
    const std::string_view name = range(lo, open);
    // A name that starts with a digit or a dot, as in "2(x)", cannot be a function.
    if (is_digit(name.front()) || name.front() == '.') {
      diff_syntax_error(kDiffUnknownFunction, name);
    }
    const auto args = arguments(open + 1, hi - 1);
    for (const auto& [from, to] : args) {
      if (from == to) {
        // An empty argument ("f(a,)") counts as a missing expression when there are at most two
        // arguments, and as a wrong argument count beyond that.
        diff_syntax_error(args.size() <= 2 ? kDiffMissingExpression : kDiffArgumentCount, text);
      }
    }
    // An unknown name gives kNone, and its arity of -1 lets any argument count pass, so the call
    // is not rejected here.
    const DiffOp op = names_.find(name, settings_.case_sensitive_functions, settings_.alias_search);
    DiffNode& n = tree_.nodes[node];
    n.kind = NodeKind::kFunction;
    n.op = op;
    n.name_end = open;
    if (op == DiffOp::kIf || op == DiffOp::kIfnop) return conditional(node, text, args);

    const int arity = fixed_arity(op);
    if (arity >= 0 && static_cast<int>(args.size()) != arity) {
      diff_syntax_error(kDiffArgumentCount, text);
    }
    // "add(a,b)" through "power(a,b)" become binary nodes with operation codes 0..4, the same as
    // the infix forms.
    if (op >= DiffOp::kAdd && op <= DiffOp::kPower) {
      n.kind = NodeKind::kBinary;
      n.operation = static_cast<int>(op) - static_cast<int>(DiffOp::kAdd);
    }
    if (op == DiffOp::kNeg) {
      n.operation = kOperationNegation;
      n.negated = true;
    }
    const bool reads = rule_reads_argument_derivatives(op, static_cast<int>(args.size()));
    for (const auto& [from, to] : args) {
      const int child = add_pending(from, to, node);
      if (!reads) tree_.nodes[child].needed = false;
    }
  }

  // if(a rel b), if(a rel b, t), if(a rel b, t, f): compared values first, then branches.
  void conditional(int node, std::string_view text, const std::vector<std::pair<int, int>>& args) {
    // Only one to three arguments are allowed: the relation, then optional true and false
    // branches.
    if (args.empty() || args.size() > 3) diff_syntax_error(kDiffArgumentCount, text);
    int lo = args[0].first;
    int hi = args[0].second;
    strip(lo, hi);
    // A negated bracketed relation such as "-(a>b)" is rejected as an argument count error.
    if (hi - lo >= 3 && s()[lo] == '-' && enclosed(lo + 1, hi)) {
      diff_syntax_error(kDiffArgumentCount, text);
    }
    int at = -1;
    int width = 0;
    int kind = kCompareNone;
    for (int i = lo; i < hi && at < 0; ++i) {
      if (s()[i] == '(') {
        i = match_[i];
        continue;
      }
      const std::string_view rest = range(i, hi);
      struct Relation { std::string_view written; int kind; };
      // Two-character relations are listed before one-character ones, so in "a>=b" the scan at '>'
      // matches ">=" (width 2) rather than ">".
      static constexpr Relation kRelations[] = {
          {">=", kCompareGreaterEqual}, {"=>", kCompareGreaterEqual},
          {"<=", kCompareLessEqual},    {"=<", kCompareLessEqual},
          {"<>", kCompareNotEqual},     {"=", kCompareEqual},
          {">", kCompareGreater},       {"<", kCompareLess},
      };
      for (const Relation& r : kRelations) {
        if (rest.starts_with(r.written)) {
          at = i;
          width = static_cast<int>(r.written.size());
          kind = r.kind;
          break;
        }
      }
    }
    // The relation needs text on both sides: "a>" and ">b" fail.
    if (at < 0 || at == lo || at + width == hi) diff_syntax_error(kDiffMissingExpression, text);

    DiffNode& n = tree_.nodes[node];
    n.comparison = kind;
    // Example: "if(a>b, t, f)" has three arguments and so two branches.
    n.branches = static_cast<int>(args.size()) - 1;
    const int left = add_pending(lo, at, node);
    const int right = add_pending(at + width, hi, node);
    tree_.nodes[left].needed = false;   // only their texts enter the derivative
    tree_.nodes[right].needed = false;
    for (std::size_t k = 1; k < args.size(); ++k) add_pending(args[k].first, args[k].second, node);
  }

  const DiffNames& names_;
  const ParseSettings& settings_;
  DiffTree tree_;
  std::vector<int> match_;
  std::vector<int> work_;
};

}  // namespace

std::string rewrite_brackets(std::string_view text) {
  // An empty formula is parsed as "0".
  if (text.empty()) return "0";
  // Bars: each decided by what stands before it in the text rewritten so far.
  std::string bars;
  bars.reserve(text.size() + 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '|') {
      bars += text[i];
      continue;
    }
    // A bar opens "abs(" at the start or after an operator, opening bracket or comma, unless it is
    // the last character. Example: "|a|*|b|" becomes "abs(a)*abs(b)", since the third bar follows
    // '*'.
    const bool opens = bars.empty() || (i + 1 != text.size() && is_one_of(bars.back(), "+-*/^([{,"));
    bars += opens ? "abs(" : ")";
  }
  // Integer parts open after an operator or a bracket (not after a comma); every other
  // "[" indexes. Each "]" becomes ")", which is what both kinds close with.
  std::string out;
  out.reserve(bars.size() + 16);
  for (char c : bars) {
    if (c == '[') {
      // Example: "[x]+1" becomes "trunc(x)+1", while "a[2]" becomes "a(2)", an index bracket.
      out += out.empty() || is_one_of(out.back(), "[{(*+/-^") ? "trunc(" : "(";
    } else if (c == ']') {
      out += ')';
    } else if (c == '{') {
      out += "frac(";
    } else if (c == '}') {
      out += ')';
    } else {
      out += c;
    }
  }
  return out;
}

DiffTree parse_formula(std::string_view text, const DiffNames& names,
                       const ParseSettings& settings) {
  // The tree stores the rewritten text, so node ranges and error fragments refer to it, not to the
  // text as written.
  return Parser(rewrite_brackets(text), names, settings).run();
}

}  // namespace kvtf::engine::diff
