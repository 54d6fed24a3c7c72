// What the front end reads while it parses: the options, the name tables and the
// function table. The engine owns them; one compile borrows them.
#pragma once

#include <optional>
#include <string_view>

#include "engine/frontend/name_tables.h"
#include "engine/frontend/options.h"
#include "engine/language/function_table.h"

namespace kvtf::engine {

struct FrontEnd {
  const EngineOptions& options;
  const NameTables& names;
  const TArrayFuncList& table;
  FunctionIndex& functions;

  std::optional<int> variable(std::string_view name) const {
    return names.find_variable(name, options.case_sensitive_names);
  }
  std::optional<long double> constant(std::string_view name) const {
    return names.find_constant(name, options.case_sensitive_names);
  }
  int function(std::string_view name) const {
    return functions.find(table, name, options.extended_syntax, options.case_sensitive_functions);
  }
  int32_t variable_type(int index) const { return names.variable(index).type; }
};

}  // namespace kvtf::engine
