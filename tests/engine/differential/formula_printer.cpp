// Formula trees to formula text. The printer tracks the character before each piece, as
// the normaliser judges bars and square brackets by it, and adds brackets only where the
// language needs them (operands of tighter operators, signs after an operator, numbers
// with a signed exponent outside a whole level text).
#include <cctype>
#include <string_view>

#include "tests/engine/differential/formula_tree.h"

namespace kvtf::engine::differential {
namespace {

// Where a piece of text stands.
enum class Ctx { Top, Arg, Cond, AddOperand, MulOperand, Negated, PowerBase, PowerExponent, FactOperand };

// True only for a nonzero c found in set, so the 0 that prev() returns for an empty output never
// counts as an opener.
bool one_of(char c, std::string_view set) { return c != 0 && set.find(c) != std::string_view::npos; }

// A bar opens after these (or at the start); a square bracket opens an integer part after these.
constexpr std::string_view kBarOpeners = "+-*/^([{,";
constexpr std::string_view kTruncOpeners = "[{(*+/-^";

// Bits 2-3 of style choose the letter case: 2 upper-cases every letter, 3 only the first, and 0 or
// 1 keep the name as given; for example, style 8 turns "sin" into "SIN" and style 12 turns it into
// "Sin".
std::string cased(std::string_view name, int style) {
  std::string s(name);
  switch ((style >> 2) & 3) {
    case 2:
      for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      break;
    case 3:
      s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
      break;
    default: break;
  }
  return s;
}

// Bit 4 of style selects the short notation: ^ and ! instead of power() and fact(), square
// brackets for elements, and bars, brackets or braces for abs, trunc and frac.
bool notation(const Node& n) { return (n.style >> 4) & 1; }

// Bits 0-1 of style pick a name, wrapping by the number present; for "cotan", "ctg", "cot", style
// 3 gives index 0, while for a two-name entry it gives index 1.
const char* func_name(const Node& n) {
  const auto& names = kFuncs[n.id].names;
  int count = 0;
  while (count < 3 && names[count]) ++count;
  return names[(n.style & 3) % count];
}

// Recursive printer: node() decides whether a piece needs brackets, bare() writes the piece
// itself, and both append to out.
class Printer {
 public:
  // The whole text so far; prev() and the side printers read it to judge what may follow.
  std::string out;

  // ctx tells where n stands; sign_ok false means the piece must not begin with '-', as after an
  // operator.
  void node(const Node& n, Ctx ctx, bool sign_ok) {
    if (needs_brackets(n, ctx)) {
      bracketed(n);
      return;
    }
    if (!sign_ok) {
      // Print on the side to see whether the piece would start with a sign.
      Printer probe;
      // The probe copies all the output so its prev() checks see the same preceding characters;
      // only the text from `at` on is new.
      probe.out = out;
      const size_t at = out.size();
      probe.bare(n);
      // For example, a Neg whose operand is the product -x*y prints as -(-x*y), since the product
      // starts with a sign.
      if (probe.out.size() > at && probe.out[at] == '-') {
        bracketed(n);
        return;
      }
      // With no leading sign, the probe's text is kept instead of printing n a second time.
      out = std::move(probe.out);
      return;
    }
    bare(n);
  }

 private:
  // 0 stands for the start of the text.
  char prev() const { return out.empty() ? 0 : out.back(); }

  void bracketed(const Node& n) {
    out += '(';
    bare(n);
    out += ')';
  }

  // Pieces that bind tightest: everything except chains, negation, and the operator forms of power
  // and factorial.
  static bool primary(const Node& n) {
    switch (n.op) {
      case Op::Add: case Op::Mul: case Op::Neg: return false;
      case Op::Power: return !notation(n);
      case Op::Fact: return !notation(n);
      default: return true;
    }
  }

  static bool needs_brackets(const Node& n, Ctx ctx) {
    // A number with a signed exponent is bracketed everywhere except as the whole text or a call
    // argument; for example, 2*(1e-5).
    if (n.op == Op::Number && has_signed_exponent(n)) return ctx != Ctx::Top && ctx != Ctx::Arg;
    switch (ctx) {
      case Ctx::Top: case Ctx::Arg: case Ctx::Cond: return false;
      case Ctx::AddOperand: return n.op == Op::Add;
      case Ctx::MulOperand: return n.op == Op::Add || n.op == Op::Mul;
      case Ctx::Negated: return n.op == Op::Add || n.op == Op::Neg;
      // A postfix factorial may stand as a base without brackets, as in 3!^2, while a power as a
      // base is bracketed: (x^y)^z.
      case Ctx::PowerBase: return !primary(n) && !(n.op == Op::Fact && notation(n));
      case Ctx::PowerExponent: return n.op == Op::Add || n.op == Op::Mul || n.op == Op::Neg;
      case Ctx::FactOperand: return !primary(n) && !(n.op == Op::Fact && notation(n));
    }
    return false;
  }

  void call_open(const std::string& name) {
    out += name;
    out += '(';
  }

  // Arguments of a call; an argument after a comma may be wrapped in plain square brackets.
  void args(const Node& n, size_t from = 0) {
    for (size_t i = from; i < n.kids.size(); ++i) {
      if (i > from) out += ',';
      // Bit 5+i of style wraps argument i in square brackets, so bit 6 wraps the second argument.
      if (i > from && ((n.style >> (5 + i)) & 1)) {
        out += '[';
        node(n.kids[i], Ctx::Arg, true);
        out += ']';
      } else {
        node(n.kids[i], Ctx::Arg, true);
      }
    }
    out += ')';
  }

