// One formula engine: its options, name tables, function table and compiled functions,
// and the compile pipeline from formula text to levels and on to callable code.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/codegen/compiled_function.h"
#include "engine/codegen/compiler.h"
#include "engine/frontend/build_levels.h"
#include "engine/frontend/front_end.h"
#include "engine/frontend/name_tables.h"
#include "engine/frontend/options.h"
#include "engine/frontend/shared_values.h"
#include "engine/language/function_table.h"

namespace kvtf::engine {

// Statistics of one compilation, in the order of their query codes 316..324, 333.
struct CompileStatistics {
  int32_t reorder_depth = 0;    // 316
  int32_t reorderings = 0;      // 317
  int32_t spill_depth = 0;      // 318
  int32_t spills = 0;           // 319
  int32_t limit_missed = 4;     // 320: 3 when the spill planning could not meet the limit
  int32_t depth_reached = 0;    // 321
  int32_t overflow = 4;         // 322: 3 when the code generator overflowed
  int32_t shared_reuses = 0;    // 323
  int32_t folded_calls = 0;     // 324
  int32_t longest_chain = 0;    // 333
};

struct TCompFunc {
  TFunction function;
  uint32_t entry_offset = 0;
  uint32_t code_length = 0;
  CompileStatistics stats;
  uint32_t handle() const {
    return function.code_address() ? addr32(function.entry(entry_offset)) : 0;
  }
};

class TQuorvexH {
 public:
  TQuorvexH();
  virtual ~TQuorvexH() = default;

  FrontEnd front_end() { return FrontEnd{options, names, table, functions}; }

  // Spaces removed, normalised and parsed into levels; raises ESyntaxError, or a Fault
  // when folding a constant faults.
  Levels levels(std::string_view text, const PackageDescriptors* package = nullptr);

  // Compiles a formula and returns its handle, the entry address of its code. Raises as
  // levels() does; the compiled function stays in the list until it is freed.
  uint32_t compile(std::string_view text, const ResultDescriptor& result = {},
                   const PackageDescriptors* package = nullptr);
  // The bytes of a compiled function from its entry to its final C3.
  std::vector<uint8_t> code_of(uint32_t handle) const;
  const TCompFunc* find(uint32_t handle) const;
  // Frees one compiled function; false when the handle is not in the list.
  bool free(uint32_t handle);
  void free_all();

  CompileSettings compile_settings(const ResultDescriptor& result) const;
  // The engine's code generator, which also measures for the planning passes: one
  // generator keeps its buffers from compile to compile.
  TCompiler& compiler() { return compiler_; }
  // The value of one level run on its own, for calls of constants folded while compiling.
  long double evaluate_level(const TFunc& level);

  EngineOptions options;
  NameTables names;
  TArrayFuncList table;
  FunctionIndex functions;
  SharedPairTable shared_pairs;  // fitted to the table again by every compile
  std::vector<std::unique_ptr<TCompFunc>> compiled;  // entry 0 is a placeholder
  CompileStatistics last_stats;
  uint32_t last_saved_registers = 0;  // bit k: register k+1 saved by the last compilation

 private:
  TCompiler compiler_{table, names};
  // Live handles to their entries in `compiled`: freed entries stay in the list, so a
  // search from entry 0 would grow with every compile ever made.
  std::unordered_map<uint32_t, size_t> live_;
};

// The internal error code of a fault raised while compiling (20 DIVIDE ON ZERO ...).
int internal_error_code(const std::exception& e);

}  // namespace kvtf::engine
