// Tests of the run-time routines. In: arguments loaded as generated code loads them (x87
// stack, EAX, pushed address and count), each call guarded; out: results against long
// double references, plus the registers, stack pointer and x87 depth each routine must keep.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/codegen/routines.h"
#include "platform/extended10.h"
#include "platform/fpu_control.h"
#include "platform/guarded_call.h"
#include "platform/length_prefixed_array.h"
#include "tests/engine/fixtures/hyperbolic_reference.h"

namespace {

// The record routine_call_harness.S reads and fills.
struct RoutineCall {
  // Index into in/out (a Reg value) of the register the call goes through; call() stores the
  // routine's entry address in that slot of in.
  std::uint32_t via;
  // How many x87 registers below the arguments call() expects to still hold the sentinel after the
  // routine returns; it is computed as 8 minus the arguments minus the routine's allowed depth.
  std::uint32_t fill;
  // Number of real arguments in real, at most two.
  std::uint32_t reals;
  // 2 when a list address and count are pushed for the call, 0 otherwise (the record is
  // zero-initialised).
  std::uint32_t pushes;
  std::uint32_t pushed[2];  // pushed in this order: count, then address
  // Register values before the call, indexed by Reg; out holds the same registers after it, for
  // the comparison in call().
  std::uint32_t in[7];      // EAX EBX ECX EDX ESI EDI EBP
  std::uint32_t out[7];
  // Stack pointer before and after the call; call() requires the two to be equal.
  std::uint32_t esp_before;
  std::uint32_t esp_after;
  // Value call() expects in ST(1)..ST(fill) afterwards, so any write below the arguments shows.
  long double sentinel;
  long double real[2];      // the first argument first
  long double values[9];    // ST(0), ST(1), ... after the call
  // The 28-byte x87 environment in the 32-bit protected-mode layout: the control word is at byte 0
  // and the tag word at bytes 8 and 9.
  std::uint8_t env[28];
};
// The offsets are fixed because the harness addresses the record by them. Each field follows the
// last with no padding, for example real at 100 = sentinel at 88 plus 12, values at 124 = 100 + 2
// * 12, and env at 232 = 124 + 9 * 12.
static_assert(offsetof(RoutineCall, fill) == 4 && offsetof(RoutineCall, reals) == 8);
static_assert(offsetof(RoutineCall, pushes) == 12 && offsetof(RoutineCall, pushed) == 16);
static_assert(offsetof(RoutineCall, in) == 24 && offsetof(RoutineCall, out) == 52);
static_assert(offsetof(RoutineCall, esp_before) == 80 && offsetof(RoutineCall, esp_after) == 84);
static_assert(offsetof(RoutineCall, sentinel) == 88 && offsetof(RoutineCall, real) == 100);
static_assert(offsetof(RoutineCall, values) == 124 && offsetof(RoutineCall, env) == 232);
// The layout above assumes the 12-byte long double of the 32-bit x86 ABI, which holds the 10-byte
// x87 value plus padding.
static_assert(sizeof(long double) == 12);

}  // namespace

// Assembly entry with C linkage that loads the record's inputs, makes the call and writes the
// outputs back into the same record.
extern "C" void kvtf_test_call_routine(RoutineCall* call);

