// The shared state of the numeric library: the process-wide parameter store (codes,
// defaults, accepted ranges), the progress value, and the 15-point Gauss-Legendre table.
// In: parameter offers; out: the values the methods read.
//
// Contract: every TMathLib constructor puts the whole store back to its defaults. An offer
// outside its parameter's range, a NaN, or an unknown code changes nothing and says nothing.
// The store has no lock: the calculator changes it only while no task runs.
#include <array>
#include <cmath>

#include "numeric/math_lib.h"

namespace kvtf {

namespace {

enum class Accepts {
  WholeAtLeastOne,     // panels
  UpToTenth,           // 0 < v <= 0.1
  BelowTenth,          // 0 < v < 0.1
  LinearMethodCode,    // exactly 104 or 105
  AnyTruncated,        // a handle or a source code: any finite value, truncated
};

struct ParameterRow {
  int code;
  long double initial;
  Accepts accepts;
};

// Extended 0.1, the value a register holds after 0.1 was keyed: that is the edge.
constexpr long double kTenth = 0.1L;

constexpr ParameterRow kParameters[] = {
    {MathParam::Panels, 100, Accepts::WholeAtLeastOne},
    {MathParam::EquationStep, 1e-4L, Accepts::UpToTenth},
    {MathParam::RootAccuracy, 1e-10L, Accepts::UpToTenth},
    {MathParam::LinearMethod, MathParam::GaussBackSubstitution, Accepts::LinearMethodCode},
    {MathParam::RootMerging, 1e-6L, Accepts::BelowTenth},
    {MathParam::RootFirstDerivative, 0, Accepts::AnyTruncated},
    {MathParam::RootSecondDerivative, 0, Accepts::AnyTruncated},
    {MathParam::RootDerivativeSource, MathParam::DerivativesAtRest, Accepts::AnyTruncated},
};
constexpr int kParameterCount = sizeof(kParameters) / sizeof(kParameters[0]);

// Defaults from the first use on, before any library object exists.
std::array<long double, kParameterCount> store = [] {
  std::array<long double, kParameterCount> values{};
  for (int i = 0; i < kParameterCount; ++i) values[i] = kParameters[i].initial;
  return values;
}();

int row_of(int code) {
  for (int i = 0; i < kParameterCount; ++i) {
    if (kParameters[i].code == code) return i;
  }
  return -1;
}

// Quiet tests only (isnan/isfinite before any ordered compare): offers may arrive inside
// a guarded call, where an ordered compare with a NaN would fault.
bool accepted(Accepts rule, long double v) {
  if (!std::isfinite(v)) return false;
  switch (rule) {
    case Accepts::WholeAtLeastOne: return v >= 1 && std::trunc(v) == v;
    case Accepts::UpToTenth: return v > 0 && v <= kTenth;
    case Accepts::BelowTenth: return v > 0 && v < kTenth;
    case Accepts::LinearMethodCode:
      return v == MathParam::GaussJordan || v == MathParam::GaussBackSubstitution;
    case Accepts::AnyTruncated: return true;
  }
  return false;
}

}  // namespace

std::atomic<double> TMathLib::progress{0.0};

const TMathLib::GaussPoint TMathLib::kGauss15[15] = {
#include "numeric/gauss15_table.inc"
};

TMathLib::TMathLib() {
  for (int i = 0; i < kParameterCount; ++i) store[i] = kParameters[i].initial;
}

void TMathLib::SetParameter(int code, long double value) {
  const int row = row_of(code);
  if (row < 0 || !accepted(kParameters[row].accepts, value)) return;
  store[row] = kParameters[row].accepts == Accepts::AnyTruncated ? std::trunc(value) : value;
}

long double TMathLib::Parameter(int code) {
  const int row = row_of(code);
  return row < 0 ? 0 : store[row];
}

}  // namespace kvtf
