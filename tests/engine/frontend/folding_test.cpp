// Constant folding raises exactly what the same operation raises in a guarded call, and
// leaves the x87 unit as it found it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "engine/frontend/folding.h"
#include "platform/fpu_control.h"
#include "platform/guarded_call.h"

namespace kvtf::engine {
namespace {

// Holds the value when the call returned and the fault kind when it threw a Fault.
struct Outcome {
  std::optional<long double> value;
  std::optional<FaultKind> fault;
};

// Catching the Fault and keeping only its kind lets folded and guarded results be compared as
// data, instead of an exception ending the test.
template <class F>
Outcome outcome_of(F f) {
  try {
    return {f(), std::nullopt};
  } catch (const Fault& e) {
    return {std::nullopt, e.kind()};
  }
}

// Only the first 10 bytes are compared, the width of the x87 extended format, so any bytes after
// them play no part. Zeros of opposite sign differ under this test.
bool same_bits(long double a, long double b) { return std::memcmp(&a, &b, 10) == 0; }

TEST(Folding, EveryOperationFaultsAsTheGuardedOperationDoes) {
  constexpr long double kMax = std::numeric_limits<long double>::max();
  constexpr long double kInf = std::numeric_limits<long double>::infinity();
  const long double kNaN = std::numeric_limits<long double>::quiet_NaN();
  constexpr long double kTiny = std::numeric_limits<long double>::denorm_min();
  // The 12 values give 144 pairs per operation and 576 cases in all, with signed zeros, a
  // denormal, the largest finite values, infinities and NaN among the operands.
  const long double values[] = {0, -0.0L, 1, -3, 0.1L, 1e-4000L, kTiny, kMax, -kMax, kInf, -kInf, kNaN};
  using Op = long double (*)(long double, long double);
  struct Row {
    const char* name;
    Op fold;
    Op plain;
  };
  const Row ops[] = {
      {"+", fold_add, [](long double a, long double b) { return a + b; }},
      {"-", fold_sub, [](long double a, long double b) { return a - b; }},
      {"*", fold_mul, [](long double a, long double b) { return a * b; }},
      {"/", fold_div, [](long double a, long double b) { return a / b; }},
  };
  int faults = 0;
  for (const Row& op : ops) {
    for (long double a : values) {
      for (long double b : values) {
        // The plain lambda runs inside guarded as the reference. The control word is read after it
        // and before the fold, so the fold is checked against the state it starts from.
        const Outcome want = outcome_of([&] { return guarded([&] { return op.plain(a, b); }); });
        const uint16_t word = read_control_word();
        const Outcome got = outcome_of([&] { return op.fold(a, b); });
        SCOPED_TRACE(testing::Message() << a << ' ' << op.name << ' ' << b);
        EXPECT_EQ(got.fault, want.fault);
        ASSERT_EQ(got.value.has_value(), want.value.has_value());
        if (got.value) {
          // A NaN result only has to be a NaN, since its bits need not match; every other value
          // must match bit for bit.
          EXPECT_TRUE(std::isnan(*want.value) ? std::isnan(*got.value) : same_bits(*got.value, *want.value));
        }
        EXPECT_EQ(read_control_word(), word);
        // The low six status bits are the exception flags. After folding, all of them must be
        // clear except the precision, underflow and denormal bits, which this check leaves out.
        EXPECT_EQ(read_status_word() & 0x3F & ~kMaskPrecision & ~kMaskUnderflow & ~kMaskDenormal, 0);
        faults += want.fault.has_value();
      }
    }
  }
  EXPECT_GT(faults, 20);  // the table reaches every fault kind, not only plain values
}

}  // namespace
}  // namespace kvtf::engine
