// Guarded calls against real faults: hand-written x87/x86 instructions in, typed Fault
// exceptions (or a crash, outside a guard) and the caller's restored x87 state out.
#include "platform/guarded_call.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <barrier>
#include <cfloat>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "platform/fpu_control.h"

namespace kvtf {
namespace {

// The operands live in memory at namespace scope, so each asm below reads them through an "m"
// operand and the faulting instruction is the one that runs, not something the compiler could
// fold.
const double kZero = 0.0;
const double kMinusOne = -1.0;
const double kThree = 3.0;
// DBL_TRUE_MIN is the smallest positive subnormal double, so loading it is a denormal operand for
// the x87.
const double kDenormalDouble = DBL_TRUE_MIN;
// Squaring LDBL_MAX overflows even the 80-bit range, and squaring LDBL_MIN falls below the
// smallest normal extended value.
const long double kHuge = LDBL_MAX;
const long double kTiny = LDBL_MIN;
const std::int32_t kIntZero = 0;
const std::int32_t kIntMinusOne = -1;
// Target of the narrowing store in overflow_on_last_store; the "=m" output keeps that store from
// being dropped.
double store_sink;

// Memory operands throughout: GNU as swaps the operands of register-only fdivp
// ("fld1; fldz; fdivp" computes 0/1 and does not fault).
void divide_by_zero() { asm volatile("fld1\n\tfdivl %0\n\tfstp %%st(0)" : : "m"(kZero)); }
// 0/0 is an invalid operation on the x87, not a zero divide, which is why its row expects
// InvalidOperation.
void zero_by_zero() { asm volatile("fldz\n\tfdivl %0\n\tfstp %%st(0)" : : "m"(kZero)); }
void sqrt_of_minus_one() { asm volatile("fldl %0\n\tfsqrt\n\tfstp %%st(0)" : : "m"(kMinusOne)); }
// The multiply overflows in st(0); the fstp that follows is a waiting instruction, so the fault is
// delivered inside the body.
void overflow_in_register() {
  asm volatile("fldt %0\n\tfmul %%st(0), %%st\n\tfstp %%st(0)" : : "m"(kHuge));
}
// The store is the body's last x87 instruction: only the guard's own fwait can see it.
void overflow_on_last_store() {
  // fstpl narrows LDBL_MAX to double, so the overflow is raised by the store itself rather than by
  // the load.
  asm volatile("fldt %1\n\tfstpl %0" : "=m"(store_sink) : "m"(kHuge));
}
void x87_stack_overflow() {
  // Nine pushes onto an eight-register stack: the ninth fld1 is a stack fault, reported as invalid
  // operation, and the trailing fwait delivers it inside the body.
  asm volatile("fld1\n\tfld1\n\tfld1\n\tfld1\n\tfld1\n\tfld1\n\tfld1\n\tfld1\n\tfld1\n\tfwait");
}
// Underflow, denormal and precision are masked by the normal word; a body may unmask them
// (after dropping the flags the caller left, as the guard keeps those it does not unmask).
void unmask(std::uint16_t mask) {
  // Only the requested bit is cleared; every other exception keeps the normal word's masking, so
  // unmask(kMaskUnderflow) still leaves precision and denormal masked.
  const std::uint16_t word = kNormalControlWord & ~mask;
  // This must come before the load: once the mask bit is clear, a flag the caller left set would
  // fault at the next waiting instruction.
  prepare_control_word(word);
  load_control_word(word);
}
void underflow_unmasked() {
  unmask(kMaskUnderflow);
  asm volatile("fldt %0\n\tfmul %%st(0), %%st\n\tfstp %%st(0)" : : "m"(kTiny));
}
void denormal_operand_unmasked() {
  unmask(kMaskDenormal);
  // Loading the subnormal alone raises the denormal-operand exception; no arithmetic is needed.
  asm volatile("fldl %0\n\tfstp %%st(0)" : : "m"(kDenormalDouble));
}
void inexact_unmasked() {
  unmask(kMaskPrecision);
  // 1/3 is not exact in binary, so the divide sets precision, which is now unmasked.
  asm volatile("fld1\n\tfdivl %0\n\tfstp %%st(0)" : : "m"(kThree));
}
void integer_divide_by_zero() {
  // cltd sign-extends eax into edx, giving the dividend edx:eax = 1; idivl writes both registers,
  // hence both clobbers.
  asm volatile("movl $1, %%eax\n\tcltd\n\tidivl %0" : : "m"(kIntZero) : "eax", "edx", "cc");
}
void integer_min_by_minus_one() {
  // INT_MIN / -1 would give +2^31, which does not fit in eax, so idiv raises the same divide error
  // as a zero divisor.
  asm volatile("movl $0x80000000, %%eax\n\tcltd\n\tidivl %0"
               : : "m"(kIntMinusOne) : "eax", "edx", "cc");
}
void into_after_signed_overflow() {
  // 0x7fffffff + 1 sets the overflow flag; into traps only while that flag is set, so nothing may
  // run between the add and into.
  asm volatile("movl $0x7fffffff, %%eax\n\taddl $1, %%eax\n\tinto" : : : "eax", "cc");
}

// PROT_NONE pages: [0] and [2] stay unregistered, [1] is registered for the whole run.
char* locked_pages() {
  // A function-local static: the pages are mapped and registered once for the process, and every
  // test and both threads share them.
  static char* pages = [] {
    // Three inaccessible pages in a row give the registered middle page neighbours directly below
    // and above it.
    void* p = mmap(nullptr, 3 * getpagesize(), PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // Without the mapping no case can run, so the process stops rather than continue with
    // MAP_FAILED.
    if (p == MAP_FAILED) std::abort();
    char* c = static_cast<char*>(p);
    // One page exactly: bytes 0 through getpagesize() - 1 of the middle page are inside, and every
    // byte of pages [0] and [2] is outside.
    register_guarded_region(c + getpagesize(), getpagesize());
    return c;
  }();
  return pages;
}
char* registered_page() { return locked_pages() + getpagesize(); }
// The load is written in assembly: the faults under test are the processor's, and a null
// load in C++ is undefined behaviour that a sanitizer reports before it reaches the processor.
char read_byte(const char* p) {
  char value;
  // p goes in a register and movb reads one byte through it; the "memory" clobber keeps the
  // compiler from moving the load.
  asm volatile("movb (%1), %0" : "=q"(value) : "r"(p) : "memory");
  return value;
}

void read_registered_first_byte() { read_byte(registered_page()); }
// The last byte inside the region, so the upper bound of the registration is exercised as well as
// the lower.
void read_registered_last_byte() { read_byte(registered_page() + getpagesize() - 1); }
void write_registered() { *static_cast<volatile char*>(registered_page() + 100) = 1; }
// Calling into a PROT_NONE page makes the instruction fetch itself fault, a third kind of access
// after read and write.
void execute_registered() { reinterpret_cast<void (*)()>(registered_page())(); }

// The current word without its reserved bits.
std::uint16_t current_word() { return control_word_bits(read_control_word()); }

// One row of expectations: a trace name, the function that faults, and the kind, dynamic type and
// what() text the caught Fault must carry.
struct FaultCase {
  const char* name;
  void (*raise)();
  FaultKind kind;
  // Held by pointer because std::type_info cannot be copied; it is compared with typeid of the
  // caught reference.
  const std::type_info* type;
  const char* text;
};

// Sixteen rows; the two-thread test picks them by round plus an offset, so their order decides
// which cases meet.
const FaultCase kFaultCases[] = {
    {"1/0", divide_by_zero, FaultKind::DivisionByZero, &typeid(DivisionByZero),
     "division by zero"},
    {"0/0", zero_by_zero, FaultKind::InvalidOperation, &typeid(InvalidOperation),
     "invalid operation"},
    {"sqrt(-1)", sqrt_of_minus_one, FaultKind::InvalidOperation, &typeid(InvalidOperation),
     "invalid operation"},
    {"x87 stack overflow", x87_stack_overflow, FaultKind::InvalidOperation,
     &typeid(InvalidOperation), "invalid operation"},
    {"max*max", overflow_in_register, FaultKind::Overflow, &typeid(Overflow), "overflow"},
    {"max stored as double, pending at return", overflow_on_last_store, FaultKind::Overflow,
     &typeid(Overflow), "overflow"},
    {"min*min, underflow unmasked", underflow_unmasked, FaultKind::Underflow,
     &typeid(Underflow), "underflow"},
    // The kernel reports a denormal operand as FPE_FLTUND and inexact as FPE_FLTRES.
    {"denormal operand unmasked", denormal_operand_unmasked, FaultKind::Underflow,
     &typeid(Underflow), "underflow"},
    {"1/3, precision unmasked", inexact_unmasked, FaultKind::InvalidOperation,
     &typeid(InvalidOperation), "invalid operation"},
    {"idiv by 0", integer_divide_by_zero, FaultKind::IntegerDivisionByZero,
     &typeid(IntegerDivisionByZero), "integer division by zero"},
    // #DE does not tell a zero divisor from a quotient overflow; the kernel says FPE_INTDIV.
    {"idiv INT_MIN by -1", integer_min_by_minus_one, FaultKind::IntegerDivisionByZero,
     &typeid(IntegerDivisionByZero), "integer division by zero"},
    {"into after overflow", into_after_signed_overflow, FaultKind::IntegerOverflow,
     &typeid(IntegerOverflow), "integer overflow"},
    {"read first byte of registered page", read_registered_first_byte,
     FaultKind::AccessViolation, &typeid(AccessViolation), "access violation"},
    {"read last byte of registered page", read_registered_last_byte,
     FaultKind::AccessViolation, &typeid(AccessViolation), "access violation"},
    {"write registered page", write_registered, FaultKind::AccessViolation,
     &typeid(AccessViolation), "access violation"},
    {"call into registered page", execute_registered, FaultKind::AccessViolation,
     &typeid(AccessViolation), "access violation"},
};

// The kind a guarded run of `c` threw, or nothing. With `meet`, the body first waits
// until the other thread is inside its own guard too.
std::optional<FaultKind> fault_of(const FaultCase& c, std::barrier<>* meet = nullptr) {
  // A body that returns normally yields nullopt, which never equals an expected kind, so a missing
  // fault counts as wrong_kind.
  try {
    guarded([&] {
      // The wait sits inside the guarded body, so both threads are already inside a guard before
      // either one faults.
      if (meet != nullptr) meet->arrive_and_wait();
      c.raise();
    });
  } catch (const Fault& f) {
    return f.kind();
  }
  return std::nullopt;
}

class GuardedCall : public ::testing::Test {
 protected:
  // Maps and registers the pages before any body runs, so the first registration never happens
  // inside a guard.
  void SetUp() override { locked_pages(); }
};

TEST_F(GuardedCall, EachFaultSurfacesAsItsTypedException) {
  for (const FaultCase& c : kFaultCases) {
    SCOPED_TRACE(c.name);
    try {
      // ADD_FAILURE on the next line is reached only when guarded returned, meaning the body did
      // not fault.
      guarded(c.raise);
      ADD_FAILURE() << "no fault";
    } catch (const Fault& f) {
      EXPECT_EQ(f.kind(), c.kind);
      EXPECT_EQ(typeid(f), *c.type);
      EXPECT_STREQ(f.what(), c.text);
    }
    // Checked after every exit by a fault, so a guard that left its state set would show on the
    // very next row.
    EXPECT_FALSE(inside_guard());
  }
}

TEST_F(GuardedCall, TwoThreadsFaultingAtOnceEachGetTheirOwnKind) {
  constexpr int kRounds = 500;
  constexpr std::size_t kCases = std::size(kFaultCases);
  std::atomic<int> wrong_kind{0}, wrong_word{0};
  std::barrier<> meet(2);
  auto run = [&](std::size_t offset) {
    // Each thread records its own word first and checks it after every round; a guard that
    // restored the wrong thread's word shows up as wrong_word.
    const std::uint16_t caller_word = read_control_word();
    for (int round = 0; round < kRounds; ++round) {
      // With 16 rows and offsets 0 and 8, round 0 runs "1/0" on the main thread against "1/3,
      // precision unmasked" on the other.
      const FaultCase& c = kFaultCases[(round + offset) % kCases];
      if (fault_of(c, &meet) != c.kind) ++wrong_kind;
      if (read_control_word() != caller_word) ++wrong_word;
    }
  };
  // The second thread runs under a different caller word than the main thread.
  std::thread other([&] {
    // A word that truncates and masks three exceptions, so the other thread's caller word differs
    // from the main thread's.
    ControlWordScope word(kTruncatingControlWord | kMaskInvalid | kMaskZeroDivide | kMaskOverflow);
    run(kCases / 2);
  });
  run(0);
  // The counters are read only after join, once both loops have finished.
  other.join();
  EXPECT_EQ(wrong_kind, 0);
  EXPECT_EQ(wrong_word, 0);
}

TEST_F(GuardedCall, InnerFaultIsCaughtInsideTheOuterBodyWhichContinues) {
  std::vector<std::string> trace;
  std::uint16_t outer_word_after_inner = 0;
  bool pending_inner_ran = false;
  try {
    guarded([&] {
      try {
        guarded(divide_by_zero);
      } catch (const DivisionByZero&) {
        trace.push_back("inner division by zero");
      }
      // Read after the inner guard left by a fault; it must be the normal word again, as checked
      // below.
      outer_word_after_inner = current_word();
      try {
        // The fault two guards deep unwinds through the middle guard to this catch inside the
        // outer body.
        guarded([&] { guarded(read_registered_first_byte); });
      } catch (const AccessViolation&) {
        trace.push_back("access violation two levels down");
      }
      trace.push_back("outer continues");
      // A fault the outer body leaves pending belongs to the outer guard, not the next one.
      overflow_on_last_store();
      // The expectations require that this body never runs: the pending overflow surfaces as
      // Overflow, caught outside the outer guard, before the flag is set.
      guarded([&] { pending_inner_ran = true; });
      trace.push_back("not reached");
    });
  } catch (const Overflow&) {
    trace.push_back("outer overflow");
  }
  EXPECT_EQ(trace, (std::vector<std::string>{"inner division by zero",
                                             "access violation two levels down",
                                             "outer continues", "outer overflow"}));
  EXPECT_EQ(outer_word_after_inner, kNormalControlWord);
  EXPECT_FALSE(pending_inner_ran);
  EXPECT_FALSE(inside_guard());
}

// True when all eight x87 registers are empty (fxsave's abridged tag byte is 0).
bool x87_stack_empty() {
  // fxsave needs a 512-byte, 16-byte-aligned area; byte 4 holds one tag bit per register, set
  // while that register is in use.
  alignas(16) unsigned char area[512];
  asm volatile("fxsave %0" : "=m"(area));
  return area[4] == 0;
}

TEST_F(GuardedCall, CallerControlWordIsRestoredOnEveryWayOut) {
  enum class Exit { Return, Fault, CppException };
  struct Row {
    std::uint16_t caller_word;
    Exit exit;
  };
  const std::uint16_t kMaskedTruncating = 0x0F7F;
  const Row rows[] = {
      {kLinuxDefaultControlWord, Exit::Return}, {kLinuxDefaultControlWord, Exit::Fault},
      {kLinuxDefaultControlWord, Exit::CppException}, {kTruncatingControlWord, Exit::Return},
      {kTruncatingControlWord, Exit::Fault},    {kTruncatingControlWord, Exit::CppException},
      {kMaskedTruncating, Exit::Return},        {kMaskedTruncating, Exit::Fault},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << row.caller_word << " exit "
                                    << static_cast<int>(row.exit));
    std::uint16_t body_word = 0, after = 0;
    bool stack_empty = false;
    std::string outcome;
    {
      // The scope loads the row's word for this block only and puts the test's own word back
      // afterwards, so one row cannot leak into the next.
      ControlWordScope caller(row.caller_word);
      try {
        guarded([&] {
          body_word = current_word();
          if (row.exit == Exit::Fault) {
            // Values left on the stack before the fault; the x87_stack_empty check requires the
            // guard to discard them.
            asm volatile("fld1\n\tfld1\n\tfld1");  // leftovers the fault must not leak
            divide_by_zero();
          }
          if (row.exit == Exit::CppException) throw std::runtime_error("from the body");
        });
        outcome = "returned";
      } catch (const DivisionByZero&) {
        outcome = "fault";
      } catch (const std::runtime_error& e) {
        outcome = e.what();
      }
      // Read while the caller scope is still active, so it is compared with the row's word, both
      // passed through control_word_bits.
      after = current_word();
      stack_empty = x87_stack_empty();
    }
    EXPECT_EQ(body_word, kNormalControlWord);
    EXPECT_EQ(after, control_word_bits(row.caller_word));
    EXPECT_TRUE(stack_empty);
    EXPECT_EQ(outcome, row.exit == Exit::Return  ? "returned"
                       : row.exit == Exit::Fault ? "fault"
                                                 : "from the body");
    EXPECT_FALSE(inside_guard());
  }
}

long double one_plus_one() {
  long double r;
  // faddp is a waiting instruction, so any exception left pending and unmasked would be delivered
  // here instead of yielding 2.
  asm volatile("fld1\n\tfld1\n\tfaddp" : "=t"(r));
  return r;
}

TEST_F(GuardedCall, FlagsRaisedWhileMaskedNeverFaultLater) {
  struct Row {
    const char* name;
    long double (*run)();
  };
  const Row rows[] = {
      {"caller faulted while masked, then calls a guard",
       [] {
         // The Linux default word masks everything, so these three only set sticky flags, which
         // the following guard must not turn into a fault.
         ControlWordScope masked(kLinuxDefaultControlWord);
         divide_by_zero();
         zero_by_zero();
         overflow_in_register();
         return guarded(one_plus_one);
       }},
      {"body faults inside a masked scope, then goes on",
       [] {
         return guarded([] {
           {
             ControlWordScope masked(kLinuxDefaultControlWord);
             divide_by_zero();
             overflow_in_register();
           }
           return one_plus_one();
         });
       }},
      {"body underflows while masked, its caller unmasks underflow",
       [] {
         // The caller unmasks underflow while the body runs under the normal word, where underflow
         // is masked, so the body's underflow only sets a flag.
         ControlWordScope caller(kNormalControlWord & ~kMaskUnderflow);
         guarded([] {
           asm volatile("fldt %0\n\tfmul %%st(0), %%st\n\tfstp %%st(0)" : : "m"(kTiny));
         });
         // The first x87 work after the caller's word is back; the flag from the body must not
         // fault here.
         return one_plus_one();
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    long double r = 0;
    // r stays 0 if run throws, so a throwing row also fails the value check.
    EXPECT_NO_THROW(r = row.run());
    EXPECT_EQ(r, 2.0L);
  }
}

TEST_F(GuardedCall, ValueAndCppExceptionPassThrough) {
  EXPECT_EQ(guarded([] { return 42; }), 42);
  const auto const_body = [] { return std::string("const callable"); };
  EXPECT_EQ(guarded(const_body), "const callable");
  // A C++ exception leaves the guard with its own type, not wrapped in a Fault.
  EXPECT_THROW(guarded([]() -> int { throw std::out_of_range("body"); }), std::out_of_range);
  EXPECT_FALSE(inside_guard());
}

// Crashes stay crashes: the handler must not swallow a fault it does not own.
void no_core_dump() {
  // A zero core-size limit, so a child killed by its signal writes no core file.
  const rlimit none{0, 0};
  setrlimit(RLIMIT_CORE, &none);
}

struct CrashCase {
  const char* name;
  void (*crash)();
  int signal;
};

const CrashCase kCrashCases[] = {
    {"x87 zero divide outside any guard",
     [] {
       // The empty call makes sure the handlers are installed before the fault, so the crash shows
       // they pass on a fault outside any guard.
       guarded([] {});  // handlers are installed
       // Loads the normal word outside a guard, so the zero divide traps rather than only setting
       // a flag.
       load_control_word(kNormalControlWord);
       divide_by_zero();
     },
     SIGFPE},
    {"idiv by 0 outside any guard",
     [] {
       guarded([] {});
       integer_divide_by_zero();
     },
     SIGFPE},
    {"read of an unregistered page just below a registered one",
     [] { guarded([] { read_byte(locked_pages()); }); }, SIGSEGV},
    {"read of an unregistered page just above a registered one",
     [] { guarded([] { read_byte(locked_pages() + 2 * getpagesize()); }); }, SIGSEGV},
    {"read of a page after it was unregistered",
     [] {
       // This runs in the death-test child only, so the registration seen by the later tests is
       // unaffected.
       unregister_guarded_region(registered_page(), getpagesize());
       guarded(read_registered_first_byte);
     },
     SIGSEGV},
    {"null read inside a guard", [] { guarded([] { read_byte(nullptr); }); }, SIGSEGV},
};

TEST_F(GuardedCall, FaultsItDoesNotOwnCrashAsUsual) {
  // The threadsafe style re-runs the test binary for each death test instead of forking the
  // current process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const CrashCase& c : kCrashCases) {
    SCOPED_TRACE(c.name);
    // An empty pattern accepts any output; only the signal that killed the child is checked.
    EXPECT_EXIT(
        {
          no_core_dump();
          c.crash();
        },
        testing::KilledBySignal(c.signal), "");
  }
}

TEST(GuardedRegions, RegisteringTwiceNeedsTwoUnregistrations) {
  const long page = getpagesize();
  void* p = mmap(nullptr, page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(p, MAP_FAILED);
  register_guarded_region(p, page);
  register_guarded_region(p, page);
  // Registrations are counted: after one of two unregistrations the page is still registered, so
  // the read below still throws AccessViolation.
  unregister_guarded_region(p, page);
  EXPECT_THROW(guarded([&] { read_byte(static_cast<char*>(p)); }), AccessViolation);
  // The second unregistration balances the count before the page is unmapped.
  unregister_guarded_region(p, page);
  munmap(p, page);
}

}  // namespace
}  // namespace kvtf
