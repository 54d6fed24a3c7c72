// What the integrals and sums share: saving and restoring the cells a method moves,
// exact 10-byte stores into packed cells, the panel count, and index bounds taken from
// formula values. Private to numeric/.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "numeric/math_lib.h"
#include "platform/extended10.h"
#include "platform/guarded_call.h"

namespace kvtf::numeric {

// The bits of a cell as they were on entry. Copied as bytes, not through the x87 unit: a
// cell may hold a signalling NaN or an unsupported encoding, whose load would fault.
// Trivially destructible, so it may live across an evaluation.
template <class Cell>
class SavedCell {
 public:
  explicit SavedCell(Cell* cell) : cell_(cell) { std::memcpy(bytes_, cell, kSize); }
  void restore() const { std::memcpy(cell_, bytes_, kSize); }

 private:
  // A long double cell holds 10 value bytes; the 2 bytes of padding are not ours to touch.
  static constexpr std::size_t kSize = sizeof(Cell) == sizeof(long double) ? 10 : sizeof(Cell);
  Cell* cell_;
  unsigned char bytes_[kSize];
};

// Runs body() and puts the saved cells back after it, also when it is stopped. A fault
// leaves by a jump past this frame; then the caller restores (see math_lib.h).
template <class Body, class... Saved>
long double restoring(Body body, const Saved&... saved) {
  long double result;
  try {
    result = body();
  } catch (const ETaskStopped&) {
    (saved.restore(), ...);
    throw;
  }
  (saved.restore(), ...);
  return result;
}

// fstp tbyte: exactly the 10 bytes of a packed cell, never the neighbour's.
inline void store_packed(Extended10* cell, long double value) {
  asm("fstpt %0" : "=m"(*cell) : "t"(value) : "st");
}

// N = |parameter 100| (1 when 0). The store keeps whole numbers >= 1 of any size; more
// than 2^31 - 1 panels per dimension would never finish and overflow the counters that
// report progress, so it faults like an invalid operation and the task shows ERROR.
inline int64_t panel_count() {
  long double panels = std::fabs(TMathLib::Parameter(MathParam::Panels));
  if (panels == 0) panels = 1;
  if (!(panels <= INT32_MAX)) throw_fault(FaultKind::InvalidOperation);
  return static_cast<int64_t>(panels);
}

// An index bound from a formula value, truncated toward zero. NaN, infinities and values
// whose truncation leaves the 32-bit range fault as invalid operation (as fistp would under
// the unmasked control word), so no loop runs from the integer indefinite 0x80000000.
inline int32_t index_bound(long double value) {
  if (!std::isfinite(value) || !(value > -2147483649.0L && value < 2147483648.0L)) {
    throw_fault(FaultKind::InvalidOperation);
  }
  return static_cast<int32_t>(value);
}

// 100 * steps / span with span 0 giving 0 (a single step reports no progress).
inline double progress_scale(int64_t span) { return span > 0 ? 100.0 / static_cast<double>(span) : 0.0; }

inline void report_progress(double percent) {
  TMathLib::progress.store(percent, std::memory_order_relaxed);
}

}  // namespace kvtf::numeric
