// The table of factorials that "fact" loads from: 0! .. 1754! as 10-byte extended values.
// In: nothing; out: kvtf_factorial_table filled, entry i = entry i-1 * i in extended precision.
#include <mutex>

#include "engine/codegen/routines.h"

extern "C" {
kvtf::Extended10 kvtf_factorial_table[kvtf::engine::kFactorialEntries];
}

namespace kvtf::engine {

void build_factorial_table() {
  static std::once_flag once;
  std::call_once(once, [] {
    // long double arithmetic is x87 extended on i386; no entry overflows (1754! < 1.19e4932).
    long double f = 1.0L;
    kvtf_factorial_table[0] = f;
    for (int i = 1; i < kFactorialEntries; ++i) {
      f *= static_cast<long double>(i);
      kvtf_factorial_table[i] = f;
    }
  });
}

namespace {
// Ready before main, so code compiled during static initialisation elsewhere still works.
[[maybe_unused]] const bool kBuiltAtStart = (build_factorial_table(), true);
}  // namespace

}  // namespace kvtf::engine