namespace {

using kvtf::Extended10;
using kvtf::FaultKind;

// The order must match the in/out slots of RoutineCall and kRegNames, since a Reg is used directly
// as their index and as a bit position.
enum Reg : unsigned { kEax, kEbx, kEcx, kEdx, kEsi, kEdi, kEbp };
constexpr const char* kRegNames[] = {"EAX", "EBX", "ECX", "EDX", "ESI", "EDI", "EBP"};
// Mask of one register for Routine::may_change, e.g. bit(kEcx) = 4.
constexpr unsigned bit(Reg r) { return 1u << r; }

// How generated code calls a routine: the register it calls through, the registers its
// row lets it change, and the x87 registers its row allows beyond the arguments.
struct Routine {
  // Label used in every failure message.
  const char* name;
  // Address placed in the via register before the call.
  void (*entry)();
  Reg via;
  // Mask of registers whose out value may differ from in; call() checks every other register.
  unsigned may_change;
  // x87 registers the routine may use beyond its arguments; a larger depth leaves fewer sentinel
  // slots to check.
  int depth;
};

// The common convention for one-real routines: called through EAX, may change only EAX, may use
// two extra x87 registers.
constexpr Routine real1(const char* name, void (*entry)()) {
  return {name, entry, kEax, bit(kEax), 2};
}

const Routine kExp = real1("exp", kvtf_rt_exp);
const Routine kSinh = real1("sinh", kvtf_rt_sinh);
const Routine kCosh = real1("cosh", kvtf_rt_cosh);
const Routine kTanh = real1("tanh", kvtf_rt_tanh);
const Routine kCotanh = real1("cotanh", kvtf_rt_cotanh);
const Routine kArcsinh = real1("arcsinh", kvtf_rt_arcsinh);
const Routine kArccosh = real1("arccosh", kvtf_rt_arccosh);
const Routine kArctanh = real1("arctanh", kvtf_rt_arctanh);
const Routine kArccotanh = real1("arccotanh", kvtf_rt_arccotanh);
const Routine kHalfExpm1 = real1("half_expm1", kvtf_rt_half_expm1);
const Routine kArcsin = real1("arcsin", kvtf_rt_arcsin);
const Routine kArccos = real1("arccos", kvtf_rt_arccos);
// sign keeps AX although it is called through EAX.
const Routine kSign{"sign", kvtf_rt_sign, kEax, 0, 0};
// logn takes two reals and may use one more register, so its fill is 8 - 2 - 1 = 5.
const Routine kLogn{"logn", kvtf_rt_logn, kEax, bit(kEax), 1};
const Routine kFpwr{"fpwr", kvtf_rt_fpwr, kEax, bit(kEax) | bit(kEcx) | bit(kEdx), 1};
const Routine kFpwrAlt{"fpwr_alt", kvtf_rt_fpwr_alt, kEax, bit(kEax) | bit(kEcx) | bit(kEdx), 1};
const Routine kFroot{"froot", kvtf_rt_froot, kEax, bit(kEax) | bit(kEbx), 1};
// The integer exponent arrives in EAX (call_int sets it), so the entry goes through ECX; with via
// = EAX the entry address would overwrite the exponent.
const Routine kIpwr{"ipwr", kvtf_rt_ipwr, kEcx, bit(kEax) | bit(kEcx) | bit(kEdx), 1};
const Routine kIpwrAlt{"ipwr_alt", kvtf_rt_ipwr_alt, kEcx, bit(kEax) | bit(kEcx) | bit(kEdx), 1};
// The degree is in EAX, so the call goes through EBX, and EBX and EAX are the registers it may
// change.
const Routine kIroot{"iroot", kvtf_rt_iroot, kEbx, bit(kEax) | bit(kEbx), 2};
// Called through EDX here so that the check covers ECX, which fact leaves alone.
const Routine kFact{"fact", kvtf_rt_fact, kEdx, bit(kEax) | bit(kEdx), 1};

// The element address travels in EAX, so the call goes through ECX, and only ECX may change: EAX
// must come back holding the address.
constexpr Routine array_routine(const char* name, void (*entry)()) {
  return {name, entry, kEcx, bit(kEcx), 2};
}
// List routines get the address and count on the stack, so EAX is free to carry the entry.
constexpr Routine list_routine(const char* name, void (*entry)()) {
  return {name, entry, kEax, bit(kEax), 2};
}

// One call's inputs: up to two reals for the x87 stack, an optional EAX value, and an optional
// pushed list.
struct Args {
  std::vector<long double> reals;
  std::optional<std::uint32_t> eax;
  std::optional<std::pair<const void*, std::int32_t>> list;  // address, count
};

// Counts non-empty x87 registers from the tag word, two bits per physical register with 3 meaning
// empty; e.g. tags 0xFFF0 give 2.
int x87_values_in_use(const RoutineCall& call) {
  const unsigned tags = call.env[8] | (call.env[9] << 8);
  int used = 0;
  for (int r = 0; r < 8; ++r) used += ((tags >> (2 * r)) & 3) != 3;
  return used;
}

// Calls `r` guarded; a fault propagates as kvtf::Fault. Checks the conventions every
// call must keep and returns ST(0).
long double call(const Routine& r, const Args& args) {
  // Zero-initialised, so pushes and the unused pushed, real and out slots start at 0.
  RoutineCall rec{};
  rec.via = r.via;
  rec.reals = static_cast<std::uint32_t>(args.reals.size());
  // For exp (one real, depth 2) this is 8 - 1 - 2 = 5: five sentinel slots, then the argument,
  // leaving room for the routine's two extra registers.
  rec.fill = 8 - rec.reals - static_cast<std::uint32_t>(r.depth);
  for (std::size_t i = 0; i < args.reals.size(); ++i) rec.real[i] = args.reals[i];
  // A distinct value per register, so a routine that swaps or clobbers a register it must keep is
  // caught.
  for (unsigned i = 0; i < 7; ++i) rec.in[i] = 0x5EED0000u + 0x1111u * i;
  if (args.eax) rec.in[kEax] = *args.eax;
  // Written after the EAX argument, so for routines called through EAX the entry address takes
  // that slot.
  rec.in[r.via] = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(r.entry));
  if (args.list) {
    rec.pushes = 2;
    // The count goes into pushed[0], which is pushed first; the address is pushed second.
    rec.pushed[0] = static_cast<std::uint32_t>(args.list->second);
    rec.pushed[1] = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(args.list->first));
  }
  rec.sentinel = -7654.321L;

  // If the routine faults, the exception leaves call() here and none of the checks below run.
  kvtf::guarded([&] { kvtf_test_call_routine(&rec); });

  // Only registers outside may_change are compared; the via register is compared too unless the
  // routine's row lets it change.
  for (unsigned i = 0; i < 7; ++i) {
    if ((r.may_change & (1u << i)) == 0) {
      EXPECT_EQ(rec.out[i], rec.in[i]) << r.name << " changed " << kRegNames[i];
    }
  }
  EXPECT_EQ(rec.esp_after, rec.esp_before) << r.name << " left ESP moved";
  // After the call the sentinels plus the single result are in use: the arguments must have been
  // consumed and any extra registers freed.
  EXPECT_EQ(x87_values_in_use(rec), static_cast<int>(rec.fill) + 1)
      << r.name << " left a wrong x87 depth";
  // Starts at 1 because ST(0) is the result; ST(1)..ST(fill) are the sentinel slots.
  for (unsigned k = 1; k <= rec.fill; ++k) {
    EXPECT_TRUE(Extended10(rec.values[k]).same_bits(Extended10(rec.sentinel)))
        << r.name << " changed the x87 register below its arguments at ST(" << k << ")";
  }
  // The control word is the first two bytes of the saved environment; it is copied out because env
  // is a byte array.
  std::uint16_t control_word;
  std::memcpy(&control_word, rec.env, 2);
  EXPECT_EQ(kvtf::control_word_bits(control_word), kvtf::kNormalControlWord)
      << r.name << " changed the control word";
  // The result the routine left in ST(0).
  return rec.values[0];
}

