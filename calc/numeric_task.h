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
  // Root scans: the scanned formula with its first and second derivatives, the check
  // function that marks poles (may be null) and, for maxima and minima, the second
  // derivative of f whose sign sorts the stationary points.
  Formula scanned = nullptr, scanned_d1 = nullptr, scanned_d2 = nullptr;
  Formula check = nullptr, curvature = nullptr;
  // Differential equations: from x0 = Xs[0] to x_end = x at the start, the initial values
  // (from Ys), and the right-hand sides of a system (F[0] ..).
  long double x0 = 0, x_end = 0;
  std::vector<long double> initial;
  std::vector<Formula> sides;
  // INTEGRALSPLAIN3: the points of the spline, copies of Xs and Ys.
  std::vector<long double> xs, ys;
};

struct TaskOutcome {
  // Value: `value` goes to the current operand. List: `list` goes to Xs, and 0 to the
  // current operand.
  enum class Kind { Value, List, Failed, Stopped } kind = Kind::Value;
  long double value = 0;
  std::vector<long double> list;

  static TaskOutcome of(Kind kind) {
    TaskOutcome o;
    o.kind = kind;
    return o;
  }
};

// The most elements of a scan's list (see scan_task.cpp): the scans fail beyond it.
inline constexpr std::size_t kMaxListResults = 999;

// The most panels per dimension an integral takes (PE above it is an error): 15 million
// evaluations for a single integral already.
inline constexpr long double kMaxPanels = 1'000'000;
// The most dimensions of the n-dimensional tasks: the cells y1..y99 and n1..n99.
inline constexpr int kMaxDimensions = 99;

// Runs the task on the calling (worker) thread: a library object of its own, the
// parameter offers, the method inside one guarded call (the scans guard their own calls). A fault, a bad bound or an
// unknown state gives Failed; a stop gives Stopped. The formula cells hold their values
// from before the task whatever happens.
TaskOutcome run_task(const TaskInput& input, std::stop_token stop);

// trunc(v) as a 32-bit integer, or nothing when v is NaN, infinite or out of range.
std::optional<int32_t> truncated_index(long double v);

// The task names of the differential equations.
bool is_equation_task(std::string_view name);
// The task names of the root scans.
bool is_scan_task(std::string_view name);
// A task of the SCANROOT family on the worker (scan_task.cpp), outside any guard.
TaskOutcome run_scan_task(TMathLib& lib, const TaskInput& input);

}  // namespace kvtf
