// Number texts of the dialogs: complete finite decimals in, and out the shortest text that
// reads back to the same 80-bit value.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

#include "calc/number_text.h"

namespace kvtf::testing {
namespace {

TEST(NumberText, ReadsCompleteFiniteDecimalsOnly) {
  const struct {
    const char* text;
    std::optional<long double> value;
  } cases[] = {
      {"1,5", 1.5L},       {"-0.25", -0.25L}, {".5", 0.5L},      {"1e3", 1000.0L},
      {"+7", 7.0L},        {"", std::nullopt}, {" 1", std::nullopt}, {"1 ", std::nullopt},
      {"nan", std::nullopt}, {"inf", std::nullopt}, {"0x10", std::nullopt}, {"12abc", std::nullopt},
      {"1e5000", std::nullopt},  // beyond the extended range
      {"1,5,5", std::nullopt},   {"1.5.5", std::nullopt}, {"-", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(read_decimal(c.text), c.value) << c.text;
}

TEST(NumberText, ShortestTextReadsBackExactly) {
  const long double values[] = {
      0, 1, -1, 0.1L, 1.0L / 3, 2.0L / 3 * 1e-300L, 123456789012345678.0L, 1e21L, -1e-5L,
      std::numbers::pi_v<long double>, LDBL_MAX, LDBL_MIN, LDBL_TRUE_MIN, 0.1L + 0.2L,
  };
  for (long double v : values) {
    const std::string text = shortest_text(v);
    EXPECT_LE(text.size(), 28u) << text;
    EXPECT_EQ(read_decimal(text), v) << text;
  }
  EXPECT_EQ(shortest_text(0.5L), "0.5");
  EXPECT_EQ(shortest_text(1500), "1500");
  EXPECT_EQ(shortest_text(0.1L), "0.1");
}

}  // namespace
}  // namespace kvtf::testing
