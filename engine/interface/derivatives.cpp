// Derivatives through the interface: the differentiator's text, its "@diff" terms turned
// into calls of the numeric derivatives "diff1".."diffn", and the compiled result; and the
// routines behind those functions.
#include <cmath>
#include <string>

#include "engine/diff/differentiator.h"
#include "engine/frontend/engine_errors.h"
#include "engine/interface/interface_state.h"
#include "engine/interface/quorvex_lib.h"
#include "engine/interface/utf16.h"
#include "platform/guarded_call.h"

namespace kvtf {

using namespace engine;

namespace {

// Raises an x87 fault of `kind` in the caller's guard. Generated code has no unwind
// information, so a failure inside a routine it calls must travel as a fault.
[[noreturn]] void raise_as_fault(FaultKind kind) {
  // Each operation raises an x87 exception: division by zero, an overflow of a value already near
  // the long double limit, or the square root of -1.
  volatile long double zero = 0, one = 1, huge = 1e4000L;
  volatile long double result;  // stored, so the faulting operation is not optimised away
  switch (kind) {
    case FaultKind::DivisionByZero: result = one / zero; break;
    case FaultKind::Overflow: result = huge * huge; break;
    default: result = std::sqrt(-static_cast<long double>(one)); break;
  }
  (void)result;
  // fwait makes a pending unmasked x87 exception be signalled here, inside the caller's guard,
  // before the abort below is reached.
  asm volatile("fwait");
  std::abort();  // unreachable while the guard's control word is in force
}

// A handle and a variable from formula text must be a compiled function and a
// registered variable; anything else would be called or read blindly.
bool known_target(int32_t handle, int32_t address, int32_t type) {
  // The handle must be live in the engine, and the address must belong to a registered variable of
  // exactly that type, which must also be a real scalar.
  const TQuorvexH& e = interface_state().engine;
  if (!e.find(static_cast<uint32_t>(handle))) return false;
  for (const TVariable& v : e.names.variables())
    if (static_cast<int32_t>(reinterpret_cast<uintptr_t>(v.address)) == address && v.type == type &&
        is_real_scalar(v.type))
      return true;
  return false;
}

template <class F>
long double numeric(int32_t handle, int32_t address, int32_t type, F f) {
  // The target is checked before anything is called. Any exception from the derivative routine is
  // turned back into a fault: a Fault keeps its kind, and anything else counts as an invalid
  // operation.
  FaultKind failed;
  if (!known_target(handle, address, type)) raise_as_fault(FaultKind::InvalidOperation);
  try {
    return f();
  } catch (const Fault& fault) {
    failed = fault.kind();
  } catch (...) {
    failed = FaultKind::InvalidOperation;
  }
  raise_as_fault(failed);
}

// The handle is cast straight into a DiffFunction. numeric only calls it after known_target has
// found a compiled function with that handle.
DiffFunction function_of(int32_t handle) {
  return reinterpret_cast<DiffFunction>(static_cast<uintptr_t>(static_cast<uint32_t>(handle)));
}
void* address_of(int32_t a) { return reinterpret_cast<void*>(static_cast<uintptr_t>(static_cast<uint32_t>(a))); }

long double QX_STDCALL diff1_routine(int32_t h, int32_t a, int32_t t) {
  return numeric(h, a, t, [=] { return fdDiff1(function_of(h), address_of(a), t); });
}
long double QX_STDCALL diff2_routine(int32_t h, int32_t a, int32_t t) {
  return numeric(h, a, t, [=] { return fdDiff2(function_of(h), address_of(a), t); });
}
long double QX_STDCALL diff3_routine(int32_t h, int32_t a, int32_t t) {
  return numeric(h, a, t, [=] { return fdDiff3(function_of(h), address_of(a), t); });
}
long double QX_STDCALL diff4_routine(int32_t h, int32_t a, int32_t t) {
  return numeric(h, a, t, [=] { return fdDiff4(function_of(h), address_of(a), t); });
}
long double QX_STDCALL diffn_routine(int32_t h, int32_t a, int32_t t, int32_t n) {
  // This order check runs before numeric, so an order that is too high faults even for a valid
  // target.
  if (n > kMaxNumericOrder) raise_as_fault(FaultKind::InvalidOperation);
  return numeric(h, a, t, [=] { return fdDiffN(function_of(h), address_of(a), t, n); });
}

// Replaces every "@diff(expression,n,variable)" by a call of the numeric derivative of
// the compiled expression; false when an expression does not compile.
bool expand_numeric_terms(InterfaceState& s, std::string& text) {
  // Each pass finds the first remaining marker and replaces the whole term with a call containing
  // no marker, so the loop ends once none are left.
  static constexpr std::string_view kMarker = "@diff(";
  for (size_t at; (at = text.find(kMarker)) != std::string::npos;) {
    const size_t open = at + kMarker.size() - 1;
    std::vector<size_t> commas;
    size_t close = std::string::npos;
    long depth = 0;
    // Brackets are counted, and only commas at depth 1 split the arguments. For
    // "@diff(sin(x),2,x)" this gives the expression "sin(x)", the order "2" and the variable "x".
    for (size_t i = open; i < text.size() && close == std::string::npos; ++i) {
      if (text[i] == '(') ++depth;
      if (text[i] == ')' && --depth == 0) close = i;
      if (text[i] == ',' && depth == 1) commas.push_back(i);
    }
    if (close == std::string::npos || commas.size() != 2) return false;
    const std::string expression = text.substr(open + 1, commas[0] - open - 1);
    const std::string order = text.substr(commas[0] + 1, commas[1] - commas[0] - 1);
    const std::string variable = text.substr(commas[1] + 1, close - commas[1] - 1);
    const auto var = s.engine.names.find_variable(variable, s.engine.options.case_sensitive_names);
    if (!var) return false;
    const TVariable& v = s.engine.names.variable(*var);
    // Text that is not a number reads as 0. Orders 1 to 3 use diff1 to diff3; every other order
    // goes through diffn, so order 4 becomes "diffn(h,a,t,4)".
    const int n = std::atoi(order.c_str());
    if (n > kMaxNumericOrder) {
      s.fail(kErrIncorrectArgument, order);
      return false;
    }
    uint32_t handle = 0;
    // qxCompile leaves the handle at 0 when the expression fails, and its error stays set.
    qxCompile(to_utf16(expression).c_str(), nullptr, &handle);
    if (handle == 0) return false;
    // The handle, variable address and type are written as decimal integers. They become the
    // arguments that known_target checks when the call runs.
    const std::string args = std::to_string(static_cast<int32_t>(handle)) + "," +
                             std::to_string(static_cast<int32_t>(reinterpret_cast<uintptr_t>(v.address))) +
                             "," + std::to_string(v.type);
    const std::string call = n >= 1 && n <= 3 ? "diff" + std::to_string(n) + "(" + args + ")"
                                              : "diffn(" + args + "," + order + ")";
    text.replace(at, close - at + 1, call);
  }
  return true;
}

bool order_in_range(InterfaceState& s, int32_t order) {
  if (order >= 0 && order <= kMaxDerivativeOrder) return true;
  s.fail(kErrIncorrectArgument, std::to_string(order));
  return false;
}

// The derivative text of `order`, expanded; nothing when something failed.
std::optional<std::string> derivative_text(const char16_t* text, int32_t order) {
  InterfaceState& s = interface_state();
  s.clear_errors();
  s.diff.clear_errors();
  if (!order_in_range(s, order)) return std::nullopt;
  std::string result;
  const bool ok = fdDiffExpr(s.diff, to_utf8(text), order, result);
  if (!expand_numeric_terms(s, result)) return std::nullopt;
  int32_t code = 0;
  qxGetErrorCode(&code);
  if (code != 0) return std::nullopt;
  if (!ok) return std::nullopt;
  return result;
}

}  // namespace

// Adds diff1 to diff4 with three arguments and diffn with four. Each row points at its routine
// address; the returned row index is not used.
void register_numeric_derivatives() {
  struct Row {
    const char16_t* name;
    uint32_t routine;
    int32_t arity;
  };
  const Row rows[] = {
      {u"diff1", static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&diff1_routine)), 3},
      {u"diff2", static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&diff2_routine)), 3},
      {u"diff3", static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&diff3_routine)), 3},
      {u"diff4", static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&diff4_routine)), 3},
      {u"diffn", static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&diffn_routine)), 4},
  };
  for (const Row& r : rows) {
    FunctionDescriptor d;
    qxInitDescriptor(&d);
    d.routine = r.routine;
    d.arity = r.arity;
    d.kind = 110;
    d.type = 27;
    int32_t row = 0;
    qxAddFunction(r.name, &d, &row);
  }
}

