// Formulas compiled by the engine over cells of these tests' own names, and a fixture that
// resets the parameter store and the cells around every test.
// Names: reals qx qy qz qc qd, integers qn qk qm, packed reals qv1..qv9, integers qj1..qj9;
// tally(v) returns v and counts its calls, probe(v) also records v and the progress value.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "numeric/math_lib.h"
#include "platform/extended10.h"
#include "platform/guarded_call.h"

namespace kvtf::numeric_testing {

struct Cells {
  long double qx, qy, qz, qc, qd;
  int32_t qn, qk, qm;
  Extended10 qv[9];
  int32_t qj[9];
};
Cells& cells();

// Calls of tally() and probe() since the last reset (atomic: the stop test reads it from
// another thread).
extern std::atomic<int64_t> evaluations;
// What probe(v) saw, in call order (the first 4096 calls).
struct ProbeRecord {
  long double value;
  double progress;
};
std::vector<ProbeRecord> probe_records();

// A compiled formula, freed when it goes.
class Compiled {
 public:
  explicit Compiled(const std::string& text);
  ~Compiled();
  Compiled(const Compiled&) = delete;
  Compiled& operator=(const Compiled&) = delete;
  Formula get() const { return formula_; }
  operator Formula() const { return formula_; }

 private:
  uint32_t handle_ = 0;
  Formula formula_ = nullptr;
};

// The bits of every cell, to compare before and after a method.
std::string cell_bits();

class NumericTest : public ::testing::Test {
 protected:
  NumericTest();
  ~NumericTest() override;

  TMathLib lib_;  // constructing it resets the parameter store
};

}  // namespace kvtf::numeric_testing
