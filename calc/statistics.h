// Statistics of the sigma mode over the data lists: values in, one extended result out
// (or the list reordered). Each throws a Fault where the statistic is undefined: a count
// of zero to divide by, too few values for a deviation, constant data for a correlation.
#pragma once

#include <span>

namespace kvtf {

long double Aver(std::span<const long double> xs);   // mean; faults on an empty list
long double SumS(std::span<const long double> xs);   // 0 for an empty list
long double Qsum(std::span<const long double> xs);   // sum of squares
long double MulXs(std::span<const long double> xs);  // product; 1 for an empty list
long double MaxXs(std::span<const long double> xs);  // 0 for an empty list
long double MinXs(std::span<const long double> xs);  // 0 for an empty list
long double SigN(std::span<const long double> xs);   // deviation about the mean, divided by n
long double SigN1(std::span<const long double> xs);  // divided by n - 1; faults below two values
// Values between the two bounds, both included, in either order.
long double NumXs(std::span<const long double> xs, long double pa, long double pb);
// Correlation coefficient over the first min(nx, ny) pairs.
long double CorXY(std::span<const long double> xs, std::span<const long double> ys);

// Selection sorts in place: each position in turn takes the largest (smallest) of the
// values not yet placed.
void SortMaxXs(std::span<long double> xs);
void SortMinXs(std::span<long double> xs);

}  // namespace kvtf
