// Bracket matching and depth-0 scans, each one pass over the text.
#include "engine/frontend/brackets.h"

namespace kvtf::engine {

// Makes one pass with a stack of open positions. An unmatched ")" or a "(" left open keeps
// kNoMatch: for "(a))", match[0] = 2, match[2] = 0 and match[3] = kNoMatch.
std::vector<size_t> match_brackets(std::string_view t) {
  std::vector<size_t> match(t.size(), kNoMatch);
  std::vector<size_t> open;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '(') {
      open.push_back(i);
    } else if (t[i] == ')' && !open.empty()) {
      match[i] = open.back();
      match[open.back()] = i;
      open.pop_back();
    }
  }
  return match;
}

// Counts depth from `open`, so nested pairs are skipped: for "(a(b))" with open = 0 it returns 5.
size_t closing_bracket(std::string_view t, size_t open) {
  long depth = 0;
  for (size_t i = open; i < t.size(); ++i) {
    if (t[i] == '(') {
      ++depth;
    } else if (t[i] == ')' && --depth == 0) {
      return i;
    }
  }
  return kNoMatch;
}

// The bracket table makes each peel a single lookup, which keeps the whole strip linear. For
// "-((x))", the "-(" pair at 1..5 toggles negate and the pair at 2..4 is dropped, leaving "x" with
// negate set. "()" leaves an empty text.
Stripped strip_redundant(std::string_view t) {
  Stripped out;
  if (t.empty()) return out;
  // Most texts open with neither "(" nor "-(": nothing to strip, and no bracket table.
  if (t[0] != '(' && !(t[0] == '-' && t.size() > 1 && t[1] == '(')) {
    out.text = std::string(t);
    return out;
  }
  const std::vector<size_t> match = match_brackets(t);
  size_t l = 0, r = t.size() - 1;
  for (;;) {
    if (l < r && t[l] == '(' && match[l] == r) {
      ++l;
      --r;
    } else if (l + 1 < r && t[l] == '-' && t[l + 1] == '(' && match[l + 1] == r) {
      out.negate = !out.negate;
      l += 2;
      --r;
    } else {
      break;
    }
  }
  if (l <= r) out.text = std::string(t.substr(l, r - l + 1));
  return out;
}

namespace {

// Calls visit(i) for each character outside every bracket from `from` on, until it
// returns false.
template <class Visit>
void visit_depth0(std::string_view t, size_t from, Visit visit) {
  // Depth counts from index 0 even when `from` is larger, so brackets before `from` still count.
  // Bracket characters themselves are never visited.
  long depth = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    } else if (depth == 0 && i >= from && !visit(i)) {
      return;
    }
  }
}

}  // namespace

std::vector<size_t> depth0_positions(std::string_view t, std::string_view set, size_t from) {
  std::vector<size_t> out;
  visit_depth0(t, from, [&](size_t i) {
    if (set.find(t[i]) != std::string_view::npos) out.push_back(i);
    return true;
  });
  return out;
}

std::vector<std::string> split_depth0(std::string_view t, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  visit_depth0(t, 0, [&](size_t i) {
    if (t[i] == sep) {
      out.emplace_back(t.substr(start, i - start));
      start = i + 1;
    }
    return true;
  });
  out.emplace_back(t.substr(start));
  return out;
}

// Scanning from index 1 keeps a leading sign from counting as an operator. A depth-0 "+" or "-"
// ends the scan and wins over "*" and "/": "a*b+c" is Additive, while "-a*b" is Multiplicative.
ChainClass chain_class(std::string_view t) {
  ChainClass cls = ChainClass::None;
  visit_depth0(t, 1, [&](size_t i) {
    const char c = t[i];
    if (c == '+' || c == '-') cls = ChainClass::Additive;
    if (c == '*' || c == '/') cls = ChainClass::Multiplicative;
    return cls != ChainClass::Additive;
  });
  return cls;
}

// Each piece's kind is the operator before it: cutting "a-b*c" as Additive gives "a" with kind 0
// and "b*c" with kind 1.
std::vector<Piece> cut_chain(std::string_view t, ChainClass cls) {
  const std::string_view ops = cls == ChainClass::Additive ? "+-" : "*/";
  std::vector<Piece> out;
  size_t start = 0;
  int kind = 0;
  for (size_t p : depth0_positions(t, ops, 1)) {
    out.push_back({t.substr(start, p - start), kind});
    const char c = t[p];
    kind = c == '+' ? 2 : c == '-' ? 1 : c == '*' ? -2 : -1;
    start = p + 1;
  }
  out.push_back({t.substr(start), kind});
  return out;
}

}  // namespace kvtf::engine