// Real arguments only: EAX keeps its seed value and nothing is pushed.
long double call_real(const Routine& r, std::vector<long double> reals) {
  return call(r, {std::move(reals), std::nullopt, std::nullopt});
}
// The integer goes in EAX as its 32-bit two's-complement pattern, e.g. -2 as 0xFFFFFFFE.
long double call_int(const Routine& r, std::vector<long double> reals, std::int32_t n) {
  return call(r, {std::move(reals), static_cast<std::uint32_t>(n), std::nullopt});
}
// No reals: the routine reads everything through the element address in EAX.
long double call_array(const Routine& r, const void* element0) {
  return call(r, {{}, static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(element0)),
                  std::nullopt});
}
// The count is passed as the routine sees it; it need not match the count stored before the
// values.
long double call_list(const Routine& r, const Extended10* values, std::int32_t count) {
  return call(r, {{}, std::nullopt, std::make_pair(static_cast<const void*>(values), count)});
}

// tolerance 0: the same bits (so -0 differs from +0); otherwise relative.
void expect_value(long double got, long double want, long double tolerance, const std::string& what) {
  // Bitwise comparison, so a result of -0 fails against +0 and any NaN payload must match.
  if (tolerance == 0) {
    EXPECT_TRUE(Extended10(got).same_bits(Extended10(want)))
        << what << ": got " << static_cast<double>(got) << ", want " << static_cast<double>(want);
  } else {
    // A relative bound: when want is 0 only an exact 0 passes, whatever the tolerance.
    EXPECT_LE(std::fabs(got - want), tolerance * std::fabs(want))
        << what << ": got " << static_cast<double>(got) << ", want " << static_cast<double>(want);
  }
}

// Relative error of about 2^-56 at most, a few units in the last place of the 64-bit significand.
constexpr long double kTol = 1e-17L;
// Passing exactly 0 selects the bitwise comparison in expect_value.
constexpr long double kExact = 0;

// Builds a readable call label, e.g. text(kExp, {1}) gives "exp(1.000000)"; the last comma is
// replaced by the closing parenthesis.
std::string text(const Routine& r, std::initializer_list<long double> args) {
  std::string s = std::string(r.name) + "(";
  for (long double a : args) s += std::to_string(static_cast<double>(a)) + ",";
  s.back() = ')';
  return s;
}

// --- one real argument ----------------------------------------------------------------

TEST(RunTimeRoutines, OneRealArgumentAgreesWithLibm) {
  // pi to full long double precision, for the arcsin and arccos endpoints.
  const long double pi = std::acos(-1.0L);
  struct Case {
    const Routine& r;
    long double x;
    long double want;
    long double tolerance;
  };
  const Case cases[] = {
      {kExp, 0, 1, kExact},
      {kExp, 1, std::exp(1.0L), kTol},
      {kExp, -3.5L, std::exp(-3.5L), kTol},
      {kExp, 1e-3L, std::exp(1e-3L), kTol},
      {kExp, 100, std::exp(100.0L), kTol},
      {kSinh, 0.75L, std::sinh(0.75L), kTol},
      {kSinh, -2, std::sinh(-2.0L), kTol},
      {kSinh, 10, std::sinh(10.0L), kTol},
      {kCosh, 0.75L, std::cosh(0.75L), kTol},
      {kCosh, -2, std::cosh(-2.0L), kTol},
      {kCosh, 0, 1, kExact},
      {kTanh, 0.5L, std::tanh(0.5L), kTol},
      {kTanh, -3, std::tanh(-3.0L), kTol},
      {kTanh, 20, std::tanh(20.0L), kTol},
      {kCotanh, 1.25L, 1 / std::tanh(1.25L), kTol},
      {kCotanh, -0.5L, 1 / std::tanh(-0.5L), kTol},
      {kArcsinh, 0.5L, std::asinh(0.5L), kTol},
      {kArcsinh, -3, std::asinh(-3.0L), kTol},
      {kArcsinh, 1000, std::asinh(1000.0L), kTol},
      // x + sqrt(x^2 + 1) cancels for negative x: the sign is taken off first.
      {kArcsinh, -1e10L, std::asinh(-1e10L), kTol},
      {kArcsinh, -1e300L, std::asinh(-1e300L), kTol},
      {kArcsinh, -0.0L, 0, kExact},
      // Where x^2 overflows: ln(2|x|).
      {kArcsinh, 1e4000L, std::asinh(1e4000L), kTol},
      {kArcsinh, -1e4000L, std::asinh(-1e4000L), kTol},
      {kArccosh, 1e4000L, std::acosh(1e4000L), kTol},
      // Past the point where e^|x| - 1 overflows, e^|x| / 2 does not yet.
      {kSinh, -11357, std::sinh(-11357.0L), 114 * kTol},
      {kCosh, 11357, std::cosh(11357.0L), 114 * kTol},
      {kTanh, 1e4000L, 1, kExact},
      {kCotanh, -1e4000L, -1, kExact},
      {kTanh, 23, 1, kExact},
      // -0 is not below 0: the odd functions give +0.
      {kSinh, -0.0L, 0, kExact},
      {kTanh, -0.0L, 0, kExact},
      {kArctanh, -0.0L, 0, kExact},
      {kArccosh, 1, 0, kExact},
      {kArccosh, 2, std::acosh(2.0L), kTol},
      {kArccosh, 1000, std::acosh(1000.0L), kTol},
      {kArctanh, 0.3L, std::atanh(0.3L), kTol},
      {kArctanh, -0.6L, std::atanh(-0.6L), kTol},
      {kArctanh, 0.99L, std::atanh(0.99L), kTol},
      {kArccotanh, 2, std::atanh(0.5L), kTol},
      {kArccotanh, -3, std::atanh(-1.0L / 3), kTol},
      {kArccotanh, 1.01L, std::atanh(1 / 1.01L), kTol},
      {kArcsin, 0.5L, std::asin(0.5L), kTol},
      {kArcsin, -1, -pi / 2, kTol},
      {kArcsin, 0.99L, std::asin(0.99L), kTol},
      {kArccos, 0.5L, std::acos(0.5L), kTol},
      {kArccos, -0.8L, std::acos(-0.8L), kTol},
      {kArccos, -1, pi, kTol},
      {kArccos, 0, pi / 2, kTol},
      {kArccos, 1, 0, kExact},
  };
  // Each case goes through the full call checks before its value is compared.
  for (const Case& c : cases) expect_value(call_real(c.r, {c.x}), c.want, c.tolerance, text(c.r, {c.x}));
}

