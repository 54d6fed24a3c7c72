// Control words in, x87 rounding of real conversions out: the truncating word must
// truncate, the normal word round to nearest even, and each scope give the old word back.
#include "platform/fpu_control.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace kvtf {
namespace {

// fistp rounds by the control word, as generated code's integer conversions do.
std::int32_t to_int32(long double x) {
  std::int32_t r;
  asm volatile("fistpl %0" : "=m"(r) : "t"(x) : "st");
  return r;
}

TEST(ControlWordScope, RoundingFollowsTheLoadedWordAndTheOldWordComesBack) {
  struct Row {
    long double x;
    std::int32_t nearest, truncated;
  };
  const Row rows[] = {
      {2.5L, 2, 2},   {3.5L, 4, 3},  {2.7L, 3, 2},
      {-2.7L, -3, -2}, {-0.5L, 0, 0}, {1e9L + 0.75L, 1000000001, 1000000000},
  };
  const std::uint16_t before = read_control_word();
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<double>(row.x));
    std::int32_t nearest, truncated;
    std::uint16_t inner_after_truncating;
    {
      ControlWordScope normal(kNormalControlWord);
      nearest = to_int32(row.x);
      {
        ControlWordScope truncating(kTruncatingControlWord);
        truncated = to_int32(row.x);
        EXPECT_EQ(control_word_bits(truncating.saved()), kNormalControlWord);
      }
      inner_after_truncating = control_word_bits(read_control_word());
    }
    EXPECT_EQ(nearest, row.nearest);
    EXPECT_EQ(truncated, row.truncated);
    EXPECT_EQ(inner_after_truncating, kNormalControlWord);
    EXPECT_EQ(read_control_word(), before);
  }
}

}  // namespace
}  // namespace kvtf
