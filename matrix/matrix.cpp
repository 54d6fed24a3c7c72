// Shapes, construction from rows, and exchanges of the dense matrix.
#include "matrix/matrix.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace kvtf {

Matrix::Matrix(int rows, int cols, long double fill) {
  if (rows < 0 || cols < 0) throw std::length_error("matrix shape");
  // The product is formed in size_t; dividing it back by cols shows any wraparound, and cols = 0
  // is skipped because the count is then 0.
  const size_t count = static_cast<size_t>(rows) * static_cast<size_t>(cols);
  if (cols != 0 && count / static_cast<size_t>(cols) != static_cast<size_t>(rows))
    throw std::length_error("matrix shape");
  // The shape fields are set only after the storage succeeds, so a failed allocation leaves them
  // unchanged.
  a_.assign(count, fill);
  rows_ = rows;
  cols_ = cols;
}

Matrix::Matrix(std::initializer_list<std::initializer_list<long double>> rows) {
  std::vector<Vector> r;
  for (const auto& row : rows) r.emplace_back(row);
  *this = from_rows(r);
}

Matrix Matrix::from_rows(const std::vector<Vector>& rows) {
  // Sizes are checked before the casts to int; only the first row's width is checked here, and
  // each row is compared with it below.
  if (rows.size() > static_cast<size_t>(std::numeric_limits<int>::max()) ||
      (!rows.empty() && rows[0].size() > static_cast<size_t>(std::numeric_limits<int>::max())))
    throw std::length_error("matrix shape");
  const int r = static_cast<int>(rows.size());
  // No rows gives a 0×0 matrix.
  const int c = rows.empty() ? 0 : static_cast<int>(rows[0].size());
  Matrix m(r, c);
  for (int i = 0; i < r; ++i) {
    if (rows[static_cast<size_t>(i)].size() != static_cast<size_t>(c))
      throw std::invalid_argument("matrix rows differ in length");
    std::copy(rows[static_cast<size_t>(i)].begin(), rows[static_cast<size_t>(i)].end(), m[i]);
  }
  return m;
}

void Matrix::swap_rows(int i, int j) {
  // Rows lie contiguously, so one range exchange of cols_ elements swaps them.
  if (i != j) std::swap_ranges((*this)[i], (*this)[i] + cols_, (*this)[j]);
}

void Matrix::swap_columns(int i, int j) {
  if (i == j) return;
  // Columns are strided, so they are exchanged one element per row.
  for (int r = 0; r < rows_; ++r) std::swap((*this)[r][i], (*this)[r][j]);
}

}  // namespace kvtf