// The hyperbolic routines at the 40-digit references, through the harness: every path
// (F2XM1 or the two-power kernel, FYL2XP1 or FYL2X, saturated, beyond 2^32) within the
// two registers of the rows, raising the faults of the reference.
TEST(RunTimeRoutines, HyperbolicFamilyAgreesWithTheReferenceOnEveryPath) {
  // Maps the function names used in the fixture rows to the routines under test.
  const std::pair<const char*, const Routine*> routines[] = {
      {"sinh", &kSinh},       {"cosh", &kCosh},       {"tanh", &kTanh},       {"cotanh", &kCotanh},
      {"arcsinh", &kArcsinh}, {"arccosh", &kArccosh}, {"arctanh", &kArctanh}, {"arccotanh", &kArccotanh},
  };
  // The fixture path is built from the compile-time fixture directory.
  const auto rows = kvtf::testing::load_hyperbolic_reference(KVTF_ENGINE_FIXTURES "/hyperbolic_reference.txt");
  int checked = 0;
  // Names are distinct, so each row matches at most one routine.
  for (const auto& r : rows) {
    for (const auto& [name, routine] : routines) {
      if (r.function != name) continue;
      ++checked;
      try {
        const long double got = call_real(*routine, {r.x});
        // Reaching here means no fault; the row must then carry a reference value.
        ASSERT_TRUE(r.value) << r.where() << ": no fault";
        EXPECT_LE(std::fabs(got - *r.value), r.tolerance()) << r.where() << ": got " << static_cast<double>(got);
      } catch (const kvtf::Fault& fault) {
        // A fault is only acceptable when the row has no value, and then its kind must match the
        // row's.
        EXPECT_FALSE(r.value) << r.where() << ": " << fault.what();
        if (!r.value) EXPECT_EQ(fault.kind(), r.fault) << r.where() << ": " << fault.what();
      }
    }
  }
  // Every fixture row must name one of the eight routines, or the count falls short.
  EXPECT_EQ(checked, static_cast<int>(rows.size()));
}

// The value sinh and cosh share: sign(x)(e^|x| - 1)/2, finite as far as cosh is.
TEST(RunTimeRoutines, HalfExpm1IsTheSignedHalfOfExpm1) {
  // Values from tiny to the edge of overflow, of both signs.
  const long double cases[] = {1e-300L, -1e-12L, 3e-9L, -0.3L, 1, 22.5L, -23, 25, 1000, 11357};
  for (long double x : cases) {
    // The reference takes expm1 of |x| and then restores the sign, as the routine's contract says.
    const long double want = std::copysign(std::expm1(std::fabs(x)) / 2, x);
    // The tolerance widens above |x| = 100 with the error of the large exponent, e.g. 1.1357e-15
    // at x = 11357.
    expect_value(call_real(kHalfExpm1, {x}), want, 1e-17L * std::fmax(1.0L, std::fabs(x) / 100),
                 text(kHalfExpm1, {x}));
  }
  // -0 must give +0, checked bitwise.
  expect_value(call_real(kHalfExpm1, {-0.0L}), 0, kExact, "half_expm1(-0)");
  // One past the last finite case: e^11358 / 2 is beyond the extended range.
  EXPECT_THROW(call_real(kHalfExpm1, {11358}), kvtf::Overflow);
}

TEST(RunTimeRoutines, SignIsMinusOneZeroOrOne) {
  const long double inf = INFINITY;
  // The tiny values are subnormal yet still give ±1; both zeros give 0.
  const std::pair<long double, long double> cases[] = {
      {3.5L, 1}, {1e-4000L, 1}, {inf, 1}, {-2, -1}, {-1e-4000L, -1}, {-inf, -1}, {0.0L, 0}, {-0.0L, 0},
  };
  // EXPECT_EQ treats -0 and +0 as equal, so the sign of a zero result is not checked here.
  for (auto [x, want] : cases) EXPECT_EQ(call_real(kSign, {x}), want) << text(kSign, {x});
}

// --- two real arguments: the first in ST(1), the second in ST(0) -------------------------

TEST(RunTimeRoutines, LognIsTheLogarithmOfTheSecondArgumentToTheFirst) {
  // Each tuple is base, argument, expected logarithm, tolerance; e.g. base 0.5 of 8 is -3.
  const std::tuple<long double, long double, long double, long double> cases[] = {
      {2, 8, 3, kExact},
      {0.5L, 8, -3, kExact},
      {10, 1000, std::log10(1000.0L), kTol},
      {3, 0.1L, std::log(0.1L) / std::log(3.0L), kTol},
      {7.5L, 1, 0, kExact},
  };
  for (auto [a, x, want, tolerance] : cases) {
    expect_value(call_real(kLogn, {a, x}), want, tolerance, text(kLogn, {a, x}));
  }
}

