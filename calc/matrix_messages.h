// The texts the matrix windows show in their message boxes, each spelled once.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "matrix/matrix_lib.h"

namespace kvtf::matrix_message {

inline constexpr std::string_view kInput = "Error at input of matrix";
inline constexpr std::string_view kDimensions = "Discrepancy of dimensions of matrixes";
inline constexpr std::string_view kIntegerDegree = "Only integer degree";
inline constexpr std::string_view kSingular = "Singular matrix";
inline constexpr std::string_view kConstant = "Error at input of constant";
inline constexpr std::string_view kOverflow = "Floating point overflow";
inline constexpr std::string_view kMemory = "Not enough memory for the matrix";
inline constexpr std::string_view kRootsCut = "Only the first 1000 roots are copied";

// After an LU that exchanged rows: "L*U is A with rows exchanged: 1<->2, 2<->3" (1-based,
// in the order made).
inline std::string lu_exchanges(const std::vector<Exchange>& rows) {
  std::string text = "L*U is A with rows exchanged: ";
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i) text += ", ";
    text += std::to_string(rows[i].first + 1) + "<->" + std::to_string(rows[i].second + 1);
  }
  return text;
}

}  // namespace kvtf::matrix_message
