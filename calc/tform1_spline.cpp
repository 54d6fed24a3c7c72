// The spline key outside formula-line mode. Plain: the spline through (Xs, Ys) becomes the
// current spline and the formula "splain(x)", then INTEGRALSPLAIN3 integrates it over
// [PA, PB]. F: the same without the integral. H: the formula sampled at K + 1 points of
// [min(PA, PB), max(PA, PB)] (K = trunc(PE) when PE >= 1, else 100), and the spline through
// the samples.
//
// A new spline is built into a record of its own and becomes current only when the build
// succeeded; a failure shows "ERROR" and keeps the current spline and the formula.
#include <algorithm>
#include <cmath>

#include "calc/tform1.h"
#include "engine/codegen/compiled_function.h"
#include "numeric/current_spline.h"
#include "platform/guarded_call.h"

namespace kvtf {

using C = PanelControl;

namespace {

constexpr int kDefaultSamples = 100;
constexpr std::string_view kSplineFormula = "splain(x)";

}  // namespace

void TForm1::splineKey(char shift) {
  if (!idle()) return;
  setShift(" ");
  std::vector<long double> xs, ys;
  if (shift == 'H') {
    if (formulaText_.empty()) return;
    if (!sampleFormula(xs, ys)) return;
  } else {
    xs.assign(xsList_.values().begin(), xsList_.values().end());
    ys.assign(ysList_.values().begin(), ysList_.values().end());
  }
  auto spline = std::make_unique<TSplain>();
  if (!TMathLib::SplineBuild(xs, ys, *spline)) {
    ERROR();
    return;
  }
  useSpline(std::move(spline));
  if (errorState_) return;
  if (shift == ' ') CalcExMath("INTEGRALSPLAIN3");
}

// f at the K + 1 sample points; x is put back. False (with "ERROR" shown) when K is beyond
// kMaxSplineKnots or f faults; false alone when f does not compile ("TRANSLATION ERROR").
bool TForm1::sampleFormula(std::vector<long double>& xs, std::vector<long double>& ys) {
  if ((staleMain_ || fMain_ == 0) && !SetFunction(1)) return false;
  const long double pe = param_[4];
  // PE in (0, 1) is a step or an accuracy for other tasks, not a count of intervals.
  const long double count = pe >= 1 ? std::trunc(pe) : kDefaultSamples;
  if (count > kMaxSplineKnots) {
    ERROR();
    return false;
  }
  const auto k = static_cast<std::size_t>(count);
  const long double pa = param_[0], pb = param_[1];
  const long double lo = std::min(pa, pb);
  const long double step = std::fabs(pb - pa) / static_cast<long double>(k);
  xs.resize(k + 1);
  ys.resize(k + 1);
  for (std::size_t i = 0; i <= k; ++i) xs[i] = lo + static_cast<long double>(i) * step;
  const auto f = reinterpret_cast<engine::CompiledFormula>(fMain_);
  const long double saved = cells_.x;
  try {
    guarded([&] {
      for (std::size_t i = 0; i <= k; ++i) {
        cells_.x = xs[i];
        ys[i] = f();
      }
    });
  } catch (const Fault&) {
    cells_.x = saved;
    ERROR();
    return false;
  }
  cells_.x = saved;
  return true;
}

// The spline becomes current and "splain(x)" the formula, compiled, with every slot stale,
// so that f(x), f', f'' and the scans use the new spline at once.
void TForm1::useSpline(std::unique_ptr<TSplain> spline) {
  exchange_current_spline(std::move(spline));
  formulaText_ = kSplineFormula;
  formulaCursor_ = static_cast<int>(formulaText_.size());
  panel_.set(C::LF, formulaText_);
  panel_.set(C::StFx, "f(x)");
  formulaChanged();
  SetFunction(1);
}

}  // namespace kvtf