// y is the exponent or degree; integer routines receive it truncated to int32.
struct PowerCase {
  long double x;
  long double y;
  long double want;
  long double tolerance;
};

TEST(RunTimeRoutines, RealPowerBothVariants) {
  const PowerCase cases[] = {
      {2, 10, 1024, kExact},
      {-2, 3, -8, kExact},
      {-2, -3, -0.125L, kExact},
      {3, 40, std::pow(3.0L, 40), kExact},  // 64 significant bits, every square exact
      {0, 0, 1, kExact},
      {-7.5L, 0, 1, kExact},
      {5, -0.0L, 1, kExact},
      {0, 3, 0, kExact},
      {0, 2.5L, 0, kExact},  // zero base, non-integer exponent
      {-0.0L, 0.25L, 0, kExact},
      {2, 0.5L, std::sqrt(2.0L), kTol},
      {10, -1.5L, std::pow(10.0L, -1.5L), kTol},
      {1.5L, 2.25L, std::pow(1.5L, 2.25L), kTol},
      {1.1L, 37, std::pow(1.1L, 37), kTol},
      {1.1L, -37, std::pow(1.1L, -37), kTol},
  };
  for (const PowerCase& c : cases) {
    // Both variants get the same inputs; only the plain one is held to the reference.
    const long double plain = call_real(kFpwr, {c.x, c.y});
    const long double alt = call_real(kFpwrAlt, {c.x, c.y});
    expect_value(plain, c.want, c.tolerance, text(kFpwr, {c.x, c.y}));
    // The alternative must give exactly the bits of the plain variant, even where the tolerance is
    // nonzero.
    expect_value(alt, plain, kExact, text(kFpwrAlt, {c.x, c.y}));
  }
}

TEST(RunTimeRoutines, IntegerPowerBothVariants) {
  const PowerCase cases[] = {
      {2, 10, 1024, kExact},
      {-2, 3, -8, kExact},
      {1.5L, 10, std::pow(1.5L, 10), kExact},
      {3, 40, std::pow(3.0L, 40), kExact},
      {-0.5L, -3, -8, kExact},
      {2, -1000, std::ldexp(1.0L, -1000), kExact},
      {7.25L, 1, 7.25L, kExact},
      {0, 0, 1, kExact},
      {-3, 0, 1, kExact},
      {-1, INT_MIN, 1, kExact},
      {1.1L, 37, std::pow(1.1L, 37), kTol},
      {1.1L, -37, std::pow(1.1L, -37), kTol},
  };
  for (const PowerCase& c : cases) {
    // Exact for every case here, including INT_MIN, which is representable as a long double.
    const auto n = static_cast<std::int32_t>(c.y);
    const long double plain = call_int(kIpwr, {c.x}, n);
    const long double alt = call_int(kIpwrAlt, {c.x}, n);
    expect_value(plain, c.want, c.tolerance, text(kIpwr, {c.x, c.y}));
    expect_value(alt, plain, kExact, text(kIpwrAlt, {c.x, c.y}));
  }
}

TEST(RunTimeRoutines, RootsOfIntegerAndRealDegree) {
  // {x, degree, want, tolerance}: iroot takes the degree in EAX, froot in ST(0).
  const PowerCase integer_degree[] = {
      {8, 3, 2, kExact},
      {-8, 3, -2, kExact},
      {16, 4, 2, kExact},
      {0, 2, 0, kExact},
      {0, 0, 0, kExact},
      {2, 2, std::sqrt(2.0L), kTol},
      {-100, 5, -std::pow(100.0L, 0.2L), kTol},
      {10, -2, 1 / std::sqrt(10.0L), kTol},
  };
  // Each integer-degree case is run through both iroot and froot.
  for (const PowerCase& c : integer_degree) {
    const auto n = static_cast<std::int32_t>(c.y);
    expect_value(call_int(kIroot, {c.x}, n), c.want, c.tolerance, text(kIroot, {c.x, c.y}));
    // An integral real degree takes the same path.
    expect_value(call_real(kFroot, {c.x, c.y}), c.want, c.tolerance, text(kFroot, {c.x, c.y}));
  }
  // froot with a non-integral degree computes x to the power 1/y; e.g. 2 to the 1/0.5 is 4.
  const PowerCase real_degree[] = {
      {2, 0.5L, 4, kExact},
      {10, 2.5L, std::pow(10.0L, 0.4L), kTol},
      {27, -1.5L, std::pow(27.0L, -1 / 1.5L), kTol},
  };
  for (const PowerCase& c : real_degree) {
    expect_value(call_real(kFroot, {c.x, c.y}), c.want, c.tolerance, text(kFroot, {c.x, c.y}));
  }
}

// --- factorials -------------------------------------------------------------------------

TEST(RunTimeRoutines, FactorialLoadsTheTable) {
  // Called again to check that a second build leaves the table as it was.
  kvtf::engine::build_factorial_table();  // already built at start; building again changes nothing
  // 20! is below 2^63, so it fits the uint64 and the 64-bit significand exactly.
  std::uint64_t f = 1;
  for (int n = 0; n <= 20; ++n) {
    if (n > 0) f *= static_cast<std::uint64_t>(n);
    EXPECT_EQ(call_int(kFact, {}, n), static_cast<long double>(f)) << n << "!";
  }
  // 1754 is the largest n whose factorial is finite in extended precision; 1755 faults below.
  const long double largest = call_int(kFact, {}, 1754);
  EXPECT_TRUE(std::isfinite(largest));
  // lgamma(1755) is ln(1754!), giving an independent check within 1e-12.
  expect_value(largest, std::exp(std::lgamma(1755.0L)), 1e-12L, "1754!");
  // The routine must return the table entry itself, bit for bit.
  EXPECT_TRUE(Extended10(largest).same_bits(kvtf_factorial_table[1754]));
}

