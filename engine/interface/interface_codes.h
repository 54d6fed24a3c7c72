// The interface's own numbers for row kinds and argument types, and the engine's values
// they stand for.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/codegen/function_table.h"

namespace kvtf::engine {

struct KindCode {
  int32_t code;  // 100..114, 118, 119
  int32_t kind;  // the row kind
};

inline constexpr KindCode kKindCodes[] = {
    {100, -3}, {101, -4}, {102, -5}, {103, -6}, {104, -7}, {105, 1}, {106, 2}, {107, 3},
    {108, 4}, {109, -8}, {110, -10}, {111, -11}, {112, -12}, {113, -13}, {114, -14},
    {118, -15}, {119, -16},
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
    case 26: return kFormatFloat;
    case 27: return kFormatInt;
    case 28: return kFormatDouble;
    case 29: return kFormatExtended;
    case 30: return kFormatPerArgument;
    case 38: case 70: case 71: case 72: case 73: return kFormatInt2;
    default: return std::nullopt;
  }
}

inline int32_t type_code_of_format(int32_t format) {
  switch (format) {
    case kFormatFloat: return 26;
    case kFormatInt: return 27;
    case kFormatDouble: return 28;
    case kFormatExtended: return 29;
    case kFormatPerArgument: return 30;
    default: return 0;
  }
}

}  // namespace kvtf::engine
