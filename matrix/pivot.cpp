// The pivot search shared by the eliminations: a row exchange by the rule, else a column
// exchange when a record is kept, else failure. See pivot.h for the contract.
#include "matrix/pivot.h"

#include <cmath>

namespace kvtf::matrix_detail {

Pivot find_pivot(Matrix& a, int k, PivotRule rule, RowCompanions with,
                 std::vector<Exchange>* column_record, std::vector<Exchange>* row_record) {
  const int n = a.rows();
  int best = -1;
  if (rule == PivotRule::FirstNonzero) {
    for (int j = k; j < n && best < 0; ++j)
      if (a[j][k] != 0) best = j;
  } else {
    long double largest = 0;
    for (int j = k; j < n; ++j) {
      const long double m = std::fabs(a[j][k]);
      if (m > largest) {
        largest = m;
        best = j;
      }
    }
  }
  if (best >= 0) {
    if (best == k) return {true, 0};
    a.swap_rows(k, best);
    if (with.rhs) std::swap((*with.rhs)[static_cast<size_t>(k)], (*with.rhs)[static_cast<size_t>(best)]);
    if (with.rows) with.rows->swap_rows(k, best);
    if (row_record) row_record->push_back({k, best});
    return {true, 1};
  }
  if (!column_record) return {};
  for (int i = k + 1; i < a.cols(); ++i) {
    if (a[k][i] != 0) {
      a.swap_columns(k, i);
      column_record->push_back({k, i});
      return {true, 1};
    }
  }
  return {};
}

}  // namespace kvtf::matrix_detail