// --- faults -----------------------------------------------------------------------------

TEST(RunTimeRoutines, DomainErrorsRaiseTheirFaults) {
  // A case with n calls the integer form with n in EAX; otherwise only reals are passed.
  struct Case {
    const Routine& r;
    std::vector<long double> reals;
    std::optional<std::int32_t> n;
    FaultKind want;
  };
  const Case cases[] = {
      // Even roots of negative numbers: the processor's integer divide fault.
      {kIroot, {-4}, 2, FaultKind::IntegerDivisionByZero},
      {kIroot, {-4}, 0, FaultKind::IntegerDivisionByZero},
      {kFroot, {-4, 2}, {}, FaultKind::IntegerDivisionByZero},
      {kIroot, {5}, 0, FaultKind::DivisionByZero},  // degree 0
      {kFroot, {5, 0}, {}, FaultKind::DivisionByZero},
      {kFroot, {-8, 2.5L}, {}, FaultKind::InvalidOperation},
      {kFroot, {0, 2.5L}, {}, FaultKind::DivisionByZero},  // log2 0
      {kLogn, {2, 0}, {}, FaultKind::DivisionByZero},
      {kLogn, {2, -1}, {}, FaultKind::InvalidOperation},
      {kLogn, {-2, 8}, {}, FaultKind::InvalidOperation},
      {kLogn, {1, 5}, {}, FaultKind::DivisionByZero},
      {kArcsin, {2}, {}, FaultKind::InvalidOperation},
      {kArccos, {-1.5L}, {}, FaultKind::InvalidOperation},
      {kArccosh, {0.5L}, {}, FaultKind::InvalidOperation},
      {kCotanh, {0}, {}, FaultKind::DivisionByZero},
      {kArctanh, {1}, {}, FaultKind::DivisionByZero},
      {kArctanh, {-1}, {}, FaultKind::DivisionByZero},
      {kArctanh, {2}, {}, FaultKind::InvalidOperation},
      {kArccotanh, {1}, {}, FaultKind::DivisionByZero},
      {kArccotanh, {0.5L}, {}, FaultKind::InvalidOperation},
      {kExp, {20000}, {}, FaultKind::Overflow},
      {kSinh, {20000}, {}, FaultKind::Overflow},
      // e^-20000 is 0: cosh takes |x| first rather than dividing 1 by it.
      {kCosh, {-20000}, {}, FaultKind::Overflow},
      {kCosh, {-12000}, {}, FaultKind::Overflow},
      {kCotanh, {-0.0L}, {}, FaultKind::DivisionByZero},
      {kCotanh, {1e-4940L}, {}, FaultKind::Overflow},  // 1/x beyond the range
      {kArccosh, {-1}, {}, FaultKind::InvalidOperation},
      {kArccosh, {-5}, {}, FaultKind::InvalidOperation},
      {kArccosh, {-1e300L}, {}, FaultKind::InvalidOperation},
      {kArctanh, {-3}, {}, FaultKind::InvalidOperation},
      {kArccotanh, {0}, {}, FaultKind::InvalidOperation},
      {kArccotanh, {-0.99L}, {}, FaultKind::InvalidOperation},
      {kSign, {NAN}, {}, FaultKind::InvalidOperation},
      {kFpwr, {-2, 0.5L}, {}, FaultKind::InvalidOperation},
      {kFpwrAlt, {-2, 0.5L}, {}, FaultKind::InvalidOperation},
      {kFpwr, {0, -1}, {}, FaultKind::DivisionByZero},
      {kFpwrAlt, {0, -1}, {}, FaultKind::DivisionByZero},
      {kFpwr, {1.5L, 1e10L}, {}, FaultKind::InvalidOperation},  // beyond the 32-bit test
      {kFpwr, {10, 5000.5L}, {}, FaultKind::Overflow},
      {kFpwrAlt, {10, 5000.5L}, {}, FaultKind::Overflow},
      {kIpwr, {0}, -2, FaultKind::DivisionByZero},
      {kIpwrAlt, {0}, -2, FaultKind::DivisionByZero},
      {kIpwr, {10}, 5000, FaultKind::Overflow},
      {kIpwrAlt, {10}, 5000, FaultKind::Overflow},
      // Outside the table: invalid operation, nothing read.
      {kFact, {}, 1755, FaultKind::InvalidOperation},
      {kFact, {}, -1, FaultKind::InvalidOperation},
      {kFact, {}, INT_MIN, FaultKind::InvalidOperation},
  };
  // The label lists the reals and n so the failing case can be identified.
  for (const Case& c : cases) {
    std::string what = c.r.name;
    for (long double x : c.reals) what += " " + std::to_string(static_cast<double>(x));
    if (c.n) what += " n=" + std::to_string(*c.n);
    try {
      if (c.n) {
        call_int(c.r, c.reals, *c.n);
      } else {
        call_real(c.r, c.reals);
      }
      // Reached only if the routine returned normally.
      ADD_FAILURE() << what << ": no fault";
    } catch (const kvtf::Fault& fault) {
      // Only the kind is checked; the call's register checks were skipped by the fault.
      EXPECT_EQ(fault.kind(), c.want) << what << ": " << fault.what();
    }
  }
}

// --- aggregates -------------------------------------------------------------------------

