// The procedural interface as its callers use it: compile and call, descriptors, freeing,
// commands, constants, added and formula-defined functions, packages, queries and the
// error codes after failures. The interface keeps one process-wide engine, so each test
// uses names of its own.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/codegen/compiled_function.h"
#include "engine/interface/quorvex_lib.h"
#include "platform/extended10.h"
#include "platform/guarded_call.h"
#include "platform/length_prefixed_array.h"

namespace kvtf {
namespace {

long double call(uint32_t handle) {
  const auto fn = reinterpret_cast<engine::CompiledFormula>(handle);
  return guarded([fn] { return fn(); });
}

uint32_t compile(const std::u16string& text) {
  uint32_t handle = 0;
  qxCompile(text.c_str(), nullptr, &handle);
  return handle;
}

int32_t error_code() {
  int32_t code = -1;
  qxGetErrorCode(&code);
  return code;
}

TEST(Interface, CompilesAndCallsOverRegisteredVariables) {
  static long double ix = 0;
  static int32_t in = 0;
  qxSetVariable(u"ix", &ix, Format::Extended);
  qxSetVariable(u"in", &in, Format::Integer);
  const uint32_t h = compile(u"ix ^ 2 + in");
  ASSERT_NE(h, 0u);
  EXPECT_EQ(error_code(), 0);
  ix = 3;
  in = 4;
  EXPECT_EQ(call(h), 13);
  ix = -2;
  EXPECT_EQ(call(h), 8);
  EXPECT_EQ(call(compile(u"")), 0);  // an empty formula is the constant 0
}

TEST(Interface, ErrorCodesAfterFailedCompiles) {
  const struct {
    const char16_t* text;
    int32_t code;
  } cases[] = {
      {u"sin()", 212}, {u"(2+3", 210}, {u"2+3)", 209}, {u"2x", 208}, {u"foo(1)", 214},
      {u"power(x,)", 218}, {u"nosuch+1", 208},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(compile(c.text), 0u);
    EXPECT_EQ(error_code(), c.code) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
  }
  // A fault while folding is an internal error: no handle, no interface code.
  EXPECT_EQ(compile(u"1/0"), 0u);
  EXPECT_EQ(error_code(), 0);
  qxCommand(Command::Values, Command::ClearError);
  EXPECT_EQ(error_code(), 0);
}

TEST(Interface, ResultDescriptorStoresExtendedAtEspPlus8) {
  TypeDescriptor d{'=', 29, 8};
  uint32_t h = 0;
  qxCompile(u"2.5*3", &d, &h);
  ASSERT_NE(h, 0u);
  long double stored = 0;
  guarded([&] {
    // The callee sees [ESP+8] as 4 bytes above the return address's slot: here [ESP+4].
    asm volatile(
        "sub $16, %%esp\n\t"
        "call *%1\n\t"
        "fldt 4(%%esp)\n\t"
        "fstpt %0\n\t"
        "add $16, %%esp\n\t"
        : "=m"(stored)
        : "r"(h)
        : "eax", "ecx", "edx", "memory", "cc");
  });
  EXPECT_EQ(stored, 7.5L);
}

TEST(Interface, FreeingTwiceIsNonexistentFunction) {
  const uint32_t h = compile(u"1+2");
  ASSERT_NE(h, 0u);
  qxCommand(Command::Remove, static_cast<int32_t>(h));
  EXPECT_EQ(error_code(), 0);
  qxCommand(Command::Remove, static_cast<int32_t>(h));
  EXPECT_EQ(error_code(), 216);
}

TEST(Interface, ConstantsAfterRemoval) {
  const long double value = 2.5L;
  qxSetConstant(u"cc", &value, Format::Extended);
  EXPECT_EQ(call(compile(u"cc*2")), 5);
  qxCommand(Command::Remove, Command::RemoveConstants);
  EXPECT_EQ(compile(u"cc"), 0u);
  const double again = 4;
  qxSetConstant(u"cc", &again, Format::Double);
  EXPECT_EQ(call(compile(u"cc")), 4);
  qxCommand(Command::Values, Command::ZeroConstants);  // every constant set to 0
  EXPECT_EQ(call(compile(u"cc+1")), 1);
}

long double QX_STDCALL twice_routine() { return 0; }

TEST(Interface, AddedFunctionsAndCuttingTheTable) {
  static const uint8_t code[] = {0xD8, 0xC0};  // fadd st0,st0: doubles the argument
  FunctionDescriptor d;
  qxInitDescriptor(&d);
  d.kind = Kind::Real;
  d.type = Format::Extended;
  d.extra_depth = 0;
  d.code = code;
  d.code_length = sizeof code;
  int32_t row = -1;
  qxAddFunction(u"twice", &d, &row);
  ASSERT_GT(row, 112);
  EXPECT_EQ(call(compile(u"twice(21)+twice(1)")), 44);
  // The same name again adds nothing and leaves the out row alone.
  int32_t again = -7;
  qxAddFunction(u"twice", &d, &again);
  EXPECT_EQ(again, -7);
  // A bad descriptor is error 215.
  FunctionDescriptor bad = d;
  bad.extra_depth = 117;  // inline code must declare its depth
  qxAddFunction(u"twice2", &bad, &again);
  EXPECT_EQ(error_code(), 215);
  EXPECT_EQ(again, -7);
  qxCommand(Command::Remove, Command::RemoveFunctions);
  EXPECT_EQ(compile(u"twice(1)"), 0u);
  EXPECT_EQ(error_code(), 214);
  EXPECT_EQ(call(compile(u"prod(1,2,3)")), 6);  // the built-in rows remain
}

TEST(Interface, FormulaDefinedFunctions) {
  static long double fx = 7;
  qxSetVariable(u"fx", &fx, Format::Extended);
  FunctionDescriptor d;
  qxInitDescriptor(&d);
  d.kind = Kind::FormulaFunction;
  d.type = Format::Extended;
  int32_t row = -1;
  qxAddFunction(u"sq1(fx)=fx^2+1", &d, &row);
  ASSERT_GT(row, 0) << error_code();
  const uint32_t h = compile(u"sq1(3)");
  EXPECT_EQ(call(h), 10);
  EXPECT_EQ(fx, 7);  // the global variable of the same name is left alone
  EXPECT_EQ(call(compile(u"sq1(sq1(2))+fx")), 26 + 7);

  // Only whole names are renamed: fxx stays a name of its own.
  static long double fxx = 5;
  qxSetVariable(u"fxx", &fxx, Format::Extended);
  qxAddFunction(u"g1(fx)=fx*fxx", &d, &row);
  EXPECT_EQ(call(compile(u"g1(3)")), 15);

  // A redefinition takes the name; a formula compiled before keeps the old body.
  qxAddFunction(u"sq1(fx)=2*fx", &d, &row);
  EXPECT_EQ(call(compile(u"sq1(3)")), 6);
  EXPECT_EQ(call(h), 10);
  // Its body may call the function it replaces.
  qxAddFunction(u"sq1(fx)=sq1(fx)+100", &d, &row);
  EXPECT_EQ(call(compile(u"sq1(3)")), 106);

  // A body calling its own name on a first definition is an unknown function.
  row = -1;
  qxAddFunction(u"self1(fx)=self1(fx)", &d, &row);
  EXPECT_EQ(row, -1);
  EXPECT_EQ(error_code(), 214);
  qxAddFunction(u"broken", &d, &row);
  EXPECT_EQ(error_code(), 215);
}

// An array parameter takes an array variable of extended values; the body indexes it and
// aggregates over it, and each call reads the variable's elements as they are then.
TEST(Interface, ArrayParametersOfFormulaDefinedFunctions) {
  static LengthPrefixedArray<Extended10> first{Extended10(1.0L), Extended10(2.0L), Extended10(3.0L)};
  static LengthPrefixedArray<Extended10> second{Extended10(10.0L), Extended10(20.0L)};
  static LengthPrefixedArray<double> doubles{0.5, 1.5};
  static Extended10* ax = first.data();
  static Extended10* bx = second.data();
  static double* dx = doubles.data();
  static long double ay = 0;
  qxSetVariable(u"ax", &ax, Format::ArrayExtended);
  qxSetVariable(u"bx", &bx, Format::ArrayExtended);
  qxSetVariable(u"dx", &dx, Format::ArrayDouble);
  qxSetVariable(u"ay", &ay, Format::Extended);

  FunctionDescriptor d;
  qxInitDescriptor(&d);
  d.kind = Kind::FormulaFunction;
  const int32_t types[] = {Format::Integer, Format::ArrayExtended};
  d.type = Format::PerArgument;
  d.types = types;
  d.arity = 2;
  int32_t row = -1;
  qxAddFunction(u"elem1(i,v)=v[i]", &d, &row);
  ASSERT_GT(row, 0) << error_code();
  FunctionDescriptor all = d;
  all.type = Format::ArrayExtended;
  all.types = nullptr;
  all.arity = 2;
  qxAddFunction(u"mix1(u,v)=sum(u)*len(v)+u[0]", &all, &row);
  ASSERT_GT(row, 0) << error_code();

  const struct {
    const char16_t* formula;
    long double value;
  } values[] = {
      {u"elem1(0,ax)", 1},
      {u"elem1(2,ax)+elem1(1,bx)", 23},
      {u"elem1(elem1(0,ax),ax)", 2},  // the inner value is the outer index
      {u"mix1(ax,bx)+mix1(bx,ax)", 6 * 2 + 1 + 30 * 3 + 10},
  };
  for (const auto& c : values) {
    const uint32_t h = compile(c.formula);
    ASSERT_NE(h, 0u) << error_code();
    EXPECT_EQ(call(h), c.value);
  }

  // An index outside the array reads nothing.
  for (const char16_t* outside : {u"elem1(3,ax)", u"elem1(-1,ax)"}) {
    const uint32_t h = compile(outside);
    ASSERT_NE(h, 0u);
    EXPECT_THROW(call(h), Fault);
  }

  // The elements are read at the call: a compiled formula follows the variable.
  const uint32_t h = compile(u"elem1(1,ax)");
  ax = second.data();
  EXPECT_EQ(call(h), 20);
  ax = first.data();
  EXPECT_EQ(call(h), 2);

  // Only an array variable of extended values is an array argument.
  for (const char16_t* wrong : {u"elem1(0,ay)", u"elem1(0,dx)", u"elem1(0,ax+1)", u"elem1(0,nosuch1)"}) {
    EXPECT_EQ(compile(wrong), 0u);
    EXPECT_EQ(error_code(), 217);
  }
  // An array has no value of its own, in a body as anywhere; the message names the
  // parameter as it was typed.
  row = -1;
  FunctionDescriptor one = all;
  one.arity = 1;
  qxAddFunction(u"whole1(v)=v+1", &one, &row);
  EXPECT_EQ(row, -1);
  EXPECT_EQ(error_code(), 208);
  QxLastError last;
  qxGetLastError(&last);
  EXPECT_EQ(last.fragment, u"v");
}

TEST(Interface, PackagesStoreEveryMemberWithOneCall) {
  static long double px = 4;
  qxSetVariable(u"px", &px, Format::Extended);
  static long double first = 0;
  static double second = 0;
  qxSetOption(Option::On, Option::Package, 0);
  TypeDescriptor a{static_cast<int32_t>(reinterpret_cast<uintptr_t>(&first)), 29, 0};
  TypeDescriptor b{static_cast<int32_t>(reinterpret_cast<uintptr_t>(&second)), 28, 0};
  uint32_t h = 1;
  qxCompile(u"px+1", &a, &h);
  EXPECT_EQ(h, 0u);  // collected, not compiled
  qxCompile(u"px*2", &b, &h);
  qxSetOption(Option::Off, Option::Package, 0);
  uint32_t package = 0;
  qxGetInfo(Query::LastPackage, 0, &package);
  ASSERT_NE(package, 0u);
  call(package);
  EXPECT_EQ(first, 5);
  EXPECT_EQ(second, 8);
}

TEST(Interface, QueriesAndBanners) {
  std::u16string banner;
  qxGetInfo(Query::Banner, 0, &banner);
  EXPECT_EQ(banner, u"Math compiler -Quorvex-");
  qxGetInfo(Query::Banner, 12345, &banner);
  EXPECT_EQ(error_code(), 216);
  qxSetOption(Option::StringMode, StringMode::Codes, 0);
  const int32_t* codes = nullptr;
  qxGetInfo(Query::Banner, 0, &codes);
  ASSERT_NE(codes, nullptr);
  EXPECT_EQ(codes[0], 23);
  EXPECT_EQ(codes[1], 'M');
  qxSetOption(Option::StringMode, StringMode::Managed, 0);

  const uint32_t h = compile(u"sin(0)+1");
  int32_t folded = -1, depth = -1, last = -1;
  qxGetInfo(Query::FoldedCalls, h, &folded);
  qxGetInfo(Query::DepthReached, h, &depth);
  qxGetInfo(Query::LastCodeByte, h, &last);
  EXPECT_EQ(folded, 1);
  EXPECT_EQ(depth, 1);
  EXPECT_GT(last, 0);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(h)[last], 0xC3);  // the final return

