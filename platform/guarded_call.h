// Runs a piece of code under the system's normal x87 control word and turns the
// floating-point and integer faults it raises (SIGFPE), and bad accesses to registered
// memory (SIGSEGV), into typed C++ exceptions. Per thread, nestable; the FPU state and
// control word of the caller are restored.
#pragma once

#include <cstddef>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

namespace kvtf {

enum class FaultKind {
  DivisionByZero,
  InvalidOperation,
  Overflow,
  Underflow,
  IntegerDivisionByZero,
  IntegerOverflow,
  AccessViolation,
};

// Base of every fault that the guard raises.
class Fault : public std::exception {
 public:
  explicit Fault(FaultKind kind) : kind_(kind) {}
  FaultKind kind() const { return kind_; }
  // "division by zero", "invalid operation", "overflow", "underflow",
  // "integer division by zero", "integer overflow", "access violation"
  const char* what() const noexcept override;

 private:
  FaultKind kind_;
};

template <FaultKind K>
class FaultOf : public Fault {
 public:
  FaultOf() : Fault(K) {}
};

using DivisionByZero = FaultOf<FaultKind::DivisionByZero>;
using InvalidOperation = FaultOf<FaultKind::InvalidOperation>;
using Overflow = FaultOf<FaultKind::Overflow>;
using Underflow = FaultOf<FaultKind::Underflow>;
using IntegerDivisionByZero = FaultOf<FaultKind::IntegerDivisionByZero>;
using IntegerOverflow = FaultOf<FaultKind::IntegerOverflow>;
using AccessViolation = FaultOf<FaultKind::AccessViolation>;

// Throws the typed fault of `kind`.
[[noreturn]] void throw_fault(FaultKind kind);

// Memory of generated code and its data: a SIGSEGV inside a guard whose faulting address
// lies in a registered region becomes AccessViolation; any other SIGSEGV crashes as usual.
// Regions are process-wide; registering the same range twice needs two unregistrations.
// Throws std::length_error when the table (256 regions) is full.
void register_guarded_region(const void* begin, std::size_t size);
// Removes one registration of exactly this range; an unknown range is ignored.
void unregister_guarded_region(const void* begin, std::size_t size);

// True while the calling thread runs inside a guarded call.
bool inside_guard() noexcept;

namespace detail {
// Calls body(context) inside a guard frame. Opaque to the optimiser, so no floating-point
// operation of the body can be moved out of the guard.
void run_guarded(void (*body)(void*), void* context);
}  // namespace detail

// Runs f() guarded and returns its result. A fault inside f ends f at once (without
// unwinding its frames, so f must not own objects with destructors across a fault) and
// throws the matching Fault; a C++ exception thrown by f passes through unchanged.
template <class F>
auto guarded(F&& f) -> std::invoke_result_t<F&> {
  using R = std::invoke_result_t<F&>;
  if constexpr (std::is_function_v<std::remove_reference_t<F>>) {
    return guarded(&f);  // a plain function: pass its address as the context
  } else if constexpr (std::is_void_v<R>) {
    detail::run_guarded([](void* c) { (*static_cast<std::remove_reference_t<F>*>(c))(); },
                        const_cast<void*>(static_cast<const void*>(std::addressof(f))));
  } else {
    struct Ctx {
      std::remove_reference_t<F>* f;
      R result;
    } ctx{std::addressof(f), R{}};
    detail::run_guarded([](void* c) {
      auto* x = static_cast<Ctx*>(c);
      x->result = (*x->f)();
    }, &ctx);
    return ctx.result;
  }
}

}  // namespace kvtf
