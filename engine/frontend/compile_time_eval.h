// Calls of constants evaluated while compiling: a function level of a built-in row whose
// arguments are all constants becomes a constant level holding its value.
#pragma once

#include <functional>

#include "engine/frontend/levels.h"
#include "engine/language/function_table.h"

namespace kvtf::engine {

// Runs one level on its own (with its scale and offset) and returns its value.
using LevelEvaluator = std::function<long double(const TFunc&)>;

// Replaces every such level, first to last, and returns how many were replaced. Does
// nothing when the formula has a conditional, an address or a COMPILE level.
int evaluate_constant_calls(TArrayOfTFunc& levels, const TArrayFuncList& table,
                            const LevelEvaluator& evaluate);

}  // namespace kvtf::engine