  void bare(const Node& n) {
    switch (n.op) {
      case Op::Number: out += n.text; return;
      case Op::Constant: out += cased(kConstantName, n.style); return;
      case Op::Var: out += cased(kVariables[n.id].name, n.style); return;
      case Op::Param: out += cased(param_name(n), n.style); return;
      case Op::Element:
        out += cased(kArrays[n.id].name, n.style);
        out += notation(n) ? '[' : '(';
        node(n.kids[0], Ctx::Arg, true);
        out += notation(n) ? ']' : ')';
        return;
      case Op::Neg:
        out += '-';
        node(n.kids[0], Ctx::Negated, false);
        return;
      case Op::Add:
      case Op::Mul: {
        const Ctx operand = n.op == Op::Add ? Ctx::AddOperand : Ctx::MulOperand;
        for (size_t i = 0; i < n.kids.size(); ++i) {
          // For Add, signs choose + or -; for Mul, they choose * or /. signs[0] is never printed.
          if (i > 0) out += n.op == Op::Add ? (n.signs[i] > 0 ? '+' : '-') : (n.signs[i] > 0 ? '*' : '/');
          // Only the first operand may start with a sign; later ones are bracketed, giving a+(-b)
          // rather than a+-b.
          node(n.kids[i], operand, i == 0);
        }
        return;
      }
      case Op::Func: func(n); return;
      case Op::Logn:
        // Bit 0 of style chooses between the spellings log and logn.
        call_open(cased((n.style & 1) ? "log" : "logn", n.style));
        args(n);
        return;
      case Op::Power:
        if (notation(n)) {
          node(n.kids[0], Ctx::PowerBase, false);
          out += '^';
          node(n.kids[1], Ctx::PowerExponent, false);
        } else {
          call_open(cased("power", n.style));
          args(n);
        }
        return;
      case Op::Root:
        call_open(cased("root", n.style));
        args(n);
        return;
      case Op::Fact:
        if (notation(n)) {
          node(n.kids[0], Ctx::FactOperand, false);
          out += '!';
        } else {
          call_open(cased("fact", n.style));
          args(n);
        }
        return;
      case Op::Aggregate:
        call_open(cased(kAggregateNames[n.id], n.style));
        if (n.array >= 0) {
          // The array name takes its case from bits 10-11 of style, independent of the aggregate's
          // name.
          out += cased(kArrays[n.array].name, n.style >> 8);
          out += ')';
        } else {
          args(n);
        }
        return;
      case Op::If:
        call_open(cased("if", n.style));
        node(n.kids[0], Ctx::Cond, true);
        out += kCompareTexts[n.id];
        node(n.kids[1], Ctx::Cond, true);
        // With two kids, the call closes right after the comparison; otherwise the branches from
        // index 2 on print as ordinary arguments.
        if (n.kids.size() > 2) {
          out += ',';
          args(n, 2);
        } else {
          out += ')';
        }
        return;
      case Op::Call:
        call_open(cased(kUserFunctions[n.id].name, n.style));
        args(n);
        return;
    }
  }

  static std::string param_name(const Node& n) {
    // Parameters are named per function: ua, ub for ufa; uc, ud for ufb (ids 0..3).
    return std::string(1, 'u') + static_cast<char>('a' + n.id);
  }

  void func(const Node& n) {
    const Node& arg = n.kids[0];
    // A bar opens abs only at the start or after an opener; otherwise abs( is spelled out.
    if (notation(n) && n.id == kAbs && (out.empty() || one_of(prev(), kBarOpeners))) {
      out += '|';
      // The scan resumes at the "(" of "abs(", so a bar right inside opens again.
      Printer inner;
      inner.out = out;
      inner.out.back() = '(';
      inner.node(arg, Ctx::Arg, true);
      // Appends only what inner printed after the copied prefix, so out still ends in the bar
      // itself.
      out += inner.out.substr(out.size());
      out += '|';
      return;
    }
    // Unlike bars, trunc's square brackets do not open after a comma.
    if (notation(n) && n.id == kTrunc && (out.empty() || one_of(prev(), kTruncOpeners))) {
      out += '[';
      node(arg, Ctx::Arg, true);
      out += ']';
      return;
    }
    // Braces for frac need no check of the preceding character.
    if (notation(n) && n.id == kFrac) {
      out += '{';
      node(arg, Ctx::Arg, true);
      out += '}';
      return;
    }
    call_open(cased(func_name(n), n.style));
    node(arg, Ctx::Arg, true);
    out += ')';
  }
};

}  // namespace

// Checks the sign only right after the first e or E, so "1.5e-3" counts and "2e3" does not; any
// number in the tree counts.
bool has_signed_exponent(const Node& node) {
  if (node.op == Op::Number) {
    const size_t e = node.text.find_first_of("eE");
    return e != std::string::npos && e + 1 < node.text.size() && (node.text[e + 1] == '-' || node.text[e + 1] == '+');
  }
  for (const Node& k : node.kids)
    if (has_signed_exponent(k)) return true;
  return false;
}

std::string print(const Node& node) {
  Printer p;
  // At Ctx::Top, a lone number with a signed exponent is printed without brackets.
  p.node(node, Ctx::Top, true);
  return p.out;
}

}  // namespace kvtf::engine::differential
