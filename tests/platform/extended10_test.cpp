// Extended10 against the compiler's own long double: values in, the same 80 bits out,
// including denormals, infinities and NaN payloads.
#include "platform/extended10.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/guarded_call.h"

namespace kvtf {
namespace {

using Limits = std::numeric_limits<long double>;

TEST(Extended10, HoldsTheTenBytesTheCompilerGivesALongDouble) {
  struct Row {
    long double value;
    std::uint16_t sign_exponent;
    std::uint64_t mantissa;
  };
  const Row rows[] = {
      {1.0L, 0x3FFF, 0x8000000000000000ull},
      {-2.0L, 0xC000, 0x8000000000000000ull},
      {0.0L, 0x0000, 0},
      {-0.0L, 0x8000, 0},
      {0.1L, 0x3FFB, 0xCCCCCCCCCCCCCCCDull},
      {LDBL_MAX, 0x7FFE, 0xFFFFFFFFFFFFFFFFull},
      {LDBL_MIN, 0x0001, 0x8000000000000000ull},
      {Limits::denorm_min(), 0x0000, 1},
      {Limits::infinity(), 0x7FFF, 0x8000000000000000ull},
      {-Limits::infinity(), 0xFFFF, 0x8000000000000000ull},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<double>(row.value));
    const Extended10 x = row.value;
    EXPECT_EQ(x.sign_exponent(), row.sign_exponent);
    EXPECT_EQ(x.mantissa(), row.mantissa);
    EXPECT_EQ(std::memcmp(x.bytes(), &row.value, 10), 0);
    const long double back = x;
    EXPECT_EQ(std::memcmp(&back, &row.value, 10), 0);
  }
}

TEST(Extended10, SpecialEncodingsSurviveATripThroughAnX87Register) {
  struct Row {
    const char* name;
    std::uint16_t sign_exponent;
    std::uint64_t mantissa;
  };
  const Row rows[] = {
      {"quiet NaN with payload", 0x7FFF, 0xC000000000001234ull},
      {"negative quiet NaN", 0xFFFF, 0xC00000000000ABCDull},
      {"signalling NaN with payload", 0x7FFF, 0x8000000000005678ull},
      {"largest denormal", 0x0000, 0x7FFFFFFFFFFFFFFFull},
      {"negative denormal", 0x8000, 0x0000000000000042ull},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Extended10 x = Extended10::from_bits(row.sign_exponent, row.mantissa);
    // Under the normal word (invalid unmasked): an 80-bit load never traps, not even
    // on a signalling NaN, so arrays may hold any encoding.
    const Extended10 back = guarded([&] {
      long double v = x;
      asm volatile("" : "+t"(v));  // forces fldt/fstpt
      return Extended10(v);
    });
    EXPECT_TRUE(back.same_bits(x)) << std::hex << back.sign_exponent() << " "
                                   << back.mantissa();
  }
}

}  // namespace
}  // namespace kvtf