// Two pages, the second inaccessible and guarded: data placed so that it ends at the
// boundary faults (AccessViolation) on any read past its end.
class GuardedTail {
 public:
  // Holds one page size; the mapping is twice that.
  GuardedTail() : page_(static_cast<std::size_t>(sysconf(_SC_PAGESIZE))) {
    // Two anonymous private pages; only the second is made inaccessible.
    void* p = mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::runtime_error("mmap failed");
    base_ = static_cast<unsigned char*>(p);
    mprotect(base_ + page_, page_, PROT_NONE);
    // The guard page is unregistered in the destructor before both pages are unmapped.
    kvtf::register_guarded_region(base_ + page_, page_);
  }
  ~GuardedTail() {
    kvtf::unregister_guarded_region(base_ + page_, page_);
    munmap(base_, 2 * page_);
  }
  GuardedTail(const GuardedTail&) = delete;
  GuardedTail& operator=(const GuardedTail&) = delete;

  // The values end at the boundary; the int32 count sits just before the first one.
  template <class T>
  const T* array(std::span<const T> values) {
    // The last value ends exactly at the guard page; e.g. with 4096-byte pages, three doubles
    // start at offset 4072.
    unsigned char* first = base_ + page_ - values.size_bytes();
    // Overwrites the whole readable page so nothing from an earlier array remains around the new
    // one.
    std::memset(base_, 0x7F, page_);
    if (!values.empty()) std::memcpy(first, values.data(), values.size_bytes());
    const auto count = static_cast<std::int32_t>(values.size());
    // The count sits in the four bytes before element 0, copied byte-wise because it need not be
    // aligned; for an empty array it is the last four bytes of the page.
    std::memcpy(first - 4, &count, 4);
    return reinterpret_cast<const T*>(first);
  }

 private:
  std::size_t page_;
  unsigned char* base_;
};

// One element type's suffix plus its seven aggregate routines.
struct ArrayRoutines {
  const char* type;
  Routine sum, sumq, avr, norm, prod, max, min;
};

