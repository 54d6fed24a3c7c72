// The composite 15-point Gauss-Legendre rule along one dimension, shared by the integrals
// and the spline integral: the panels of [lo, hi] and the loop over their nodes. Private
// to numeric/.
#pragma once

#include <cstdint>

#include "numeric/math_lib.h"

namespace kvtf::numeric {

constexpr int kNodes = 15;

struct PanelRule {
  long double lo, width, half;
  long double offset[kNodes];
  int64_t panels;
};

inline PanelRule make_rule(long double lo, long double hi, int64_t panels) {
  PanelRule r;
  r.lo = lo;
  r.panels = panels;
  r.width = (hi - lo) / static_cast<long double>(panels);
  r.half = r.width / 2;
  for (int i = 0; i < kNodes; ++i) r.offset[i] = r.half * TMathLib::kGauss15[i].node;
  return r;
}

// write(point) at every node of every panel, value() there; after_panel(j) after panel j.
// A call of the formula empties the x87 stack, so nothing stays in a register across it:
// each point is the midpoint plus its offset, both in memory, and the values are kept until
// after the panel's calls, so no running sum is reloaded between calls.
template <class Write, class Value, class AfterPanel>
inline __attribute__((always_inline)) long double integrate_along(const PanelRule& r, Write write,
                                                                  Value value, AfterPanel after_panel) {
  long double total = 0;
  for (int64_t j = 0; j < r.panels; ++j) {
    const long double mid = r.lo + (static_cast<long double>(j) + 0.5L) * r.width;
    long double values[kNodes];
    for (int i = 0; i < kNodes; ++i) {
      write(mid + r.offset[i]);
      values[i] = value();
    }
    long double sum = 0;
    for (int i = 0; i < kNodes; ++i) sum += TMathLib::kGauss15[i].weight * values[i];
    total += sum;
    after_panel(j);
  }
  return r.half * total;
}

}  // namespace kvtf::numeric
