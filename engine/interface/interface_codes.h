// The interface's own numbers for row kinds and argument types, and the engine's values
// they stand for.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/interface/quorvex_codes.h"
#include "engine/language/function_table.h"

namespace kvtf::engine {

struct KindCode {
  int32_t code;  // 100..114, 118, 119
  int32_t kind;  // the row kind
};

inline constexpr KindCode kKindCodes[] = {
    {Kind::SlotsInEaxCallEbx, -3}, {Kind::SlotsInEbx, -4}, {Kind::SlotsInEcx, -5},
    {Kind::SlotsInEdx, -6}, {Kind::SlotsPushed, -7}, {Kind::IntegerInEax, kKindIntArg},
    {Kind::Real, kKindReal}, {Kind::RealAndInteger, kKindRealInt}, {Kind::TwoReals, kKindRealReal},
    {Kind::X87Stack, -8}, {Kind::ValuesPushed, -10}, {Kind::ListInEaxEbx, -11},
    {Kind::ListInEbxEcx, -12}, {Kind::ListInEcxEdx, -13}, {Kind::ListPushed, -14},
    {Kind::AddressesPushed, -15}, {Kind::FormulaFunction, kKindFormulaDefined},
};

inline std::optional<int32_t> kind_of_code(int32_t code) {
  for (const KindCode& k : kKindCodes)
    if (k.code == code) return k.kind;
  return std::nullopt;
}

inline std::optional<int32_t> code_of_kind(int32_t kind) {
  for (const KindCode& k : kKindCodes)
    if (k.kind == kind) return k.code;
  return std::nullopt;
}

// The format an argument of an interface type code travels in: 26, 27, 28, 29 the number
// formats, 30 one format per argument, 38 (and the arrays) an address.
inline std::optional<int32_t> format_of_type_code(int32_t code) {
  switch (code) {
    case Format::Float: return kFormatFloat;
    case Format::Integer: return kFormatInt;
    case Format::Double: return kFormatDouble;
    case Format::Extended: return kFormatExtended;
    case Format::PerArgument: return kFormatPerArgument;
    case Format::Address: case Format::ArrayDouble: case Format::ArrayExtended:
    case Format::ArrayFloat: case Format::ArrayInteger: return kFormatInt2;
    default: return std::nullopt;
  }
}

inline int32_t type_code_of_format(int32_t format) {
  switch (format) {
    case kFormatFloat: return Format::Float;
    case kFormatInt: return Format::Integer;
    case kFormatDouble: return Format::Double;
    case kFormatExtended: return Format::Extended;
    case kFormatPerArgument: return Format::PerArgument;
    default: return 0;
  }
}

}  // namespace kvtf::engine