// The suffix t picks both label and symbol, e.g. KVTF_ARRAY_ROUTINES(d) gives "sum_d" with
// kvtf_rt_sum_d.
#define KVTF_ARRAY_ROUTINES(t)                                                              \
  ArrayRoutines {                                                                           \
    #t, array_routine("sum_" #t, kvtf_rt_sum_##t), array_routine("sumq_" #t, kvtf_rt_sumq_##t), \
        array_routine("avr_" #t, kvtf_rt_avr_##t), array_routine("norm_" #t, kvtf_rt_norm_##t), \
        array_routine("prod_" #t, kvtf_rt_prod_##t), array_routine("max_" #t, kvtf_rt_max_##t), \
        array_routine("min_" #t, kvtf_rt_min_##t)                                            \
  }

// len reads the count before element 0, so one routine serves every element type.
const Routine kLen = array_routine("len", kvtf_rt_len);

// What an array aggregate must give for the values v, in long double.
struct Expected {
  long double sum, sumq, avr, norm, prod, max, min;
};

// sum, sumq and prod fold a[c-1], a[0], a[c-2], ..., a[1]; max and min take a later
// element when it is not below (not above) the current one.
Expected array_reference(const std::vector<long double>& v) {
  // Empty input: every aggregate is 0 except the product, which is 1.
  if (v.empty()) return {0, 0, 0, 0, 1, 0, 0};
  const std::size_t c = v.size();
  // Brace initialisation makes a one-element vector holding c - 1, not c elements.
  std::vector<std::size_t> order{c - 1};
  if (c > 1) order.push_back(0);
  // For c = 4 this appends 2 then 1, giving the order 3, 0, 2, 1; for c = 2 it appends nothing,
  // giving 1, 0.
  for (std::size_t i = c - 1; i-- > 1;) order.push_back(i);
  Expected e{};
  e.sum = v[order[0]];
  e.sumq = v[order[0]] * v[order[0]];
  e.prod = v[order[0]];
  for (std::size_t k = 1; k < order.size(); ++k) {
    e.sum += v[order[k]];
    e.sumq += v[order[k]] * v[order[k]];
    e.prod *= v[order[k]];
  }
  // avr and norm come from the same folded sum and sum of squares, so they follow the same order.
  e.avr = e.sum / static_cast<long double>(c);
  e.norm = std::sqrt(e.sumq);
  e.max = e.min = v[0];
  for (std::size_t i = 1; i < c; ++i) {
    // The negated comparisons let ties take the later element, so {0, -0, 0, -0} gives -0 for both
    // max and min.
    if (!(v[i] < e.max)) e.max = v[i];
    if (!(v[i] > e.min)) e.min = v[i];
  }
  return e;
}

template <class T>
void check_array_aggregates(const ArrayRoutines& routines, const std::vector<long double>& values) {
  // A fresh guarded region per type, so each array ends at its own boundary.
  GuardedTail memory;
  std::vector<T> elements;
  // The values after conversion to T, so float rounding is part of the reference rather than an
  // error.
  std::vector<long double> exact;  // the values as the elements hold them
  for (long double v : values) {
    elements.push_back(static_cast<T>(v));
    exact.push_back(static_cast<long double>(elements.back()));
  }
  // The routines receive the address of element 0; the count is read from before it.
  const T* data = memory.array(std::span<const T>(elements));
  const Expected want = array_reference(exact);
  const std::string what = std::string(routines.type) + "[" + std::to_string(values.size()) + "]";
  // Every aggregate is compared bitwise, which the reference can meet only because it folds in the
  // same order.
  expect_value(call_array(routines.sum, data), want.sum, kExact, "sum " + what);
  expect_value(call_array(routines.sumq, data), want.sumq, kExact, "sumq " + what);
  expect_value(call_array(routines.avr, data), want.avr, kExact, "avr " + what);
  expect_value(call_array(routines.norm, data), want.norm, kExact, "norm " + what);
  expect_value(call_array(routines.prod, data), want.prod, kExact, "prod " + what);
  expect_value(call_array(routines.max, data), want.max, kExact, "max " + what);
  expect_value(call_array(routines.min, data), want.min, kExact, "min " + what);
  expect_value(call_array(kLen, data), static_cast<long double>(values.size()), kExact, "len " + what);
}

// Shared by the array and list tests.
const std::vector<std::vector<long double>> kRealDatasets = {
    {},
    {-2.5L},
    {1.5L, -2.25L},
    {1.5L, -2.25L, 3, 0.1L, 7.75L, -0.5L},
    {0.1L, -0.2L, 0.3L, 1e10L, -5.5L, 2.0L / 3, 1e-7L},
    {-1e30L, 2, 1, 1e30L},   // a different order of summation gives 0, not 3
    {0.0L, -0.0L, 0.0L, -0.0L},  // ties: the later element wins
    {-0.0L, 3, 3, -0.0L, 0.0L},
};

TEST(RunTimeRoutines, ArrayAggregatesOfReals) {
  for (const auto& values : kRealDatasets) {
    check_array_aggregates<float>(KVTF_ARRAY_ROUTINES(f), values);
    check_array_aggregates<double>(KVTF_ARRAY_ROUTINES(d), values);
    check_array_aggregates<Extended10>(KVTF_ARRAY_ROUTINES(x), values);
  }
  // The order itself, not only agreement with the reference.
  GuardedTail memory;
  // Folded as 1e30 + -1e30 = 0, then + 2 = 2, then + 1 = 3.
  const double cancelling[] = {-1e30, 2, 1, 1e30};
  EXPECT_EQ(call_array(array_routine("sum_d", kvtf_rt_sum_d), memory.array(std::span<const double>(cancelling))), 3);
}

TEST(RunTimeRoutines, ArrayAggregatesOfIntegers) {
  // Includes both int32 extremes, whose sums and products the long double reference holds.
  const std::vector<std::vector<long double>> datasets = {
      {},
      {-7},
      {3, -7, 11, 5},
      {2147483647.0L, -2147483648.0L, 2147483647.0L, 12345, 0},
  };
  for (const auto& values : datasets) check_array_aggregates<std::int32_t>(KVTF_ARRAY_ROUTINES(i), values);
}

TEST(RunTimeRoutines, LenOfALargeArray) {
  // The array's own layout supplies the count that len reads.
  kvtf::LengthPrefixedArray<double> values(40000);
  EXPECT_EQ(call_array(kLen, values.data()), 40000);
}

// The list aggregates fold v[0], v[1], ... from 0 (1 for prod); max and min keep the
// current value unless the next one is strictly beyond it.
TEST(RunTimeRoutines, ListAggregates) {
  // The list forms of the aggregates, all for Extended10 values with the address and count pushed.
  const Routine sumd = list_routine("sumd", kvtf_rt_sumd);
  const Routine sumqd = list_routine("sumqd", kvtf_rt_sumqd);
  const Routine avrd = list_routine("avrd", kvtf_rt_avrd);
  const Routine normd = list_routine("normd", kvtf_rt_normd);
  const Routine prodd = list_routine("prodd", kvtf_rt_prodd);
  const Routine maxd = list_routine("maxd", kvtf_rt_maxd);
  const Routine mind = list_routine("mind", kvtf_rt_mind);
  const Routine lend = list_routine("lend", kvtf_rt_lend);
  for (const auto& values : kRealDatasets) {
    // The reference folds left to right from 0 (1 for the product), not in the array order.
    long double sum = 0, sumq = 0, prod = 1, max = 0, min = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
      sum += values[i];
      sumq += values[i] * values[i];
      prod *= values[i];
      // Strict comparison: a tie keeps the earlier value, unlike the array reference.
      if (i == 0 || max < values[i]) max = values[i];
      if (i == 0 || min > values[i]) min = values[i];
    }
    // An empty list gives an average of 0 rather than dividing by zero.
    const long double avr = values.empty() ? 0 : sum / static_cast<long double>(values.size());
    GuardedTail memory;
    const std::vector<Extended10> slots(values.begin(), values.end());
    // The values end at the guard page, so reading past the pushed count faults.
    const Extended10* p = memory.array(std::span<const Extended10>(slots));
    const auto c = static_cast<std::int32_t>(values.size());
    const std::string what = "[" + std::to_string(values.size()) + "]";
    expect_value(call_list(sumd, p, c), sum, kExact, "sumd" + what);
    expect_value(call_list(sumqd, p, c), sumq, kExact, "sumqd" + what);
    expect_value(call_list(avrd, p, c), avr, kExact, "avrd" + what);
    expect_value(call_list(normd, p, c), std::sqrt(sumq), kExact, "normd" + what);
    expect_value(call_list(prodd, p, c), prod, kExact, "prodd" + what);
    expect_value(call_list(maxd, p, c), max, kExact, "maxd" + what);
    expect_value(call_list(mind, p, c), min, kExact, "mind" + what);
    // lend returns the pushed count.
    expect_value(call_list(lend, p, c), c, kExact, "lend" + what);
  }
  // Left to right from 0: the large pair cancels first.
  GuardedTail memory;
  // Folded from 0 as 1e30, then 0, then 1, then 3.
  const Extended10 cancelling[] = {1e30L, -1e30L, 1, 2};
  EXPECT_EQ(call_list(sumd, memory.array(std::span<const Extended10>(cancelling)), 4), 3);
}

}  // namespace
