// Guarded calls: a body runs under the normal x87 control word inside a per-thread guard
// frame; SIGFPE (and SIGSEGV in registered memory) jump back to that frame and come out
// as a typed Fault after the x87 unit and the caller's control word are restored.
#include "platform/guarded_call.h"

#include <signal.h>
#include <setjmp.h>
#include <ucontext.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <stdexcept>

#include "platform/fpu_control.h"

namespace kvtf {

const char* Fault::what() const noexcept {
  switch (kind_) {
    case FaultKind::DivisionByZero: return "division by zero";
    case FaultKind::InvalidOperation: return "invalid operation";
    case FaultKind::Overflow: return "overflow";
    case FaultKind::Underflow: return "underflow";
    case FaultKind::IntegerDivisionByZero: return "integer division by zero";
    case FaultKind::IntegerOverflow: return "integer overflow";
    case FaultKind::AccessViolation: return "access violation";
  }
  return "fault";
}

void throw_fault(FaultKind kind) {
  switch (kind) {
    case FaultKind::DivisionByZero: throw DivisionByZero();
    case FaultKind::InvalidOperation: throw InvalidOperation();
    case FaultKind::Overflow: throw Overflow();
    case FaultKind::Underflow: throw Underflow();
    case FaultKind::IntegerDivisionByZero: throw IntegerDivisionByZero();
    case FaultKind::IntegerOverflow: throw IntegerOverflow();
    case FaultKind::AccessViolation: throw AccessViolation();
  }
  throw Fault(kind);
}

namespace {

struct GuardFrame {
  sigjmp_buf jump;
  GuardFrame* previous;
  std::uint16_t caller_word;
  volatile sig_atomic_t fault;  // written by the handler, read after the jump
};

// Initial-exec: the handler reads it, and that model never allocates on access.
thread_local GuardFrame* innermost_frame __attribute__((tls_model("initial-exec"))) = nullptr;

// --- registered regions -------------------------------------------------------------
// One slot packs (begin << 32 | last byte) into a lock-free 64-bit word, so the handler
// reads a region in one load; 0 marks a free slot. Writers serialise on a mutex.
constexpr std::size_t kRegionSlots = 256;
std::atomic<std::uint64_t> region_slots[kRegionSlots];
std::mutex region_writers;
static_assert(std::atomic<std::uint64_t>::is_always_lock_free);
static_assert(sizeof(void*) == 4, "regions pack 32-bit addresses");

std::uint64_t pack_region(const void* begin, std::size_t size) {
  const auto first = reinterpret_cast<std::uintptr_t>(begin);
  const std::uintptr_t last = first + (size - 1);
  if (first == 0 || last < first) throw std::invalid_argument("guarded region out of range");
  return (std::uint64_t{first} << 32) | last;
}

bool in_registered_region(const void* address) {
  const auto a = reinterpret_cast<std::uintptr_t>(address);
  for (const auto& slot : region_slots) {
    const std::uint64_t region = slot.load(std::memory_order_acquire);
    if (region != 0 && a >= static_cast<std::uintptr_t>(region >> 32) &&
        a <= static_cast<std::uintptr_t>(region & 0xFFFFFFFFu)) {
      return true;
    }
  }
  return false;
}

// --- the handler --------------------------------------------------------------------

FaultKind kind_of_fpe(int code) {
  switch (code) {
    case FPE_FLTDIV: return FaultKind::DivisionByZero;
    case FPE_FLTINV: return FaultKind::InvalidOperation;
    case FPE_FLTOVF: return FaultKind::Overflow;
    case FPE_FLTUND: return FaultKind::Underflow;
    case FPE_INTDIV: return FaultKind::IntegerDivisionByZero;
    case FPE_INTOVF: return FaultKind::IntegerOverflow;
    // FPE_FLTRES (precision, only when a body unmasks it), FPE_FLTSUB and the rest: no
    // kind of their own, and an inexact or unusable result is an invalid operation to us.
    default: return FaultKind::InvalidOperation;
  }
}

constexpr int kOverflowTrap = 4;  // #OF, raised by INTO; Linux reports it as SIGSEGV

void on_fault_signal(int signal, siginfo_t* info, void* context) {
  // si_code > 0: the kernel raised it for an instruction of this thread.
  if (GuardFrame* frame = innermost_frame; frame != nullptr && info->si_code > 0) {
    bool ours = true;
    FaultKind kind = FaultKind::AccessViolation;
    if (signal == SIGFPE) {
      kind = kind_of_fpe(info->si_code);
    } else if (info->si_code == SI_KERNEL &&
               static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_TRAPNO] == kOverflowTrap) {
      kind = FaultKind::IntegerOverflow;
    } else {
      ours = in_registered_region(info->si_addr);
    }
    if (ours) {
      frame->fault = static_cast<sig_atomic_t>(kind);
      siglongjmp(frame->jump, 1);
    }
  }
  // Not a guarded fault: crash as usual. A hardware fault repeats when the instruction
  // is retried on return; a signal sent by a process does not, so raise it again.
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(signal, &default_action, nullptr);
  if (info->si_code <= 0) raise(signal);
}

void install_handlers() {
  struct sigaction action {};
  action.sa_sigaction = on_fault_signal;
  // SA_NODEFER: siglongjmp without a saved mask would otherwise leave the signal blocked.
  action.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  sigaction(SIGFPE, &action, nullptr);
  sigaction(SIGSEGV, &action, nullptr);
}

// A function-local static: after the first call its check is one load, where
// std::call_once would set up thread-local state and call pthread_once every time.
void ensure_handlers() {
  static const bool installed = (install_handlers(), true);
  (void)installed;
}

}  // namespace

