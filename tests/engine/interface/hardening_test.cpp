// Input that once crashed, hung or was reported as something else: row properties that
// would leave a row uncallable, the conditional's markers typed by hand, budgets of text
// and order, and definitions that cannot be added. Each gets its own error, leaves the
// engine as it was, and the engine computes correctly afterwards.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/codegen/compiled_function.h"
#include "engine/codegen/routines.h"
#include "engine/interface/quorvex_lib.h"
#include "engine/language/function_table.h"
#include "platform/guarded_call.h"
#include "platform/length_prefixed_array.h"

namespace kvtf {
namespace {

using namespace engine;

int32_t error_code() {
  int32_t code = -1;
  qxGetErrorCode(&code);
  return code;
}

std::string fragment() {
  QxLastError e;
  qxGetLastError(&e);
  return std::string(e.fragment.begin(), e.fragment.end());
}

std::u16string repeat(const std::u16string& piece, size_t times) {
  std::u16string s;
  for (size_t i = 0; i < times; ++i) s += piece;
  return s;
}

class Hardening : public ::testing::Test {
 protected:
  Hardening() {
    qxSetVariable(u"hx", &x_, Format::Extended);
    qxSetOption(Option::LevelFormat, Format::Extended, 0);
  }

  // The value of a formula at hx, or NaN when it does not compile; faults propagate.
  long double eval(const std::u16string& formula, long double at = 0.5L) {
    x_ = at;
    uint32_t handle = 0;
    qxCompile(formula.c_str(), nullptr, &handle);
    if (!handle) return std::nanl("");
    const auto f = reinterpret_cast<CompiledFormula>(handle);
    const long double v = guarded([f] { return f(); });
    qxCommand(Command::Remove, static_cast<int32_t>(handle));
    return v;
  }

  // Every readable property of a row, to see that a refused change left it as it was.
  std::vector<int32_t> properties(int32_t row) {
    std::vector<int32_t> out;
    for (int32_t p : {Property::PushExtraArgument, Property::CallerCleans, Property::Inline,
                      Property::ExtraDepth, Property::ExtraArgument, Property::Arity,
                      Property::ArgumentOrder, Property::ArgumentFormat, Property::Clobbers,
                      Property::Kind}) {
      int32_t v = -12345;
      qxGetInfo(p, static_cast<uint32_t>(row), &v);
      out.push_back(v);
    }
    return out;
  }

  // The built-in rows that a property change might touch, all in one formula.
  long double mixed() { return eval(u"sqr(hx)+exp(hx)+ln(hx)+sin(hx)+root(hx,3)+sum(hx,2)+if(hx>0,1,2)"); }
  static long double mixed_want(long double x) {
    return x * x + std::exp(x) + std::log(x) + std::sin(x) + std::cbrt(x) + (x + 2) + 1;
  }

