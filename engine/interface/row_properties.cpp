// Writing one property of a function-table row (qxSetOption 38..47): the change is made
// on a copy, and the copy replaces the row only when generated code can still call it as
// its kind says. Anything else is refused with INCORRECT ARGUMENT and the row's name.
#include "engine/interface/row_properties.h"

#include <cstring>

#include "engine/codegen/row_code.h"
#include "engine/frontend/engine_errors.h"
#include "engine/interface/interface_codes.h"
#include "engine/interface/quorvex_codes.h"

namespace kvtf::engine {
namespace {

constexpr int32_t kMaxInlineBytes = 4096;
constexpr int32_t kMaxArgumentFormats = 255;

// Rows whose code the front end and the code generator lay out by their own rules:
// internal operations, aggregates, special forms, and functions defined by a formula,
// whose parameters live in cells of their own.
bool frozen(const TFuncList& row, size_t index) {
  const bool builtin = index < static_cast<size_t>(kBuiltinRows);
  return row.kind == kKindPseudo || row.kind == kKindArray || row.kind == kKindSpecial ||
         row.kind == kKindFormulaDefined || (builtin && row.kind == kKindList);
}

// The argument count a built-in calling convention reads.
int32_t arity_of_kind(int32_t kind) {
  return kind == kKindRealInt || kind == kKindRealReal ? 2 : 1;
}

const TArrayFuncList& builtin_rows() {
  static const TArrayFuncList rows = build_function_table();
  return rows;
}

// True while a built-in row still runs the table's own code: then its code reads exactly
// the arguments, registers and x87 depth the table gives, and nothing of that may change.
bool runs_builtin_code(const TFuncList& row, size_t index) {
  if (index >= static_cast<size_t>(kBuiltinRows)) return false;
  const TFuncList& b = builtin_rows()[index];
  return row.inline_flag == b.inline_flag && row.code == b.code && row.routine == b.routine;
}

bool usable(const TFuncList& row, size_t index) {
  if (row.extra_depth < -1 || row.extra_depth > 8) return false;
  if (row.clobbers > 0xFF) return false;
  if (runs_builtin_code(row, index)) {
    // The table's own code reads exactly what the table says; only more room may be given.
    const TFuncList& b = builtin_rows()[index];
    return row.kind == b.kind && row.arity == b.arity && row.arg_format == b.arg_format &&
           row.arg_formats == b.arg_formats && row.extra_depth >= b.extra_depth &&
           (row.clobbers & b.clobbers) == b.clobbers;
  }
  if (row.kind > 0) {
    const bool has_code = row.inline_flag ? !row.code.empty() : row.routine != 0;
    return has_code && row.arity == arity_of_kind(row.kind) && row.extra_depth >= 0;
  }
  if (row.kind == kKindFormulaDefined || row.routine == 0 || row.arity < 0) return false;
  if (row.kind == -8 && (row.arity < 1 || row.arity > 8)) return false;
  if (row.arg_format == kFormatPerArgument && row.arg_formats.size() < static_cast<size_t>(row.arity))
    return false;
  // The list kinds hand over one format for all values.
  if (row.kind >= -14 && row.kind <= -11 && (row.arg_format < kFormatFloat || row.arg_format > kFormatInt))
    return false;
  return true;
}

// Applies one property to `row`; false when the value itself is not one the property takes.
bool apply(TFuncList& row, int32_t property, int32_t value) {
  switch (property) {
    case Property::Routine: row.routine = static_cast<uint32_t>(value); return true;
    case Property::Inline: {
      if (value == 0) {
        row.inline_flag = 0;
        return true;
      }
      // The value points to a byte array whose length sits in the 4 bytes before it.
      const auto* bytes = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(static_cast<uint32_t>(value)));
      int32_t length = 0;
      std::memcpy(&length, bytes - 4, 4);
      if (length <= 0 || length > kMaxInlineBytes) return false;
      row.code.assign(bytes, bytes + length);
      row.inline_flag = 1;
      return true;
    }
    case Property::ExtraDepth:
      row.extra_depth = value == kNoDepthFigure ? -1 : value;
      return true;
    case Property::ExtraArgument: row.extra_arg = value; return true;
    case Property::Arity: row.arity = value; return true;
    case Property::ArgumentOrder:
      if (value != ArgumentOrder::LastToFirst && value != ArgumentOrder::FirstToLast) return false;
      row.arg_order = value == ArgumentOrder::FirstToLast ? 1 : 0;
      return true;
    case Property::ArgumentFormat: {
      if (value == 0) {  // what reading a row without a format of its own gives
        row.arg_format = kFormatNone;
        return true;
      }
      const auto format = format_of_type_code(value);
      if (!format) return false;
      row.arg_format = *format;
      return true;
    }
    case Property::ArgumentFormats: {
      const auto* codes = reinterpret_cast<const int32_t*>(static_cast<uintptr_t>(static_cast<uint32_t>(value)));
      if (!codes) return false;
      int32_t count = 0;
      std::memcpy(&count, codes - 1, 4);
      if (count < 0 || count > kMaxArgumentFormats) return false;
      std::vector<int32_t> formats;
      for (int32_t k = 0; k < count; ++k) {
        const auto format = format_of_type_code(codes[k]);
        if (!format || *format == kFormatPerArgument) return false;
        formats.push_back(*format);
      }
      row.arg_formats = std::move(formats);
      return true;
    }
    case Property::Clobbers: row.clobbers = static_cast<uint32_t>(value); return true;
    case Property::Kind: {
      const auto kind = kind_of_code(value);
      if (!kind) return false;
      // As when a function is added: the built-in conventions fix the argument count.
      if (*kind != row.kind && *kind > 0) row.arity = arity_of_kind(*kind);
      row.kind = *kind;
      return true;
    }
    default: return false;  // 36 and 37 are read only
  }
}

}  // namespace

int32_t set_row_property(TArrayFuncList& table, int32_t property, int32_t row_index, int32_t value,
                         std::string& fragment) {
  if (row_index <= 0 || static_cast<size_t>(row_index) >= table.size()) {
    fragment = std::to_string(row_index);
    return kErrNonexistentFunction;
  }
  TFuncList& row = table[row_index];
  TFuncList changed = row;
  if (frozen(row, row_index) || !apply(changed, property, value) || !usable(changed, row_index)) {
    fragment = row.name();
    return kErrIncorrectArgument;
  }
  row = std::move(changed);
  return kErrNone;
}

}  // namespace kvtf::engine
