// One numerical task as the worker runs it. The calculator fills a TaskInput on the UI
// thread (every formula compiled, every bound read, the lists copied); the worker only
// reads it, writes the formula cells while it evaluates, and returns a TaskOutcome, which
// the calculator applies on the UI thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "calc/formula_cells.h"
#include "calc/number_text.h"
#include "numeric/math_lib.h"

namespace kvtf {

struct TaskInput {
  std::string name;                  // "INTEGRAL1", "SUM2", ...
  Formula f = nullptr;               // the formula of the formula line
  std::array<long double, 7> param{};  // PA..PG
  FormulaCells* cells = nullptr;     // the cells the formulas read
  std::vector<long double> lower, upper;  // INTEGRALN: the lists Xs and Ys
  std::vector<Formula> bounds;       // INTEGRALNF, and SUMNF/MULNF with formula bounds
  std::vector<int32_t> int_lower, int_upper;  // SUMNF/MULNF with number bounds
};

struct TaskOutcome {
  enum class Kind { Value, Failed, Stopped } kind = Kind::Value;
  long double value = 0;
};

// The most panels per dimension an integral takes (PE above it is an error): 15 million
// evaluations for a single integral already.
inline constexpr long double kMaxPanels = 1'000'000;
// The most dimensions of the n-dimensional tasks: the cells y1..y99 and n1..n99.
inline constexpr int kMaxDimensions = 99;

// Runs the task on the calling (worker) thread: a library object of its own, the
// parameter offers, the method inside one guarded call. A fault, a bad bound or an
// unknown state gives Failed; a stop gives Stopped. The formula cells hold their values
// from before the task whatever happens.
TaskOutcome run_task(const TaskInput& input, std::stop_token stop);

// trunc(v) as a 32-bit integer, or nothing when v is NaN, infinite or out of range.
std::optional<int32_t> truncated_index(long double v);

}  // namespace kvtf
