// One formula engine: its options, name tables and function table, and the compile
// pipeline from formula text to levels (and, with the code generator, to code).
#pragma once

#include <string_view>

#include "engine/codegen/function_table.h"
#include "engine/frontend/build_levels.h"
#include "engine/frontend/front_end.h"
#include "engine/frontend/name_tables.h"
#include "engine/frontend/options.h"

namespace kvtf::engine {

class TQuorvexH {
 public:
  TQuorvexH();
  virtual ~TQuorvexH() = default;

  FrontEnd front_end() { return FrontEnd{options, names, table, functions}; }

  // Spaces removed, normalised and parsed into levels; raises ESyntaxError, or a Fault
  // when folding a constant faults.
  Levels levels(std::string_view text);

  EngineOptions options;
  NameTables names;
  TArrayFuncList table;
  FunctionIndex functions;
};

// The internal error code of a fault raised while compiling (20 DIVIDE ON ZERO ...).
int internal_error_code(const std::exception& e);

}  // namespace kvtf::engine