  long double x_ = 0;
};

struct PropertyCase {
  const char* why;
  int32_t property;
  int32_t row;
  int32_t value;
  int32_t code;  // 0 accepted, else the interface error
};

TEST_F(Hardening, RowPropertiesThatWouldLeaveARowUncallableAreRefused) {
  const PropertyCase cases[] = {
      {"an inline row made a routine call", Property::Kind, kRowSqr, Kind::SlotsInEaxCallEbx, 217},
      {"a routine row given another convention", Property::Kind, kRowExp, Kind::SlotsInEcx, 217},
      {"a routine row made a formula body", Property::Kind, kRowExp, Kind::FormulaFunction, 217},
      {"a kind code outside the table", Property::Kind, kRowExp, 999, 217},
      {"the inline code dropped with no routine behind it", Property::Inline, kRowSqr, 0, 217},
      {"a depth below what the code uses", Property::ExtraDepth, kRowLn, 0, 217},
      {"no depth figure for a built-in convention", Property::ExtraDepth, kRowLn, kNoDepthFigure, 217},
      {"a depth beyond the x87 stack", Property::ExtraDepth, kRowLn, 9, 217},
      {"an argument count the code does not read", Property::Arity, kRowSin, 2, 217},
      {"an unknown argument format", Property::ArgumentFormat, kRowSin, 55, 217},
      {"an argument order outside 115, 116", Property::ArgumentOrder, kRowSin, 120, 217},
      {"clobbers that the routine uses left out", Property::Clobbers, kRowFROOT, 0, 217},
      {"a clobber mask beyond the eight registers", Property::Clobbers, kRowFROOT, 0x1FF, 217},
      {"an aggregate's arity", Property::Arity, kRowSum, 5, 217},
      {"the conditional's kind", Property::Kind, kRowIF, Kind::Real, 217},
      {"an internal operation's argument", Property::ExtraArgument, kRowLDSC, 5, 217},
      {"a read-only property", Property::PushExtraArgument, kRowExp, 1, 217},
      {"a row outside the table", Property::Arity, 99999, 1, 216},
      {"row 0", Property::Arity, 0, 1, 216},
      // What stays possible: more depth or clobbers than the code needs, the same kind.
      {"more depth", Property::ExtraDepth, kRowLn, 3, 0},
      {"more clobbers", Property::Clobbers, kRowFROOT, 0xFF, 0},
      {"the kind it has", Property::Kind, kRowSqr, Kind::Real, 0},
  };
  for (const PropertyCase& c : cases) {
    SCOPED_TRACE(c.why);
    const bool inside = c.row > 0 && c.row < kBuiltinRows;
    const std::vector<int32_t> before = inside ? properties(c.row) : std::vector<int32_t>{};
    qxSetOption(c.property, c.row, c.value);
    EXPECT_EQ(error_code(), c.code);
    if (c.code == 217) {
      EXPECT_EQ(properties(c.row), before);
      EXPECT_FALSE(fragment().empty());  // the row's name
    }
    EXPECT_NEAR(mixed(), mixed_want(0.5L), 1e-17L);
  }
}

TEST_F(Hardening, EveryBuiltInRowTakesBackTheValuesItHas) {
  for (int32_t row = 1; row < kBuiltinRows; ++row) {
    // Internal, aggregate and special rows (no kind code, or the list aggregates) take no
    // changes at all; every other row takes what it has.
    int32_t kind = 0;
    qxGetInfo(Property::Kind, static_cast<uint32_t>(row), &kind);
    const bool own_layout = kind == 0 || (row >= kRowSumD && row <= kRowNormD) || row == kRowProdD;
    for (int32_t p : {Property::ExtraDepth, Property::ExtraArgument, Property::Arity,
                      Property::ArgumentOrder, Property::ArgumentFormat, Property::Clobbers,
                      Property::Kind}) {
      int32_t v = 0;
      qxGetInfo(p, static_cast<uint32_t>(row), &v);
      qxSetOption(p, row, v);
      EXPECT_EQ(error_code(), own_layout ? 217 : 0) << "row " << row << " property " << p;
    }
  }
  EXPECT_NEAR(mixed(), mixed_want(0.5L), 1e-17L);
}

TEST_F(Hardening, AnAddedFunctionChangesItsCodeThroughProperties) {
  FunctionDescriptor d;
  qxInitDescriptor(&d);
  d.routine = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&kvtf_rt_exp));
  d.kind = Kind::Real;
  d.extra_depth = 2;
  int32_t row = 0;
  qxAddFunction(u"hexp", &d, &row);
  ASSERT_GT(row, 0);
  EXPECT_NEAR(eval(u"hexp(hx)", 1), std::exp(1.0L), 1e-18L);
  // Inline bytes in place of the routine: D9 E1 is fabs.
  static const LengthPrefixedArray<uint8_t> fabs_code{0xD9, 0xE1};
  qxSetOption(Property::Inline, row, static_cast<int32_t>(reinterpret_cast<uintptr_t>(fabs_code.data())));
  EXPECT_EQ(error_code(), 0);
  EXPECT_EQ(eval(u"hexp(hx)", -2), 2);
  qxSetOption(Property::Inline, row, 0);
  EXPECT_NEAR(eval(u"hexp(hx)", 1), std::exp(1.0L), 1e-18L);
  // Without a routine it could not be called at all.
  qxSetOption(Property::Kind, row, Kind::FormulaFunction);
  EXPECT_EQ(error_code(), 217);
  EXPECT_NEAR(eval(u"hexp(hx)", 1), std::exp(1.0L), 1e-18L);
}

TEST_F(Hardening, TheConditionalsMarkersAreNotFormulaText) {
  for (const char16_t* typed : {u"#JMP", u"#JMPNE", u"#FLD1", u"#FLDZ", u"hx+#JMPE", u"-#JMP",
                                u"sin(#FLD1)", u"if(hx>0,#FLDZ)", u"@@JMP"}) {
    uint32_t handle = 1;
    qxCompile(typed, nullptr, &handle);
    EXPECT_EQ(handle, 0u);
    EXPECT_EQ(error_code(), 208) << std::string(typed, typed + std::char_traits<char16_t>::length(typed));
  }
  // The markers a conditional places itself still work.
  EXPECT_EQ(eval(u"if(hx>0)", 1), 1);
  EXPECT_EQ(eval(u"if(hx>0,7)", -1), 0);
  EXPECT_EQ(eval(u"if(hx<>0,2,3)", 0), 3);
}