  int32_t arity = -1, kind = -1, depth_of_row = -1;
  qxGetInfo(Property::Arity, 53, &arity);  // "logn"
  qxGetInfo(Property::Kind, 35, &kind);   // "sin": kind 2 is code 106
  qxGetInfo(Property::ExtraDepth, 43, &depth_of_row);
  EXPECT_EQ(arity, 2);
  EXPECT_EQ(kind, 106);
  EXPECT_EQ(depth_of_row, 2);
  int32_t routine = 0;
  qxGetInfo(Property::Routine, 35, &routine);  // "sin" is inline: no routine
  EXPECT_EQ(error_code(), 216);
}

TEST(Interface, OptionsReachTheEngine) {
  static long double ox = 2;
  qxSetVariable(u"ox", &ox, Format::Extended);
  qxSetOption(Option::Off, Option::ExtendedSyntax, 0);  // extended syntax off
  EXPECT_EQ(compile(u"ox^2"), 0u);
  EXPECT_EQ(error_code(), 208);
  qxSetOption(Option::On, Option::ExtendedSyntax, 0);
  EXPECT_EQ(call(compile(u"ox^2")), 4);
  qxSetOption(Option::On, Option::CaseSensitiveNames, 0);  // case-sensitive names
  EXPECT_EQ(compile(u"OX"), 0u);
  qxSetOption(Option::Off, Option::CaseSensitiveNames, 0);
  EXPECT_EQ(call(compile(u"OX")), 2);
}

}  // namespace
}  // namespace kvtf
