// TCompiler: a levels array in, one x87 function out. Walks the levels in order, emits the
// code of each level and combines its value with the values before it, first keeping
// values on the x87 stack (fast) and, when that needs more registers than the limit,
// again with every value stored in its slot (safe).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/codegen/code_buffer.h"
#include "engine/codegen/compiled_function.h"
#include "engine/frontend/levels.h"
#include "engine/frontend/name_tables.h"
#include "engine/frontend/planning.h"
#include "engine/language/function_table.h"

namespace kvtf::engine {

struct CompileSettings {
  int32_t level_format = kFormatDouble;        // format of the value slots
  int32_t constant_precision = kFormatDouble;  // format of constant cells
  int32_t depth_limit = kDefaultDepthLimit;
  bool limit_in_force = true;
  bool alternative_powers = false;
  std::array<bool, 8> save_register{};  // EAX..EDI saved in every case
  ResultDescriptor result;
  bool package = false;  // the levels are a package: members store their own results
};

struct CompileStats {
  int32_t depth_reached = 0;  // the x87 depth the generated code reaches
  bool overflow = false;      // the fast strategy exceeded the limit
  bool safe = false;          // the code was generated in the safe strategy
  uint32_t saved_registers = 0;
  uint32_t code_length = 0;   // bytes from the entry to the final C3
};

class TCompiler {
 public:
  TCompiler(const TArrayFuncList& table, const NameTables& names) : table_(table), names_(names) {}

  // Generates the function into `out` and returns its entry offset. `max_depth` is the
  // highest stack position of the levels (the slot area has one slot more).
  uint32_t compile(TArrayOfTFunc& levels, int32_t max_depth, const CompileSettings& settings,
                   TFunction& out, CompileStats* stats = nullptr);

  // The highest x87 depth the levels reach in the fast strategy; nothing is emitted.
  int32_t measure(TArrayOfTFunc& levels, int32_t max_depth, const CompileSettings& settings);
  // The same run, per level: the depth when its own code starts and the highest it reaches.
  std::vector<LevelDepth> measure_levels(TArrayOfTFunc& levels, const CompileSettings& settings);

 private:
  enum class Strategy { Fast, Safe };

  void generate(TArrayOfTFunc& levels, Strategy strategy, uint32_t slots_address);
  void generate_level(int i);
  void combine(int i);
  void patch_jumps();

  // Loads and short forms.
  void load_variable(int var);
  void arith_variable(ArithOp op, int var);
  void load_constant(long double value);
  void scale_offset(long double a, long double b);
  void linear(const ShortForm& f);        // a*x + c, sums over real variables
  void add_term(const Term& t);
  void product(const ShortForm& f);       // a*x1*...*xk + c
  void mixed(const ShortForm& f);         // a*x*n + c
  void int_float_sum(const ShortForm& f); // integer variables summed in floating point
  void int_to_eax(const ShortForm& f);    // integer short form or constant into EAX
  void int_short_level(const ShortForm& f);
  void short_form_value(const ShortForm& f);  // any short form of a real argument
  void value_to_eax();                    // the value on top, truncated, into EAX

  // Levels.
  void mul_level(int i);
  void add_level(int i);
  void function_level(int i);
  void two_argument_values(int i);
  void aggregate_over_array(int i);
  void aggregate_over_list(int i);
  void formula_defined_call(int i);
  void added_function_call(int i);
  void element_level(int i);
  void jump_level(int i);
  void package_level(int i);
  void compile_level(int i);
  void emit_row(int32_t row_index, int arguments);

  // Children of level i in order; their values, stored ones loaded from their slots.
  std::vector<int> children(int i) const;
  bool stored(int child) const;
  uint32_t slot(int32_t depth) const { return slots_ + 10u * static_cast<uint32_t>(depth); }
  void load_slot(int32_t depth) { buffer_.fld_mem(settings_.level_format, slot(depth)); }
  void load_child(int child) { load_slot((*levels_)[child].depth); }
  void settle_sign(const TFunc& f, bool in_product);
  // Chain operands join the accumulated value in their order, stored ones included.
  void combine_operand(const TFunc& f, bool in_product, bool reversed);
  void combine_with_stored(const TFunc& f, int first, bool in_product);
  void load_first_operand(int child, bool in_product);
  void fold_operand(int child, bool in_product);
  std::vector<int> stored_before(int parent, int32_t position);

  // Shared values (generate_shared.cpp).
  void function_row(int i, int arguments);
  void shared_value(int i);
  void store_shared(int i, int32_t key, bool pop);
  void derive_from_half_expm1(int32_t row, uint32_t slot_address);
  int32_t requested_slot(const TFunc& f, int32_t key) const;
  uint32_t shared_slot(int32_t n) const { return shared_ + 10u * static_cast<uint32_t>(n); }

  const TArrayFuncList& table_;
  const NameTables& names_;
  CodeBuffer buffer_;
  CompileSettings settings_;
  TArrayOfTFunc* levels_ = nullptr;
  Strategy strategy_ = Strategy::Fast;
  uint32_t slots_ = 0;
  uint32_t shared_ = 0;                     // the shared-value slots
  std::vector<int32_t> on_stack_;           // per level: values of its children on the stack
  std::vector<std::vector<int>> children_;  // per level: its children in order
  std::vector<std::size_t> jump_at_;        // per level: displacement offset of its jump
  std::vector<int32_t> folded_;             // per chain: operands in its accumulated value
  std::vector<LevelDepth> depths_;          // per level, as measure_levels reports
};

}  // namespace kvtf::engine
