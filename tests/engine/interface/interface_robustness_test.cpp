// The interface called with bad arguments: unknown handles and rows, bad codes, null
// texts and texts of a megabyte. Each call returns an error code or does nothing.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/codegen/compiled_function.h"
#include "engine/interface/quorvex_lib.h"
#include "platform/guarded_call.h"

namespace kvtf {
namespace {

int32_t error_code() {
  int32_t code = -1;
  qxGetErrorCode(&code);
  return code;
}

std::u16string repeat(const std::u16string& piece, size_t times) {
  std::u16string s;
  s.reserve(piece.size() * times);
  for (size_t i = 0; i < times; ++i) s += piece;
  return s;
}

TEST(InterfaceRobustness, UnknownHandlesAndRows) {
  int32_t out = 0;
  qxGetInfo(Query::DepthReached, 12345, &out);
  EXPECT_EQ(error_code(), 216);
  qxCommand(Command::Remove, 99999);  // neither a compiled function nor a row
  EXPECT_EQ(error_code(), 216);
  qxCommand(Command::Unname, 99999);  // outside the table: nothing
  qxCommand(Command::Remove, -5);
  EXPECT_EQ(error_code(), 216);
  qxGetInfo(Property::Arity, 99999, &out);
  EXPECT_EQ(error_code(), 216);
  qxAddFunctionName(99999, u"nowhere");
  qxSetOption(Property::Arity, 99999, 1);  // a property of a row outside the table
  qxGetInfo(999, 0, &out);    // an unknown query
  qxCommand('Z', 'Z');        // an unknown group
}

TEST(InterfaceRobustness, BadCodesAndNullTexts) {
  uint32_t handle = 1;
  qxCompile(nullptr, nullptr, &handle);  // no text is the empty formula
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(guarded([handle] { return reinterpret_cast<engine::CompiledFormula>(handle)(); }), 0);
  qxCompile(u"1", nullptr, nullptr);  // no place for the handle
  static long double v = 0;
  qxSetVariable(u"badtype", &v, 99);
  qxCompile(u"badtype", nullptr, &handle);
  EXPECT_EQ(handle, 0u);
  EXPECT_EQ(error_code(), 208);
  qxSetVariable(nullptr, &v, Format::Extended);
  qxSetConstant(u"badconst", &v, 99);  // read as 0
  qxSetConstant(u"nullconst", nullptr, Format::Extended);
  qxCompile(u"badconst+nullconst+1", nullptr, &handle);
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(guarded([handle] { return reinterpret_cast<engine::CompiledFormula>(handle)(); }), 1);

  FunctionDescriptor d;
  qxInitDescriptor(&d);
  int32_t row = -3;
  for (int32_t kind : {0, 99, 115, 120, -1}) {
    d.kind = kind;
    d.routine = 0x1000;
    qxAddFunction(u"badkind", &d, &row);
    EXPECT_EQ(error_code(), 215) << kind;
  }
  qxAddFunction(nullptr, nullptr, &row);
  EXPECT_EQ(error_code(), 215);
  d.kind = Kind::Real;
  d.type = 55;
  qxAddFunction(u"badtype", &d, &row);
  EXPECT_EQ(error_code(), 215);
  EXPECT_EQ(row, -3);
  std::u16string text;
  qxDerivativeText(nullptr, 1, &text);
  qxDerivativeText(u"x^2", 1, nullptr);
  qxInitDescriptor(nullptr);
  qxGetErrorCode(nullptr);
}

TEST(InterfaceRobustness, MegabyteTexts) {
  static long double mx = 1;
  qxSetVariable(u"mx", &mx, Format::Extended);
  uint32_t handle = 1;
  // A long sum compiles and counts its terms.
  qxCompile(repeat(u"mx+", 350000).append(u"mx").c_str(), nullptr, &handle);
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(guarded([handle] { return reinterpret_cast<engine::CompiledFormula>(handle)(); }), 350001);
  qxCommand(Command::Remove, static_cast<int32_t>(handle));
  // Calls nested two hundred thousand deep give up instead of taking quadratic time.
  const std::u16string nested = repeat(u"sin(", 200000) + u"mx" + repeat(u")", 200000);
  qxCompile(nested.c_str(), nullptr, &handle);
  EXPECT_EQ(handle, 0u);
  EXPECT_EQ(error_code(), 219);  // FORMULA TOO COMPLEX, not a lack of memory
  std::u16string text;
  qxDerivativeText(repeat(u"mx*", 300000).append(u"mx").c_str(), 1, &text);
  // Random characters of the formula alphabet.
  std::mt19937 rng(7);
  const std::u16string alphabet = u"x+-*/^!()[]{}|,.e0123456789sinmxXs<>=&@#";
  std::u16string junk(1 << 20, u' ');
  for (char16_t& c : junk) c = alphabet[rng() % alphabet.size()];
  qxCompile(junk.c_str(), nullptr, &handle);
  EXPECT_EQ(handle, 0u);
  qxDerivativeText(junk.c_str(), 1, &text);
  // Control characters are names like any other, and unknown ones.
  qxCompile(u"mx\t+\x01", nullptr, &handle);
  EXPECT_EQ(handle, 0u);
}

}  // namespace
}  // namespace kvtf
