// Constant arithmetic with the faults of the normal control word. The operation runs with
// every exception masked and its flags are read after it: the same faults a guarded call
// would raise, without a signal frame per operation.
#include "engine/frontend/folding.h"

#include "platform/fpu_control.h"
#include "platform/guarded_call.h"

namespace kvtf::engine {
namespace {

constexpr std::uint16_t kFlagInvalid = 0x01, kFlagZeroDivide = 0x04, kFlagOverflow = 0x08;

template <class Op>
long double checked(long double a, long double b, Op op) {
  ControlWordScope masked(kNormalControlWord | 0x3F);
  // The operands pass through the first asm and the result into the second, so the
  // operation stays between clearing and reading the flags.
  asm volatile("fnclex" : "+m"(a), "+m"(b));
  const long double r = op(a, b);
  std::uint16_t status;
  asm volatile("fnstsw %0" : "=a"(status) : "m"(r));
  const std::uint16_t unmasked = ~kNormalControlWord & (kFlagInvalid | kFlagZeroDivide | kFlagOverflow);
  if (const std::uint16_t raised = status & unmasked) {
    asm volatile("fnclex");
    throw_fault(raised & kFlagInvalid      ? FaultKind::InvalidOperation
                : raised & kFlagZeroDivide ? FaultKind::DivisionByZero
                                           : FaultKind::Overflow);
  }
  return r;
}

}  // namespace

long double fold_add(long double a, long double b) { return checked(a, b, [](long double x, long double y) { return x + y; }); }
long double fold_sub(long double a, long double b) { return checked(a, b, [](long double x, long double y) { return x - y; }); }
long double fold_mul(long double a, long double b) { return checked(a, b, [](long double x, long double y) { return x * y; }); }
long double fold_div(long double a, long double b) { return checked(a, b, [](long double x, long double y) { return x / y; }); }

}  // namespace kvtf::engine
