// One line of the function-definition window: "Name(a,b:type; c:type)=body" in, the
// definition text the engine registers and the argument type codes out.
#pragma once

#include "engine/interface/quorvex_codes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvtf {

struct FunctionDefinition {
  std::string text;            // Name(a,b,c)=body, blanks removed
  int32_t type = Format::Double;  // the single argument type code, or Format::PerArgument
  std::vector<int32_t> types;  // per argument when type is Format::PerArgument
};

// Nothing when the line holds no definition.
std::optional<FunctionDefinition> parse_definition(std::string_view line);

// Registers a definition with the engine; false (and the engine's error set) on failure.
bool register_definition(const FunctionDefinition& definition);

}  // namespace kvtf