// Exceptions are swallowed here, so the call never throws to the caller.
void QX_STDCALL qxSetDiffVariable(const char16_t* name) {
  try {
    fdSetDiffVar(interface_state().diff, to_utf8(name));
  } catch (...) {
  }
}

// The handle is zeroed first, so any failure leaves 0 behind.
void QX_STDCALL qxCompileDerivative(const char16_t* text, int32_t order, uint32_t* handle) {
  try {
    if (handle) *handle = 0;
    const auto derivative = derivative_text(text, order);
    if (!derivative) return;
    qxCompile(to_utf16(*derivative).c_str(), nullptr, handle);
  } catch (...) {
  }
}

// Unlike derivative_text, this ignores the result of fdDiffExpr: the error code alone decides
// whether the text is written.
void QX_STDCALL qxDerivativeText(const char16_t* text, int32_t order, std::u16string* out) {
  try {
    InterfaceState& s = interface_state();
    s.clear_errors();
    s.diff.clear_errors();
    if (!order_in_range(s, order)) return;
    std::string result;
    fdDiffExpr(s.diff, to_utf8(text), order, result);
    if (!expand_numeric_terms(s, result)) return;
    int32_t code = 0;
    qxGetErrorCode(&code);
    if (code == 0 && out) *out = to_utf16(result);
  } catch (...) {
  }
}

}  // namespace kvtf
