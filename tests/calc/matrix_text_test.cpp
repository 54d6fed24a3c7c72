// The number texts of the matrix windows: the general format, the numbers a line yields
// (separators, commas, tokens that join, the first piece that is no number), the matrix and
// the extended matrix a text holds, and the lines written back.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "calc/general_format.h"
#include "calc/matrix_text.h"

namespace kvtf {
namespace {

TEST(GeneralFormat, FifteenDigitsFixedOrScientific) {
  struct Row {
    long double v;
    const char* text;
  };
  const Row rows[] = {
      {19, "19"},
      {-0.25L, "-0.25"},
      {0, "0"},
      {-0.0L, "0"},
      {1.0L / 3, "0.333333333333333"},
      {2.0L / 3, "0.666666666666667"},
      {0.1L + 0.2L, "0.3"},
      {1e-5L, "0.00001"},
      {1.5e-7L, "1.5E-7"},
      {-1e-6L, "-1E-6"},
      {123456789012345.0L, "123456789012345"},
      {1234567890123456.0L, "1.23456789012346E15"},
      {999999999999999.5L, "1E15"},  // rounds up into scientific notation
      {1e20L, "1E20"},
      {1e9L, "1000000000"},
      {-1.5e-300L, "-1.5E-300"},
      {1.18e4932L, "1.18E4932"},
      {std::numeric_limits<long double>::infinity(), "INF"},
      {-std::numeric_limits<long double>::infinity(), "-INF"},
      {std::numeric_limits<long double>::quiet_NaN(), "NAN"},
  };
  for (const Row& r : rows) EXPECT_EQ(format_general(r.v), r.text) << static_cast<double>(r.v);
}

TEST(MatrixText, NumbersOfALine) {
  struct Row {
    const char* line;
    std::vector<long double> numbers;
  };
  const Row rows[] = {
      {"1 2 3", {1, 2, 3}},
      {"1;2;3", {1, 2, 3}},
      {"1 = 2 ; 3", {1, 2, 3}},
      {"  1\t2  ", {1, 2}},
      {";;1;;2;;", {1, 2}},
      {"1,5 2", {1.5L, 2}},
      {"1, 2", {1, 2}},          // "1," is "1."
      {"+3 .5 5. -0", {3, 0.5L, 5, 0}},
      {"1e3 2E-2", {1000, 0.02L}},
      {"1 2 x 3", {1, 2}},       // the first piece that is no number ends the line
      {"- 5", {-5}},             // a sign alone joins the next token
      {"1e 5", {1e5L}},
      {"1e -5", {1e-5L}},
      {"1 - 2", {1, -2}},
      {"nan 1", {}},
      {"inf", {}},
      {"0x10 1", {}},
      {"12abc 3", {}},
      {"1..2 3", {}},
      {"1,5,5 2", {}},
      {"1e99999 2", {}},         // out of range: more digits cannot help
      {"2 1e-99999", {2, 0}},    // below the range: zero
      {"", {}},
      {"x", {}},
  };
  for (const Row& r : rows) {
    const auto got = line_numbers(r.line);
    ASSERT_EQ(got.size(), r.numbers.size()) << r.line;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], r.numbers[i]) << r.line;
  }
}

// Every token that joins the held text is tried at most a bounded number of times, so a
// long line of junk does not take quadratic time.
TEST(MatrixText, LongLineOfJunkStopsAtOnce) {
  std::string line = "x";
  for (int i = 0; i < 300000; ++i) line += " 1";
  EXPECT_TRUE(line_numbers(line).empty());
  std::string separators = "1e";
  for (int i = 0; i < 300000; ++i) separators += " ;";
  EXPECT_TRUE(line_numbers(separators + " 5").size() == 1);
}

TEST(MatrixText, LinesOfATextBox) {
  EXPECT_EQ(text_lines(""), std::vector<std::string_view>{});
  EXPECT_EQ(text_lines("a"), std::vector<std::string_view>{"a"});
  EXPECT_EQ(text_lines("a\n"), std::vector<std::string_view>{"a"});
  EXPECT_EQ(text_lines("a\r\n\nb"), (std::vector<std::string_view>{"a", "", "b"}));
}

std::string shown(const std::optional<Matrix>& m) { return m ? matrix_text(*m) : "none"; }

TEST(MatrixText, MatrixOfTheMatrixCalculator) {
  struct Row {
    const char* text;
    const char* matrix;  // as written back, or "none"
  };
  const Row rows[] = {
      {"1 2\n3 4", "1 ; 2 ; \n3 ; 4 ; "},
      {"5;6\n7;8", "5 ; 6 ; \n7 ; 8 ; "},
      {"\n  \n1 2\n\n3 4\n\n", "1 ; 2 ; \n3 ; 4 ; "},  // blank lines are skipped
      {"1 2\r\n3 4\r\n", "1 ; 2 ; \n3 ; 4 ; "},
      {"1 2 x 3\n4 5", "1 ; 2 ; \n4 ; 5 ; "},
      {"1 2\n3 4 5", "none"},                           // rows of 2 and 3 numbers
      {"1 2 3\n4 5", "none"},
      {"1 2\nx\n3 4", "none"},   // a row must match the non-blank line before it
      {"1 2\n3 4\nend", "1 ; 2 ; \n3 ; 4 ; "},
      {"", "none"},
      {"x y", "none"},
      {"7", "7 ; "},
  };
  for (const Row& r : rows) EXPECT_EQ(shown(read_matrix(r.text)), r.matrix) << r.text;
}

TEST(MatrixText, ExtendedMatrixOfTheLinearSystemWindow) {
  struct Row {
    const char* text;
    const char* a;  // A as written back, or "none"
    std::vector<long double> b;
  };
  const Row rows[] = {
      {"2 3 = 5\n1 -1 = 0", "2 ; 3 ; \n1 ; -1 ; ", {5, 0}},
      {"2;3;5\n1;-1;0", "2 ; 3 ; \n1 ; -1 ; ", {5, 0}},
      {"2 3 = 5\n1 -1 = 0\n\n  \n", "2 ; 3 ; \n1 ; -1 ; ", {5, 0}},  // trailing blank lines
      {"2 4", "2 ; ", {4}},
      {"2 3 = 5\n\n1 -1 = 0", "none", {}},   // a blank line between rows
      {"\n2 3 = 5\n1 -1 = 0", "none", {}},   // a blank first line
      {"1 2 3\n4 5", "none", {}},
      {"1 2\n3 4", "none", {}},              // two rows of one coefficient: not square
      {"1 2 3 4\n5 6 7 8", "none", {}},
      {"5", "none", {}},
      {"", "none", {}},
      {"2 3 = 5\n1 -1 = 0\nend", "none", {}},
  };
  for (const Row& r : rows) {
    const auto s = read_linear_system(r.text);
    EXPECT_EQ(s ? matrix_text(s->a) : "none", r.a) << r.text;
    if (s) {
      EXPECT_EQ(s->b, r.b) << r.text;
    }
  }
}

TEST(MatrixText, VectorOneValuePerLine) {
  const std::vector<long double> v{1, -2.5L, 1e20L};
  EXPECT_EQ(column_text(v), "1\n-2.5\n1E20");
  EXPECT_EQ(column_text({}), "");
}

}  // namespace
}  // namespace kvtf
