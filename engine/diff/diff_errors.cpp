// The one table of differentiator errors: code -> message and interface code.
#include "engine/diff/diff_errors.h"

namespace kvtf::engine::diff {
namespace {

struct SyntaxRow {
  int code;
  std::string_view before_name;  // the whole message when the row names nothing
  std::string_view after_name;
  int returned;
};

constexpr SyntaxRow kSyntaxRows[] = {
    {kDiffUnknownSymbol, "UNKNOWN SYMBOL:", "", 208},
    {kDiffMissingOpenBracket, "MISSING BRACKET \"(\"", "", 209},
    {kDiffMissingOperation, "MISSING OPERATION:", "", 211},
    {kDiffArgumentCount, "INCOINCIDENCE NUMBER OF ARGUMENTS:", "", 212},
    {kDiffMissingExpression, "MISSING EXPRESSION:", "", 213},
    {kDiffUnknownFunction, "UNKNOWN FUNCTION:", "", 214},
    {kDiffAbsentLoadFunction, "ABSENT FUNCTION FOR LOAD TYPE:", "", 7},
    {kDiffOperationTypes, "NOT DEFINED OPERATION \"", "\" FOR TYPES:", 8},
    {kDiffFunctionTypes, "NOT DEFINED FUNCTION \"", "\" FOR TYPES:", 9},
    {kDiffMissingCloseBracket, "MISSING BRACKET \")\"", "", 210},
    {kDiffAdditionFunction, "ERROR AT ADDITION OF FUNCTION", "", 11},
};

// Calculation codes 1..9 in order: division by zero, invalid operation, overflow,
// underflow, integer overflow, access violation, out of memory, stack overflow, text too
// large.
constexpr int kCalcReturned[] = {203, 204, 205, 206, 207, 200, 201, 202, 220};

constexpr std::string_view kTypeNames[] = {"Real", "Complex", "Array", "Integer"};

const SyntaxRow* find_row(int code) {
  for (const SyntaxRow& row : kSyntaxRows) {
    if (row.code == code) return &row;
  }
  return nullptr;
}

}  // namespace

std::string diff_syntax_message(int code, std::string_view name) {
  const SyntaxRow* row = find_row(code);
  if (row == nullptr) return {};
  std::string text(row->before_name);
  if (!row->after_name.empty()) {
    text += name;
    text += row->after_name;
  }
  return text;
}

int diff_syntax_returned_code(int code) {
  const SyntaxRow* row = find_row(code);
  return row == nullptr ? 0 : row->returned;
}

int diff_calc_returned_code(int code) {
  if (code < 1 || code > static_cast<int>(std::size(kCalcReturned))) return 0;
  return kCalcReturned[code - 1];
}

std::string_view diff_type_name(int type) {
  if (type < 1 || type > static_cast<int>(std::size(kTypeNames))) return {};
  return kTypeNames[type - 1];
}

}  // namespace kvtf::engine::diff
