// What the planning passes and the code generator agree on: the x87 depths the generator
// measures per level, and the keys and cache states of shared values.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/frontend/levels.h"

namespace kvtf::engine {

// The x87 depth when a level's own code starts (its children's values already counted)
// and the highest depth reached until its value is combined.
struct LevelDepth {
  int32_t start = 0;
  int32_t peak = 0;
};

// Runs the code generator over the levels in the fast strategy without emitting code;
// one entry per level, [0] unused.
using MeasureLevels = std::function<std::vector<LevelDepth>(TArrayOfTFunc&)>;

// Which value a shared-value request stores.
enum SharedKey : int32_t {
  kKeyOwnValue = 1,     // the level's own value, before its scale and offset
  kKeyPartner = 2,      // the value its instruction gives along: cos of sin, tan of cotan ...
  kKeyHalfExpm1 = 3,    // sign(x) (e^|x| - 1) / 2 of its argument x
};

// How a later level gets its value from a shared slot.
enum CacheState : int32_t {
  kCacheNone = 0,
  kCacheLoad = 1,            // the slot holds the value
  kCacheDerive = 2,          // the slot holds its partner: 1/tan, 1/tanh, pi/2 - arcsin ...
  kCacheFromHalfExpm1 = 3,   // the slot holds sign(x) (e^|x| - 1) / 2
};

}  // namespace kvtf::engine
