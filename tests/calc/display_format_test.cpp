// Display texts of computed values and reading them back.
#include <gtest/gtest.h>

#include "calc/display_format.h"

namespace kvtf {
namespace {

// A value paired with its display text; the same table type serves formatting and reading.
struct FormatCase {
  long double value;
  const char* text;
};

TEST(DisplayFormat, RendersValues) {
  // Minus is U+2013, both before the mantissa and in the exponent, and the exponent always has two
  // digits. Whole numbers end in a point. Values as small as 5e-101 or 1e-100, and -0, show as a
  // plain "0." with no sign.
  const FormatCase cases[] = {
      {12, "12."},
      {-0.5L, "\u20130.5"},
      {-3, "\u20133."},
      {1.0L / 3, "0.33333333333333"},   // point and leading zero count among 16 characters
      {2.0L / 3, "0.66666666666666"},   // cut after rounding to 15 digits, not rounded again
      {1e20L, "1.E+20"},
      {1.5e-7L, "1.5E\u201307"},
      {-1e-7L, "\u20131.E\u201307"},
      {5e-101L, "0."},
      {1e-100L, "0."},
      {0, "0."},
      {-0.0L, "0."},
      {1e-5L, "0.00001"},
      {1.23456789012e-5L, "0.00001234567890"},
      {9.99e-6L, "9.99E\u201306"},
      {123456789012345.0L, "123456789012345."},
      {1e15L, "1.E+15"},
      {999999999999999.6L, "1.E+15"},  // rounds up into 16 integer digits
      {0.1L + 0.2L, "0.3"},
      {1234.5678L, "1234.5678"},
      {1.23456789012345678e-20L, "1.23456789012346E\u201320"},
      {9.999999999999e99L, "9.999999999999E+99"},
      {-2.5e50L, "\u20132.5E+50"},
  };
  // The value is cast to double only so that the failure message can print it.
  for (const FormatCase& c : cases)
    EXPECT_EQ(format_display(c.value), c.text) << static_cast<double>(c.value);
}

TEST(DisplayFormat, ReadsDisplayTexts) {
  const FormatCase cases[] = {
      {12, "12."},
      {12, " 12."},
      {-0.5L, "\u20130.5"},
      {1e20L, "1.E+20"},
      {1.5e-7L, "1.5E\u201307"},
      {-3, "\u20133."},
      {0, "ERROR"},
      {0, ""},
  };
  // Reading ignores a leading blank, and "ERROR" or an empty text reads as 0.
  for (const FormatCase& c : cases) EXPECT_EQ(ToFloat(c.text), c.value) << c.text;
}

TEST(DisplayFormat, ReadsBackWhatItShowsToFifteenDigits) {
  for (long double v : {1.0L / 7, -2.0L / 3, 6.02214076e23L, 1.602e-19L, 299792458.0L}) {
    const long double back = ToFloat(format_display(v));
    // The display keeps about 15 digits, so the value read back has to match the original only to
    // a ratio within 1e-13.
    EXPECT_NEAR(static_cast<double>(back / v), 1.0, 1e-13) << static_cast<double>(v);
  }
}

}  // namespace
}  // namespace kvtf
