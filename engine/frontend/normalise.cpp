// Normalisation of a formula text, one linear scan per rewrite.
#include "engine/frontend/normalise.h"

#include <vector>

#include "engine/frontend/engine_errors.h"

namespace kvtf::engine {
namespace {

bool one_of(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }

// Each bar opens at the start, after an operator or an opening bracket, and closes
// everywhere else.
std::string rewrite_bars(std::string_view in) {
  std::string out;
  out.reserve(in.size() + 16);
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '|') {
      out += in[i];
      continue;
    }
    const bool opens = i == 0 ? true
                       : i + 1 == in.size() ? false
                                            : one_of(out.back(), "+-*/^([{,");
    out += opens ? "abs(" : ")";
  }
  return out;
}

// "[" after an operator or an opening bracket (or at the start) is an integer part; its
// matching "]" closes it. Matches come from one stack pass, so the rewrite is linear.
std::string rewrite_integer_parts(std::string_view in) {
  std::vector<size_t> match(in.size(), std::string::npos);
  std::vector<size_t> open;
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '[') {
      open.push_back(i);
    } else if (in[i] == ']' && !open.empty()) {
      match[open.back()] = i;
      open.pop_back();
    }
  }
  std::vector<bool> closes_part(in.size(), false);
  std::string out;
  out.reserve(in.size() + 16);
  for (size_t i = 0; i < in.size(); ++i) {
    const char c = in[i];
    if (c == '[' && (i == 0 || one_of(out.back(), "[{(*+/-^"))) {
      out += "trunc(";
      if (match[i] != std::string::npos) closes_part[match[i]] = true;
    } else if (c == ']' && closes_part[i]) {
      out += ')';
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string normalise(std::string_view text, bool extended_syntax) {
  std::string t = text.empty() ? std::string("0") : std::string(text);
  if (extended_syntax && t.find_first_of("|[]{}") != std::string::npos) {
    t = rewrite_bars(t);
    t = rewrite_integer_parts(t);
    std::string out;
    out.reserve(t.size() + 16);
    for (char c : t) {
      if (c == '{')
        out += "frac(";
      else if (c == '}')
        out += ')';
      else
        out += c;
    }
    t = std::move(out);
    for (char& c : t) {
      if (c == '[') c = '(';
      if (c == ']') c = ')';
    }
  }
  long opening = 0, closing = 0;
  for (size_t i = 0; i + 1 < t.size(); ++i) {
    if (t[i] == '(') ++opening;
    if (t[i] == ')') ++closing;
  }
  if (t.back() == ')') ++closing;
  if (closing > opening) syntax_error(kErrMissingOpenBracket, t);
  if (opening > closing) syntax_error(kErrMissingCloseBracket, t);
  return t;
}

}  // namespace kvtf::engine
