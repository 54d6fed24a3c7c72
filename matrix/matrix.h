// A dense matrix of extended reals and the vector of the linear solver. In: a shape or rows
// of values; out: elements by [row][column], whole rows, row and column exchanges. The
// elements lie row after row in one block, so every row of a matrix has the same length.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <span>
#include <vector>

namespace kvtf {

using Vector = std::vector<long double>;

class Matrix {
 public:
  Matrix() = default;
  // rows x cols elements, all `fill`; throws std::length_error for a negative shape or one
  // beyond the address space.
  Matrix(int rows, int cols, long double fill = 0);
  // Throws std::invalid_argument when the rows differ in length.
  Matrix(std::initializer_list<std::initializer_list<long double>> rows);
  static Matrix from_rows(const std::vector<Vector>& rows);

  int rows() const { return rows_; }
  int cols() const { return cols_; }
  bool empty() const { return rows_ == 0 || cols_ == 0; }
  bool square() const { return rows_ == cols_; }
  bool same_shape(const Matrix& other) const { return rows_ == other.rows_ && cols_ == other.cols_; }

  long double* operator[](int i) { return a_.data() + static_cast<size_t>(i) * static_cast<size_t>(cols_); }
  const long double* operator[](int i) const {
    return a_.data() + static_cast<size_t>(i) * static_cast<size_t>(cols_);
  }
  std::span<long double> row(int i) { return {(*this)[i], static_cast<size_t>(cols_)}; }
  std::span<const long double> row(int i) const { return {(*this)[i], static_cast<size_t>(cols_)}; }
  std::span<const long double> elements() const { return a_; }

  void swap_rows(int i, int j);
  void swap_columns(int i, int j);

  bool operator==(const Matrix&) const = default;

 private:
  int rows_ = 0, cols_ = 0;
  std::vector<long double> a_;
};

}  // namespace kvtf
