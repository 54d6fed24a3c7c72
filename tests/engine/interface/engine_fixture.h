// An engine with a few variables of every type, for tests that compile and run formulas.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/codegen/compiled_function.h"
#include "engine/frontend/engine_errors.h"
#include "engine/interface/engine.h"
#include "platform/extended10.h"
#include "platform/guarded_call.h"
#include "platform/length_prefixed_array.h"

namespace kvtf::engine::testing {

// Each test gets a fresh engine whose names point at the fixture's own members, so a test sets a
// value by assigning the member before `eval`.
class EngineTest : public ::testing::Test {
 protected:
  EngineTest() {
    auto& n = e.names;
    // Registered by address, each with the type its member has.
    n.register_variable("x", &x, kVarExtended);
    n.register_variable("y", &y, kVarExtended);
    n.register_variable("z", &z, kVarExtended);
    n.register_variable("d", &d, kVarDouble);
    n.register_variable("f", &f, kVarFloat);
    n.register_variable("n", &n_, kVarInt);
    n.register_variable("m", &m, kVarInt);
    // The arrays are registered by the address of their data pointers, so assigning `xs_data`
    // later retargets Xs without registering it again.
    n.register_variable("Xs", &xs_data, kVarArrayExtended);
    n.register_variable("Ds", &ds_data, kVarArrayDouble);
    n.register_variable("Is", &is_data, kVarArrayInt);
    n.register_constant("pi", 3.14159265358979323846264338327950288L);
    e.options.level_format = kFormatExtended;
  }

  // Compiles and calls a formula; faults and syntax errors propagate.
  long double eval(const std::string& formula) {
    const uint32_t handle = e.compile(formula);
    const auto fn = reinterpret_cast<CompiledFormula>(handle);
    const long double v = guarded([fn] { return fn(); });
    // Frees the handle once the result is copied out.
    e.free(handle);
    return v;
  }

  TQuorvexH e;
  long double x = 0, y = 0, z = 0;
  double d = 0;
  float f = 0;
  int32_t n_ = 0, m = 0;
  // `xs_data` and the other data pointers are declared after their arrays, so each array already
  // exists when its pointer is set.
  LengthPrefixedArray<Extended10> xs{Extended10(1.0L), Extended10(2.0L), Extended10(3.0L)};
  LengthPrefixedArray<double> ds{0.5, 1.5};
  LengthPrefixedArray<int32_t> is{4, 5, 6, 7};
  Extended10* xs_data = xs.data();
  double* ds_data = ds.data();
  int32_t* is_data = is.data();
};

}  // namespace kvtf::engine::testing
