// The pivot search of the eliminations (inside matrix/ only). In: the matrix at step k, the
// rule, what moves with its rows; out: a nonzero a[k][k] and the exchanges made, or failure.
#pragma once

#include <vector>

#include "matrix/matrix_lib.h"

namespace kvtf::matrix_detail {

enum class PivotRule {
  // The row at or below k whose element in column k has the largest magnitude (the
  // first of equals, row k itself when none is larger).
  LargestInColumn,
  // Row k unless a[k][k] is exactly 0, then the first row below with a nonzero element.
  FirstNonzero,
};

// What exchanges rows with the matrix: the right-hand side, or the inverse being built.
struct RowCompanions {
  Vector* rhs = nullptr;
  Matrix* rows = nullptr;
};

struct Pivot {
  bool found = false;
  int exchanges = 0;  // 0 or 1: each flips the determinant's sign
};

// Makes a[k][k] usable on the square matrix `a`. When column k holds no nonzero element
// from row k down, the first nonzero element of row k right of column k is brought into
// column k by exchanging whole columns, recorded in `column_record`; without a record (or
// without such an element) the search fails. Either way such a column means the matrix is
// singular: the first k+1 columns span at most k dimensions, so an elimination that goes on
// fails at a later step; only the solver goes on, to keep its record.
Pivot find_pivot(Matrix& a, int k, PivotRule rule, RowCompanions with,
                 std::vector<Exchange>* column_record, std::vector<Exchange>* row_record = nullptr);

}  // namespace kvtf::matrix_detail