void register_guarded_region(const void* begin, std::size_t size) {
  if (size == 0) return;
  const std::uint64_t region = pack_region(begin, size);
  ensure_handlers();
  std::lock_guard lock(region_writers);
  for (auto& slot : region_slots) {
    if (slot.load(std::memory_order_relaxed) == 0) {
      slot.store(region, std::memory_order_release);
      return;
    }
  }
  throw std::length_error("too many guarded regions");
}

void unregister_guarded_region(const void* begin, std::size_t size) {
  if (size == 0) return;
  const std::uint64_t region = pack_region(begin, size);
  std::lock_guard lock(region_writers);
  for (auto& slot : region_slots) {
    if (slot.load(std::memory_order_relaxed) == region) {
      slot.store(0, std::memory_order_release);
      return;
    }
  }
}

bool inside_guard() noexcept { return innermost_frame != nullptr; }

namespace detail {

// noinline keeps the guard a real call even under LTO, so the body's x87 operations
// cannot be scheduled across the control-word loads and the final fwait.
__attribute__((noinline)) void run_guarded(void (*body)(void*), void* context) {
  ensure_handlers();
  GuardFrame frame;
  frame.previous = innermost_frame;
  frame.caller_word = read_control_word();
  frame.fault = 0;
  // A fault still pending from the caller surfaces here, in the caller's own guard.
  prepare_control_word(kNormalControlWord);
  if (sigsetjmp(frame.jump, 0) != 0) {
    // Back from the handler. Linux already ran the handler on a fresh x87 state, which
    // the jump keeps; fninit states it here instead of relying on the kernel.
    asm volatile("fninit" : : : "memory");
    load_control_word(frame.caller_word);
    innermost_frame = frame.previous;
    throw_fault(static_cast<FaultKind>(frame.fault));
  }
  innermost_frame = &frame;
  load_control_word(kNormalControlWord);
  try {
    body(context);
    // The last x87 instruction of the body may still hold an unreported fault: it must
    // surface while this frame is innermost. Flags the body raised while masked must not
    // fault under a caller's word that unmasks them.
    prepare_control_word(frame.caller_word);
  } catch (...) {
    // The C++ exception wins over a fault still pending from before it was thrown.
    asm volatile("fnclex" : : : "memory");
    innermost_frame = frame.previous;
    load_control_word(frame.caller_word);
    throw;
  }
  innermost_frame = frame.previous;
  load_control_word(frame.caller_word);
}

}  // namespace detail
}  // namespace kvtf
