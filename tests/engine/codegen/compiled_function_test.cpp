// Final placement against the processor: code built in a buffer, placed in executable
// memory and called; entry alignment, constant cells, register saves and result stores.
#include "engine/codegen/compiled_function.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/guarded_call.h"

namespace kvtf::engine {
namespace {

// Calls code that stores its result itself and leaves the x87 stack empty, with EBX and
// ESI holding marks; returns EBX and ESI as the code left them. `eax` is passed in EAX.
struct Registers {
  uint32_t ebx;
  uint32_t esi;
};
Registers call_with_marks(const void* entry, uint32_t eax) {
  Registers out;
  uint32_t ebx_out, esi_out;
  asm volatile(
      "push %%ebx\n\t"
      "push %%esi\n\t"
      "mov $0x5A5A0001, %%ebx\n\t"
      "mov $0x5A5A0002, %%esi\n\t"
      "call *%%edx\n\t"
      "mov %%ebx, %%ecx\n\t"
      "mov %%esi, %%edx\n\t"
      "pop %%esi\n\t"
      "pop %%ebx"
      : "=c"(ebx_out), "=d"(esi_out), "+a"(eax)
      : "d"(entry)
      : "memory", "cc");
  out.ebx = ebx_out;
  out.esi = esi_out;
  return out;
}

TEST(CompiledFunction, PlacedCodeRunsWithItsConstantsAndVariables) {
  static double variable = 0;
  CodeBuffer b;
  // 2.5 * x + 10 / 4, the constant cells in three formats
  b.fld_mem(2, addr32(&variable));
  b.arith_const(ArithOp::kMul, b.add_constant(2.5L, 3, kConstNotUnit));
  b.fld_const(b.add_constant(10, 4, kConstAlways));
  b.set_constant_precision(1);
  b.arith_const(ArithOp::kDiv, b.add_constant(4, 2, kConstAlways));
  b.faddp();
  b.finish({});

  const std::size_t length = b.size();
  TFunction f;
  const uint32_t offset = place_code(f, b);
  EXPECT_EQ(b.size(), 0u);
  EXPECT_EQ(b.constants(), nullptr);  // now owned by the function
  ASSERT_NE(f.constants, nullptr);
  EXPECT_LE(offset, 16u);
  EXPECT_EQ(addr32(f.entry(offset)) % 16, 0u);
  EXPECT_GE(f.code.size(), length + kCodeSpareBytes);

  const auto fn = reinterpret_cast<CompiledFormula>(const_cast<void*>(f.entry(offset)));
  for (double x : {0.0, 1.0, -3.25, 1e6}) {
    variable = x;
    EXPECT_EQ(guarded(fn), 2.5L * x + 2.5L) << x;
  }
}

TEST(CompiledFunction, EveryEntryIsAlignedAndStaysValidWhileOthersComeAndGo) {
  ExecutablePool pool(4096);
  std::vector<TFunction> functions(60);
  std::vector<uint32_t> offsets(60);
  auto build = [&](int i) {
    CodeBuffer b;
    for (int k = 0; k < i % 13; ++k) {  // varying lengths
      b.fld1();
      b.fstp_st0();
    }
    b.fld_const(b.add_constant(i, 3, kConstAlways));
    b.finish({});
    offsets[i] = place_code(functions[i], b, pool);
    EXPECT_EQ(addr32(functions[i].entry(offsets[i])) % 16, 0u) << i;
  };
  auto value = [&](int i) {
    return reinterpret_cast<CompiledFormula>(const_cast<void*>(functions[i].entry(offsets[i])))();
  };
  for (int i = 0; i < 60; ++i) build(i);
  for (int i = 0; i < 60; i += 2) release_function(functions[i]);
  for (int i = 0; i < 60; i += 2) build(i);  // into the freed space
  for (int i = 0; i < 60; ++i) EXPECT_EQ(value(i), i) << i;

  // A record moves without its code moving.
  const void* entry = functions[7].entry(offsets[7]);
  TFunction moved = std::move(functions[7]);
  EXPECT_EQ(moved.entry(offsets[7]), entry);
  EXPECT_EQ(functions[7].constants, nullptr);
  EXPECT_EQ(reinterpret_cast<CompiledFormula>(const_cast<void*>(entry))(), 7);
}

TEST(CompiledFunction, SavedRegistersSurviveTheCall) {
  static long double result = 0;
  CodeBuffer b;
  b.mov_imm(Reg::kEbx, 0x1234);  // clobbers EBX, which the caller keeps
  b.set_forced(Reg::kEsi, true);
  b.fld1();
  b.finish({addr32(&result), 3, 0});

  TFunction f;
  const uint32_t offset = place_code(f, b);
  const Registers after = call_with_marks(f.entry(offset), 0);
  EXPECT_EQ(after.ebx, 0x5A5A0001u);
  EXPECT_EQ(after.esi, 0x5A5A0002u);
  EXPECT_EQ(result, 1.0L);
}

TEST(CompiledFunction, ResultStoredThroughTheCallersRegister) {
  // The caller passes a pointer in EAX; the function's own use of EAX is undone first.
  struct {
    uint32_t pad[2];
    double value;
  } target = {{0, 0}, 0};
  CodeBuffer b;
  b.fldlg2();
  b.mov_imm(Reg::kEax, 0);
  b.finish({1, 2, 8});
  TFunction f;
  const uint32_t offset = place_code(f, b);
  call_with_marks(f.entry(offset), addr32(&target));
  EXPECT_EQ(target.value, static_cast<double>(std::log10(2.0L)));
  EXPECT_EQ(target.pad[0], 0u);
  EXPECT_EQ(target.pad[1], 0u);
}

}  // namespace
}  // namespace kvtf::engine
