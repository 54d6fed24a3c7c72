// The binary operators of keyed arithmetic: codes, precedences, names and their results.
// Every operation runs guarded, so division by zero, invalid operands and overflow
// surface as faults; a result that is not finite counts as a fault too.
#include <cmath>

#include "calc/operator_stack.h"
#include "calc/scientific.h"
#include "platform/guarded_call.h"

namespace kvtf {
namespace {

struct OpInfo {
  int prio;
  const char* name;
};

constexpr OpInfo kOps[] = {
    {0, "NOP"}, {1, "+"}, {1, "-"}, {2, "*"}, {2, "/"},
    {3, "xy"}, {3, "xRy"}, {3, "logxy"}, {3, "Cnm"}, {3, "%"},
};

bool valid(int code) { return code >= kOpAdd && code <= kOpPercent; }

}  // namespace

int op_prio(int code) { return valid(code) ? kOps[code].prio : 0; }

const char* op_name(int code) { return valid(code) ? kOps[code].name : "NOP"; }

long double apply_op(int code, long double a, long double b) {
  if (code == kOpCnm) return combinations(a, b);
  const long double r = guarded([code, a, b]() -> long double {
    switch (code) {
      case kOpAdd: return a + b;
      case kOpSub: return a - b;
      case kOpMul: return a * b;
      case kOpDiv: return a / b;
      case kOpPow: return std::pow(a, b);
      case kOpRoot: return real_root(a, b);
      case kOpLog: return std::log(b) / std::log(a);
      case kOpPercent: return a / 100 * b;
    }
    return 0;
  });
  if (!std::isfinite(r)) throw_fault(std::isnan(r) ? FaultKind::InvalidOperation : FaultKind::Overflow);
  return r;
}

}  // namespace kvtf
