// The special forms of the language as levels: the conditional laid out with its jumps,
// aggregates over an array or over listed values, the address operator and COMPILE.
#include <utility>

#include "engine/frontend/brackets.h"
#include "engine/frontend/engine_errors.h"
#include "engine/frontend/parse_level.h"

namespace kvtf::engine {
namespace {

// An operator as it may appear in an if condition, paired with the jump level that the conditional
// layout emits for it.
struct Comparison {
  std::string_view text;
  std::string_view jump;  // skips the first branch when the comparison fails
};

// Tested in this order at every position; the first position that matches decides.
constexpr Comparison kComparisons[] = {
    {">=", "#JMPL"}, {"=>", "#JMPL"}, {"<=", "#JMPB"}, {"=<", "#JMPB"},
    {"<>", "#JMPE"}, {"=", "#JMPNE"}, {">", "#JMPEL"}, {"<", "#JMPEB"},
};

// The rows of one aggregate: the row it is written as, the row used when its single argument is an
// array variable, and the row used for a list of values.
struct AggregateRows {
  int32_t written, array, list;
};

constexpr AggregateRows kAggregates[] = {
    {kRowSum, kRowSumV, kRowSumD},    {kRowSumq, kRowSumqV, kRowSumqD},
    {kRowAvr, kRowAvrV, kRowAvrD},    {kRowLen, kRowLenV, kRowLenD},
    {kRowMax, kRowMaxV, kRowMaxD},    {kRowMin, kRowMinV, kRowMinD},
    {kRowNorm, kRowNormV, kRowNormD}, {kRowProd, kRowProdV, kRowProdD},
};

}  // namespace

// Dispatches on the row: IF, LDA and COMPILE have their own layouts; any other row must be the
// written row of an aggregate, or the level is a syntax error.
ParsedLevel LevelParser::special_form(int row, std::vector<std::string> args,
                                      std::string_view args_text, const std::string& level_text) {
  ParsedLevel p;
  if (row == kRowIF) {
    p = conditional(std::move(args), args_text);
  } else if (row == kRowLDA) {
    p = address_of(std::move(args));
  } else if (row == kRowCOMPILE) {
    p.f.func = kRowCOMPILE;
    // COMPILE keeps each argument as a child of operand kind kOpFirst.
    for (std::string& a : args) {
      p.children.push_back({std::move(a), kOpFirst});
      p.f.operand_kinds.push_back(kOpFirst);
    }
  } else {
    bool aggregate_row = false;
    for (const AggregateRows& a : kAggregates) aggregate_row = aggregate_row || a.written == row;
    if (!aggregate_row) syntax_error(kErrUnknownSymbol, level_text);  // internal forms
    p = aggregate(row, std::move(args));
  }
  p.f.text = level_text;
  return p;
}

// Takes one to three arguments. A condition that strip_redundant reports as negated is refused
// with the argument-count error.
ParsedLevel LevelParser::conditional(std::vector<std::string> args, std::string_view args_text) {
  std::string fragment = "if(" + std::string(args_text) + ")";
  if (args.empty() || args.size() > 3) syntax_error(kErrArgumentCount, fragment);
  const Stripped cond = strip_redundant(args[0]);
  if (cond.negate) syntax_error(kErrArgumentCount, fragment);
  const std::string& c = cond.text;

  size_t at = std::string::npos;
  const Comparison* found = nullptr;
  long depth = 0;
  // Only operators outside brackets count. At each such position the table is tried in order, so
  // in "a>=b" position 1 matches ">=" before ">" can, giving at = 1, left "a", right "b" and jump
  // "#JMPL".
  for (size_t i = 0; i < c.size() && !found; ++i) {
    if (c[i] == '(') ++depth;
    if (c[i] == ')') --depth;
    if (depth != 0 || (c[i] != '<' && c[i] != '>' && c[i] != '=')) continue;
    for (const Comparison& cmp : kComparisons) {
      if (c.compare(i, cmp.text.size(), cmp.text) == 0) {
        found = &cmp;
        at = i;
        break;
      }
    }
  }
  if (!found) syntax_error(kErrMissingExpression, fragment);

  ParsedLevel p;
  p.f.func = kRowIFNOP;
  p.if_fragment = std::move(fragment);
  // if(c) gets "#FLD1" and "#FLDZ" as branches; if(c,x) gets "#FLDZ" as its second branch only.
  const bool has_first = args.size() >= 2, has_second = args.size() == 3;
  std::string first = has_first ? std::move(args[1]) : "#FLD1";
  std::string second = has_second ? std::move(args[2]) : "#FLDZ";
  p.children.reserve(6);
  // Six children in a fixed order: left operand, right operand, conditional jump, first branch,
  // "#JMP", second branch. The third field is set on the two jump texts and on any defaulted
  // branch.
  p.children.push_back({c.substr(0, at), kOpFirst});
  p.children.push_back({c.substr(at + found->text.size()), kOpFirst});
  p.children.push_back({std::string(found->jump), kOpFirst, true});
  p.children.push_back({std::move(first), kOpFirst, !has_first});
  p.children.push_back({"#JMP", kOpFirst, true});
  p.children.push_back({std::move(second), kOpFirst, !has_second});
  p.f.operand_kinds.assign(6, kOpFirst);
  return p;
}

ParsedLevel LevelParser::aggregate(int row, std::vector<std::string> args) {
  // special_form admits only written rows found in kAggregates, so rows is non-null here.
  const AggregateRows* rows = nullptr;
  for (const AggregateRows& a : kAggregates)
    if (a.written == row) rows = &a;
  ParsedLevel p;
  // Only a lone argument that names an array variable takes the array row, with the variable and
  // no children; e.g. one argument v of array type selects rows->array.
  if (args.size() == 1) {
    const auto var = fe_.variable(args[0]);
    if (var && is_array(fe_.variable_type(*var))) {
      p.f.func = rows->array;
      p.f.var = *var;
      return p;
    }
  }
  p.f.func = rows->list;
  for (std::string& a : args) {
    p.children.push_back({std::move(a), kOpFirst});
    p.f.operand_kinds.push_back(kOpFirst);
  }
  return p;
}

ParsedLevel LevelParser::address_of(std::vector<std::string> args) {
  if (args.size() != 1) syntax_error(kErrArgumentCount, "lda(" + (args.empty() ? "" : args[0]) + ")");
  ParsedLevel p;
  p.f.func = kRowLDA;
  // A variable name is tried before a function name: form 1 keeps the variable index, form 2 keeps
  // the routine of a function row above 0.
  if (const auto var = fe_.variable(args[0])) {
    p.f.form = 1;
    p.f.var = *var;
    return p;
  }
  const int row = fe_.function(args[0]);
  if (row > 0) {
    p.f.form = 2;
    p.f.address = fe_.table[row].routine;
    return p;
  }
  syntax_error(kErrIncorrectArgument, args[0]);
}

}  // namespace kvtf::engine