TEST_F(Hardening, DerivativesHaveAnOrderBoundAndATextBudget) {
  struct Case {
    std::u16string formula;
    int32_t order;
    int32_t code;
    const char* fragment;
  };
  const Case cases[] = {
      {u"sin(hx)*hx", 1000, 217, "1000"},   // once ran for ever
      {u"sin(hx)*hx", 17, 217, "17"},
      {u"sin(hx)*hx", -1, 217, "-1"},
      {u"hx^hx/ln(hx)", 8, 220, nullptr},   // once 257 MB of text
      {repeat(u"sin(", 5000) + u"hx" + repeat(u")", 5000), 1, 220, nullptr},
      {u"sin(hx)*hx", 16, 0, nullptr},
  };
  qxSetDiffVariable(u"hx");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    std::u16string text = u"unchanged";
    qxDerivativeText(c.formula.c_str(), c.order, &text);
    EXPECT_EQ(error_code(), c.code);
    if (c.code != 0) EXPECT_EQ(text, u"unchanged");
    if (c.fragment) EXPECT_EQ(fragment(), c.fragment);
    uint32_t handle = 1;
    qxCompileDerivative(c.formula.c_str(), c.order, &handle);
    EXPECT_EQ(handle == 0, c.code != 0);
    if (handle) qxCommand(Command::Remove, static_cast<int32_t>(handle));
  }
  // And the differentiator is fine afterwards.
  uint32_t handle = 0;
  qxCompileDerivative(u"hx^3", 2, &handle);
  ASSERT_NE(handle, 0u);
  x_ = 2;
  EXPECT_EQ(guarded([handle] { return reinterpret_cast<CompiledFormula>(handle)(); }), 12);
  qxCommand(Command::Remove, static_cast<int32_t>(handle));
}

TEST_F(Hardening, NumericDerivativesHaveAnOrderBound) {
  uint32_t inner = 0;
  qxCompile(u"sin(hx)", nullptr, &inner);
  ASSERT_NE(inner, 0u);
  const std::u16string head = u"diffn(" + [&] {
    // Handles and addresses travel as signed 32-bit numbers.
    const std::string s = std::to_string(static_cast<int32_t>(inner)) + "," +
                          std::to_string(static_cast<int32_t>(reinterpret_cast<uintptr_t>(&x_))) + ",3,";
    return std::u16string(s.begin(), s.end());
  }();
  // Order 5 of sin is sin; order 9 would take 15 * 11^6 evaluations, and is refused.
  EXPECT_NEAR(eval(head + u"5)", 0.5L), std::cos(0.5L), 1e-3L);
  EXPECT_THROW(eval(head + u"9)"), Fault);
  qxCommand(Command::Remove, static_cast<int32_t>(inner));
}

TEST_F(Hardening, DefinitionsThatCannotBeAddedSayWhy) {
  FunctionDescriptor d;
  qxInitDescriptor(&d);
  d.kind = Kind::FormulaFunction;
  d.type = Format::Double;
  struct Case {
    const char16_t* text;
    int32_t code;
    const char* fragment;
  };
  const Case cases[] = {
      {u"sin(a)=a", 215, "sin"},         // a built-in function keeps its name
      {u"hf(a,a)=a", 215, "hf(a,a)=a"},  // one parameter twice
      {u"hf(a,A)=a", 215, "hf(a,A)=a"},  // names ignore case
      {u"hf(a,b)=a+b", 0, nullptr},
      {u"hf(a)=2*a", 0, nullptr},        // a redefinition replaces the earlier one
  };
  for (const Case& c : cases) {
    int32_t row = -7;
    d.arity = 0;
    qxAddFunction(c.text, &d, &row);
    EXPECT_EQ(error_code(), c.code);
    EXPECT_EQ(row > 0, c.code == 0);
    if (c.fragment) EXPECT_EQ(fragment(), c.fragment);
  }
  EXPECT_EQ(eval(u"hf(hx)+sin(0)", 3), 6);
  // A function added by descriptor under a taken name is refused the same way.
  FunctionDescriptor r;
  qxInitDescriptor(&r);
  r.routine = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&kvtf_rt_exp));
  r.kind = Kind::Real;
  r.extra_depth = 2;
  int32_t row = -7;
  qxAddFunction(u"cos", &r, &row);
  EXPECT_EQ(error_code(), 215);
  EXPECT_EQ(row, -7);
  EXPECT_NEAR(eval(u"cos(hx)", 1), std::cos(1.0L), 1e-18L);
}

}  // namespace
}  // namespace kvtf
