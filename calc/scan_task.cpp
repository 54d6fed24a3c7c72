// The root-scan tasks on the worker: SCANROOT (roots of f), SCANROOTD (of f'),
// SCANROOTD_excess (of 1/f: where f is infinite), SCANROOTD_excessd (of 1/f'), and
// SCANROOTD_conv and SCANROOTD_conc (the stationary points where f'' < 0 or > 0). In: the
// formulas compiled on the UI thread, PA, PB and PF; out: the list for Xs, or a failure.
//
// Steps: the scan step |PF| when 0 < |PF| <= 0.1, else 0.01; the derivatives offered to the
// solvers through parameters 115-117 and taken back after; the scan (it guards its own
// calls); no root is a failure, and so is a list of more than kMaxListResults elements
// (element 0 included; for maxima and minima the points kept, which have no element 0).
#include <cmath>
#include <optional>

#include "calc/numeric_task.h"
#include "platform/guarded_call.h"

namespace kvtf {

namespace {

enum P { PA, PB, PC, PD, PE, PF, PG };

constexpr long double kDefaultScanStep = 0.01L;
constexpr long double kTenth = 0.1L;

long double scan_step(long double pf) {
  const long double step = std::fabs(pf);
  return step != 0 && step <= kTenth ? step : kDefaultScanStep;
}

long double handle_value(Formula f) { return static_cast<long double>(reinterpret_cast<uintptr_t>(f)); }

// f'' at a stationary point; nothing when it faults.
std::optional<long double> curvature_at(const TaskInput& in, long double at) {
  try {
    return guarded([&] {
      in.cells->x = at;
      return in.curvature();
    });
  } catch (const Fault&) {
    return std::nullopt;
  }
}

// A fault while f'' is evaluated counts as a value that is not >= 0, as a NaN would (the
// comparisons run outside the guard: a NaN is no fault there).
bool curves_down(const TaskInput& in, long double at) {
  const auto v = curvature_at(in, at);
  return !v || !(*v >= 0);
}

bool curves_up(const TaskInput& in, long double at) {
  const auto v = curvature_at(in, at);
  return v && *v > 0;
}

}  // namespace

bool is_scan_task(std::string_view name) { return name.rfind("SCANROOT", 0) == 0; }

TaskOutcome run_scan_task(TMathLib& lib, const TaskInput& in) {
  const auto& p = in.param;
  TMathLib::SetParameter(MathParam::RootDerivativeSource, MathParam::DerivativesFromHandles);
  TMathLib::SetParameter(MathParam::RootFirstDerivative, handle_value(in.scanned_d1));
  TMathLib::SetParameter(MathParam::RootSecondDerivative, handle_value(in.scanned_d2));
  std::vector<long double> roots;
  int error = 1;
  try {
    lib.ScanRoots(in.scanned, &in.cells->x, roots, in.check, error, scan_step(p[PF]), p[PB], p[PA]);
  } catch (...) {
    TMathLib::SetParameter(MathParam::RootDerivativeSource, MathParam::DerivativesAtRest);
    throw;
  }
  TMathLib::SetParameter(MathParam::RootDerivativeSource, MathParam::DerivativesAtRest);
  const auto failed = [] { return TaskOutcome::of(TaskOutcome::Kind::Failed); };
  if (error != 0) return failed();
  TaskOutcome out = TaskOutcome::of(TaskOutcome::Kind::List);
  if (in.name == "SCANROOTD_conv" || in.name == "SCANROOTD_conc") {
    const bool maxima = in.name == "SCANROOTD_conv";
    for (std::size_t i = 1; i < roots.size(); ++i) {
      if (maxima ? curves_down(in, roots[i]) : curves_up(in, roots[i])) out.list.push_back(roots[i]);
    }
    // The points kept, without the empty element 0: none is a failure as well.
    if (out.list.empty() || out.list.size() > kMaxListResults) return failed();
  } else {
    // The list with its element 0: 999 roots are already too many.
    if (roots.size() > kMaxListResults) return failed();
    out.list.assign(roots.begin() + 1, roots.end());
  }
  return out;
}

}  // namespace kvtf
