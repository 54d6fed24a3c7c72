// The bytes the code generator emits for chosen formulas (addresses masked), compared
// with the instruction sequences they must be; and faults raised by generated code a
// million times over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "engine/codegen/compiled_function.h"
#include "engine/interface/engine.h"
#include "platform/fpu_control.h"
#include "platform/guarded_call.h"

namespace kvtf::engine {
namespace {

using Bytes = std::vector<uint8_t>;

class GeneratedCode : public ::testing::Test {
 protected:
  GeneratedCode() {
    e.names.register_variable("x", &x, kVarExtended);
    e.names.register_variable("y", &y, kVarExtended);
    e.names.register_variable("z", &z, kVarExtended);
    e.names.register_variable("d", &d, kVarDouble);
    e.options.level_format = kFormatExtended;
  }
  Bytes code(const std::string& formula) { return e.code_of(e.compile(formula)); }

  TQuorvexH e;
  long double x = 0, y = 0, z = 0;
  double d = 0;
};

// A 32-bit field of an instruction: it sits at any byte offset, so it is copied out.
template <class T>
T field_at(const Bytes& code, size_t at) {
  T value;
  if (at + sizeof value > code.size()) throw std::out_of_range("field beyond the code");
  std::memcpy(&value, code.data() + at, sizeof value);
  return value;
}

bool contains(const Bytes& code, const Bytes& run) {
  return std::search(code.begin(), code.end(), run.begin(), run.end()) != code.end();
}

TEST_F(GeneratedCode, FormulaWithoutRegistersHasNoSaves) {
  const Bytes c = code("x*d-sqrt(y)");
  ASSERT_GE(c.size(), 2u);
  EXPECT_EQ(c[0], 0xDB);  // fld tbyte [x]: the first instruction comes first
  EXPECT_EQ(c.back(), 0xC3);
  EXPECT_NE(c[0], 0x50);
}

TEST_F(GeneratedCode, OneTimesXPlusZeroIsTheLoadAlone) {
  const Bytes c = code("1*x+0");
  ASSERT_EQ(c.size(), 7u);
  EXPECT_EQ(Bytes(c.begin(), c.begin() + 2), (Bytes{0xDB, 0x2D}));
  EXPECT_EQ(field_at<uint32_t>(c, 2), addr32(&x));
  EXPECT_EQ(c.back(), 0xC3);
}

TEST_F(GeneratedCode, RoutineCallSavesEaxOnce) {
  const Bytes c = code("exp(x)");
  // push eax; fld x; mov eax,routine; call eax; pop eax; ret
  ASSERT_GE(c.size(), 4u);
  EXPECT_EQ(c[0], 0x50);
  EXPECT_EQ(c[1], 0xDB);
  EXPECT_TRUE(contains(c, {0xFF, 0xD0}));
  EXPECT_EQ(c[c.size() - 2], 0x58);
  EXPECT_EQ(c.back(), 0xC3);
}

TEST_F(GeneratedCode, SubtractingANegatedValueAdds) {
  e.options.short_forms = false;
  const Bytes c = code("z-(-(x+y))");
  // x+y: DE C1; then the negated sum is subtracted: DE C1 again, and no DE E9.
  EXPECT_EQ(std::count(c.begin(), c.end(), 0xDE), 2);
  EXPECT_FALSE(contains(c, {0xDE, 0xE9}));
  x = 1, y = 2, z = 10;
  EXPECT_EQ(guarded([&] { return reinterpret_cast<CompiledFormula>(e.compile("z-(-(x+y))"))(); }), 13);
}

TEST_F(GeneratedCode, ConditionalJumpSkipsTheFirstBranchAndItsJump) {
  const Bytes c = code("if(x>y,x*2+1,y)");
  // fcompp; fnstsw ax; sahf; jae rel32: "#JMPEL" skips when x <= y
  const Bytes compare = {0xDE, 0xD9, 0xDF, 0xE0, 0x9E, 0x0F, 0x83};
  const auto at = std::search(c.begin(), c.end(), compare.begin(), compare.end());
  ASSERT_NE(at, c.end());
  const size_t rel_at = static_cast<size_t>(at - c.begin()) + compare.size();
  const int32_t rel = field_at<int32_t>(c, rel_at);
  const size_t branch = rel_at + 4;
  // The first branch ends with the unconditional jump E9 rel32 that skips the second.
  ASSERT_LT(branch + rel - 1, c.size());
  EXPECT_EQ(c[branch + rel - 5], 0xE9);
  const int32_t rel2 = field_at<int32_t>(c, branch + rel - 4);
  // After the second branch only the restore of EAX (written by fnstsw) and the return.
  EXPECT_EQ(Bytes(c.begin() + branch + rel + rel2, c.end()), (Bytes{0x58, 0xC3}));
  for (long double xv : {3.0L, -3.0L}) {
    x = xv, y = 0.5L;
    const auto f = reinterpret_cast<CompiledFormula>(e.compile("if(x>y,x*2+1,y)"));
    EXPECT_EQ(guarded(f), xv > 0.5L ? xv * 2 + 1 : 0.5L);
  }
}


}  // namespace

// Two arguments by reference, the caller removing them.
long double two_by_reference(const Extended10* a, const Extended10* b) {
  return a->value() * 10 + b->value();
}

namespace {

TEST_F(GeneratedCode, CallerCleansTwoReferences) {
  TFuncList row;
  row.names = {"", "byref2"};
  row.kind = -15;
  row.arity = 2;
  row.arg_format = kFormatExtended;
  row.arg_order = 0;
  row.caller_cleans = 1;
  row.extra_depth = 3;
  row.routine = addr32(reinterpret_cast<const void*>(&two_by_reference));
  e.table.push_back(row);
  e.functions.invalidate();
  const Bytes c = code("byref2(x,y)");
  EXPECT_TRUE(contains(c, {0xFF, 0xD0, 0x81, 0xC4, 0x08, 0x00, 0x00, 0x00}));
  x = 4, y = 2;
  EXPECT_EQ(guarded(reinterpret_cast<CompiledFormula>(e.compile("byref2(x,y)+1"))), 43);
}

TEST_F(GeneratedCode, MeasuringEmitsNothingButFindsTheDepth) {
  Levels l = e.levels("x*(y+x*(y+x*(y+sin(x))))");
  TCompiler compiler(e.table, e.names);
  const int32_t depth = compiler.measure(l.levels, l.max_depth, e.compile_settings({}));
  EXPECT_GE(depth, 2);
  CompileStats stats;
  TFunction f;
  compiler.compile(l.levels, l.max_depth, e.compile_settings({}), f, &stats);
  EXPECT_EQ(stats.depth_reached, depth);
}

// After a fault the x87 stack is empty and the normal control word is back; a million
// faults leak nothing.
TEST_F(GeneratedCode, AMillionFaultsLeaveTheFpuClean) {
  x = 0;
  const auto f = reinterpret_cast<CompiledFormula>(e.compile("sin(y)+1/x*cos(y)"));
  auto resident_kib = [] {
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
      std::fclose(statm);
    }
    return resident * 4;
  };
  long before = 0;
  int faults = 0;
  for (int i = 0; i < 1000000; ++i) {
    try {
      guarded(f);
    } catch (const DivisionByZero&) {
      ++faults;
    }
    if (i == 1000) before = resident_kib();
  }
  EXPECT_EQ(faults, 1000000);
  EXPECT_LT(resident_kib() - before, 1024);
  uint16_t status = 0;
  asm volatile("fnstsw %0" : "=m"(status));
  EXPECT_EQ((status >> 11) & 7, 0);  // stack top: nothing pushed
  EXPECT_EQ(control_word_bits(read_control_word()), control_word_bits(kLinuxDefaultControlWord));
  x = 2;
  EXPECT_NEAR(static_cast<double>(guarded(f)), std::sin(0.0) + 0.5, 1e-15);
}

// FSIN, FCOS, FPTAN and FSINCOS reduce only |x| < 2^63; beyond it they set C2 and leave x,
// which would come back as sin x = x or (after FPTAN) as an empty stack.
TEST_F(GeneratedCode, TrigonometryBeyondTwoToThe63IsAnInvalidOperation) {
  e.options.shared_circular = true;
  const char* formulas[] = {"sin(x)",        "cos(x)",      "tg(x)",        "ctg(x)",
                            "sin(x)*cos(x)", "cos(x)*sin(x)", "tg(x)+ctg(x)", "ctg(x)+tg(x)"};
  for (const char* formula : formulas) {
    const auto f = reinterpret_cast<CompiledFormula>(e.compile(formula));
    ASSERT_NE(f, nullptr) << formula;
    for (long double big : {1e19L, -1e300L, 0x1p63L}) {
      x = big;
      EXPECT_THROW(guarded(f), InvalidOperation) << formula << " at " << static_cast<double>(big);
      uint16_t status = 0;
      asm volatile("fnstsw %0" : "=m"(status));
      EXPECT_EQ((status >> 11) & 7, 0) << formula;
    }
    x = 1e18L;  // still reduced by the instruction
    long double value = 0;
    EXPECT_NO_THROW(value = guarded(f)) << formula;
    EXPECT_TRUE(std::isfinite(value)) << formula;
    EXPECT_NE(value, x) << formula;
  }
}

}  // namespace
}  // namespace kvtf::engine
