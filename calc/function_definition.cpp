// Parsing of user function definitions and their registration as functions defined by a
// formula.
#include "calc/function_definition.h"

#include <cctype>

#include "engine/interface/quorvex_lib.h"
#include "engine/interface/utf16.h"

namespace kvtf {
namespace {

// std::tolower gets each byte as unsigned char, because a negative char from a non-ASCII byte is
// not a valid argument.
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Type words and their engine codes: "complex" has none and keeps the descriptor's default
// (which the engine refuses for a parameter); an unknown word is nothing.
std::optional<int32_t> type_code(const std::string& word) {
  // Matching ignores case, so "Integer" and "INTEGER" both give Format::Integer.
  const std::string w = lower(word);
  if (w == "real" || w == "float" || w == "double") return Format::Double;
  if (w == "integer") return Format::Integer;
  if (w == "array") return Format::ArrayExtended;
  if (w == "extended") return Format::Extended;
  if (w == "complex") return 0;
  return std::nullopt;
}

// What may stand between ")" and "=": nothing, or ":" and a result type, which is not
// passed on.
bool result_type_known(const std::string& tail) {
  if (tail.empty()) return true;
  if (tail[0] != ':') return false;
  // Any other word after ":" rejects the whole line, so "f(x):double=x" is read as no definition.
  const std::string w = lower(tail.substr(1));
  return w == "real" || w == "float" || w == "complex";
}

}  // namespace

std::optional<FunctionDefinition> parse_definition(std::string_view line) {
  std::string t;
  // Blanks and tabs are removed everywhere, the body included, so "f (x) = x * 2" is read as
  // "f(x)=x*2".
  for (char c : line)
    if (c != ' ' && c != '\t') t += c;
  const size_t eq = t.find('=');
  if (eq == std::string::npos) return std::nullopt;
  // body keeps its leading "=", so the rebuilt text needs no separator before it.
  const std::string head = t.substr(0, eq), body = t.substr(eq);
  const size_t open = head.find('('), close = head.find(')');
  // A name must stand before "(", and the first ")" must come after the first "(".
  if (open == std::string::npos || close == std::string::npos || close < open || open == 0 ||
      !result_type_known(head.substr(close + 1)))
    return std::nullopt;
  FunctionDefinition d;
  std::vector<std::string> names;
  const std::string params = head.substr(open + 1, close - open - 1);
  size_t start = 0;
  // Each ";" group gives all its comma-separated names one type, Double unless ":" names another:
  // "x,y:integer;z" gives x and y Integer and z Double. An empty list, as in "f()", skips the
  // loop.
  while (start <= params.size() && !params.empty()) {
    size_t end = params.find(';', start);
    if (end == std::string::npos) end = params.size();
    std::string group = params.substr(start, end - start);
    int32_t code = Format::Double;
    if (const size_t colon = group.find(':'); colon != std::string::npos) {
      const auto known = type_code(group.substr(colon + 1));
      // An unknown type word rejects the whole line.
      if (!known) return std::nullopt;
      code = *known;
      group = group.substr(0, colon);
    }
    size_t s = 0;
    for (size_t comma; (comma = group.find(',', s)) != std::string::npos; s = comma + 1) {
      names.push_back(group.substr(s, comma - s));
      d.types.push_back(code);
    }
    names.push_back(group.substr(s));
    d.types.push_back(code);
    start = end + 1;
  }
  // The text keeps only the names: "g(a:integer;b:array)=b[a]" becomes "g(a,b)=b[a]".
  d.text = head.substr(0, open) + "(";
  for (size_t k = 0; k < names.size(); ++k) d.text += (k ? "," : "") + names[k];
  d.text += ")" + body;
  bool one_type = true;
  for (int32_t c : d.types) one_type = one_type && c == d.types.front();
  // One shared code goes into type and types is left empty ("f2(x,y)" gives Double); mixed codes
  // keep the list and set Format::PerArgument.
  if (one_type) {
    d.type = d.types.empty() ? Format::Double : d.types.front();
    d.types.clear();
  } else {
    d.type = Format::PerArgument;
  }
  return d;
}

bool register_definition(const FunctionDefinition& definition) {
  FunctionDescriptor d;
  qxInitDescriptor(&d);
  d.kind = Kind::FormulaFunction;
  d.type = definition.type;
  // The descriptor borrows the vector's storage; arity is 0 when a single type code stands for all
  // arguments.
  d.types = definition.types.empty() ? nullptr : definition.types.data();
  d.arity = static_cast<int32_t>(definition.types.size());
  int32_t row = -1;
  qxAddFunction(engine::to_utf16(definition.text).c_str(), &d, &row);
  int32_t code = 0;
  // A row alone is not success: the engine's error code must also be zero.
  qxGetErrorCode(&code);
  return row > 0 && code == 0;
}

}  // namespace kvtf
