// Numeric derivatives of compiled functions. In: the function, its variable's address
// and type; out: the derivative at the variable's current value, which is restored.
#include <stdexcept>

#include "engine/diff/differentiator.h"
#include "platform/extended10.h"
#include "platform/guarded_call.h"

#include <cstring>

namespace kvtf::engine {
namespace {

constexpr int kIntervals = 14;
constexpr int kPoints = kIntervals + 1;
constexpr int kWeightOrders = 5;
constexpr long double kDefaultStep = 0.001L;
constexpr long double kStepOfDiffN = 0.1L;

using Weights = std::array<long double, kPoints>;

struct NumericState {
  int intervals = kIntervals;
  long double step = kDefaultStep;
  std::array<Weights, kWeightOrders> weights{};
};

// w_k[i] is the k-th derivative at the middle node of the Lagrange basis polynomial of
// node i: (-1)^(i+n) C(n,i)/n! P_i^(k)(n/2), P_i(t) the product of (t - j), j != i.
void build_weights(NumericState& s) {
  const int n = s.intervals;
  long double factorial[kPoints];
  factorial[0] = 1;
  for (int i = 1; i < kPoints; ++i) factorial[i] = factorial[i - 1] * i;
  const long double middle = n / 2.0L;

  for (int i = 0; i <= n; ++i) {
    // Coefficients of P_i, lowest power first: the elementary symmetric sums of -j.
    long double c[kPoints] = {1};
    int degree = 0;
    for (int j = 0; j <= n; ++j) {
      if (j == i) continue;
      for (int m = degree + 1; m >= 0; --m) c[m] = (m > 0 ? c[m - 1] : 0) - j * c[m];
      ++degree;
    }
    const long double sign = (i + n) % 2 == 0 ? 1 : -1;
    const long double binomial = factorial[n] / (factorial[i] * factorial[n - i]);
    for (int k = 1; k <= kWeightOrders; ++k) {
      long double derivative = 0;
      long double power = 1;  // middle^(m-k)
      for (int m = k; m <= degree; ++m) {
        derivative += c[m] * (factorial[m] / factorial[m - k]) * power;
        power *= middle;
      }
      s.weights[k - 1][i] = sign * binomial / factorial[n] * derivative;
    }
  }
}

NumericState& state() {
  static NumericState s = [] {
    NumericState fresh;
    build_weights(fresh);
    return fresh;
  }();
  return s;
}

class VariableCell {
 public:
  VariableCell(void* address, int type) : address_(address), type_(type) {
    if (type < kDiffVarFloat || type > kDiffVarExtended) {
      throw std::invalid_argument("numeric differentiation: variable type must be 1, 2 or 3");
    }
  }

  long double read() const {
    switch (type_) {
      case kDiffVarFloat: { float v; std::memcpy(&v, address_, sizeof v); return v; }
      case kDiffVarDouble: { double v; std::memcpy(&v, address_, sizeof v); return v; }
      default: { Extended10 v; std::memcpy(&v, address_, sizeof v); return v; }
    }
  }

  // Rounded to the variable's own type, as generated code would store it.
  void write(long double value) const {
    switch (type_) {
      case kDiffVarFloat: { const float v = static_cast<float>(value); std::memcpy(address_, &v, sizeof v); break; }
      case kDiffVarDouble: { const double v = static_cast<double>(value); std::memcpy(address_, &v, sizeof v); break; }
      default: { const Extended10 v(value); std::memcpy(address_, &v, sizeof v); break; }
    }
  }

 private:
  void* address_;
  int type_;
};

// Puts the variable's value back however the evaluation ends.
class RestoreVariable {
 public:
  explicit RestoreVariable(const VariableCell& cell) : cell_(cell), value_(cell.read()) {}
  ~RestoreVariable() { cell_.write(value_); }
  RestoreVariable(const RestoreVariable&) = delete;
  RestoreVariable& operator=(const RestoreVariable&) = delete;

 private:
  const VariableCell& cell_;
  long double value_;
};

class OverrideStep {
 public:
  OverrideStep(NumericState& s, long double step) : state_(s), saved_(s.step) { s.step = step; }
  ~OverrideStep() { state_.step = saved_; }
  OverrideStep(const OverrideStep&) = delete;
  OverrideStep& operator=(const OverrideStep&) = delete;

 private:
  NumericState& state_;
  long double saved_;
};

// The code below runs inside a guard: a fault leaves it without unwinding, so it owns
// nothing with a destructor.

// The 15-point derivative of order k at the variable's value.
long double fifteen_points(DiffFunction f, const VariableCell& cell, int k, const NumericState& s) {
  const long double h = s.step;
  const Weights& w = s.weights[k - 1];
  const long double x0 = cell.read();
  long double d = x0 - h * s.intervals / 2;
  long double sum = 0;
  for (int i = 0; i <= s.intervals; ++i) {
    cell.write(d);
    sum += f() * w[i];
    d += h;
  }
  cell.write(x0);
  long double h_to_k = 1;
  for (int j = 0; j < k; ++j) h_to_k *= h;
  return sum / h_to_k;
}

// Order m from order m - 1 at the 11 points x-5h .. x+5h; x itself has weight 0 but is
// evaluated all the same, which keeps the count of calls at 15 * 11^(m-3).
long double any_order(DiffFunction f, const VariableCell& cell, int m, const NumericState& s) {
  if (m <= 0) return f();
  if (m <= 3) return fifteen_points(f, cell, m, s);
  static constexpr long double kCentral[] = {-3.6L, 45, -270, 1080, -3780, 0,
                                             3780,  -1080, 270, -45, 3.6L};
  const long double h = s.step;
  const long double x = cell.read();
  long double sum = 0;
  for (int j = -5; j <= 5; ++j) {
    cell.write(x + j * h);
    sum += kCentral[j + 5] * any_order(f, cell, m - 1, s);
  }
  cell.write(x);
  return sum / (4536 * h);
}

long double fixed_order(DiffFunction f, void* variable, int type, int k) {
  const VariableCell cell(variable, type);
  const NumericState& s = state();
  const RestoreVariable restore(cell);
  return guarded([&] { return fifteen_points(f, cell, k, s); });
}

}  // namespace

void fdCreateDiff() {
  NumericState& s = state();
  s.intervals = kIntervals;
  s.step = kDefaultStep;
  build_weights(s);
}

long double fdDiff1(DiffFunction f, void* variable, int type) { return fixed_order(f, variable, type, 1); }
long double fdDiff2(DiffFunction f, void* variable, int type) { return fixed_order(f, variable, type, 2); }
long double fdDiff3(DiffFunction f, void* variable, int type) { return fixed_order(f, variable, type, 3); }
long double fdDiff4(DiffFunction f, void* variable, int type) { return fixed_order(f, variable, type, 4); }

long double fdDiffN(DiffFunction f, void* variable, int type, int order) {
  const VariableCell cell(variable, type);
  NumericState& s = state();
  const OverrideStep step(s, kStepOfDiffN);
  const RestoreVariable restore(cell);
  return guarded([&] { return any_order(f, cell, order, s); });
}

long double numeric_diff_step() { return state().step; }
int numeric_diff_intervals() { return state().intervals; }

const std::array<long double, 15>& numeric_diff_weights(int order) {
  if (order < 1 || order > kWeightOrders) throw std::out_of_range("weights exist for orders 1..5");
  return state().weights[order - 1];
}

}  // namespace kvtf::engine
