// Shared values: the pair table of related functions and the pass that finds calls of one
// argument computed more than once. In: the levels; out: requests on the first call, cache
// states on the later ones and their chains below replaced by "@@NOP" levels.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/frontend/levels.h"
#include "engine/frontend/planning.h"
#include "engine/language/function_table.h"

namespace kvtf::engine {

// Entry [earlier][later]: what the earlier call stores (key), how the later one gets its
// value (state, 0 unrelated) and how many slots the stored value takes.
struct SharedPair {
  int32_t key = 0;
  int32_t state = kCacheNone;
  int32_t slots = 0;
};

class SharedPairTable {
 public:
  // Grows or shrinks the table to the rows of `table`; a row of positive kind loads an
  // earlier call of itself. Call it whenever rows are added or changed.
  void fit(const TArrayFuncList& table);
  // Sine and cosine, tangent and cotangent, arcsine and arccosine, arctangent and
  // arccotangent (option 68).
  void set_circular(bool on);
  // The hyperbolic sine, cosine, tangent and cotangent (option 69).
  void set_hyperbolic(bool on);
  // fit, set_circular and set_hyperbolic, skipped when neither the rows' kinds nor the
  // two options changed since the last call: every compile asks for the table.
  void prepare(const TArrayFuncList& table, bool circular, bool hyperbolic);

  SharedPair at(int32_t earlier, int32_t later) const;
  std::size_t rows() const { return rows_; }

 private:
  SharedPair& entry(int32_t earlier, int32_t later) { return entries_[earlier * rows_ + later]; }

  std::size_t rows_ = 0;
  std::vector<SharedPair> entries_;
  std::vector<int32_t> prepared_kinds_;  // the kinds of the rows at the last prepare
  int prepared_options_ = -1;            // circular + 2 * hyperbolic then; -1: never
};

struct SharedValueStats {
  int32_t reuses = 0;
  int32_t longest_chain = 0;
  int32_t slots = 0;  // allocated; slot numbers run from 1
};

// Chains of up to `chain_length` one-operand calls, the longest first.
SharedValueStats plan_shared_values(TArrayOfTFunc& levels, const TArrayFuncList& table,
                                    const SharedPairTable& pairs, int32_t chain_length);

}  // namespace kvtf::engine
