// Symbolic derivatives compiled through the interface agree with numeric derivatives of
// the compiled formulas, for every rule family; the numeric terms of functions without a
// rule compile and evaluate too.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/codegen/compiled_function.h"
#include "engine/diff/differentiator.h"
#include "engine/interface/quorvex_lib.h"
#include "platform/guarded_call.h"

namespace kvtf {
namespace {

// The interface hands out code addresses as `uint32_t` handles. Each handle is cast back to a
// function and run under `guarded`, so faults arrive as exceptions.
long double call(uint32_t handle) {
  const auto fn = reinterpret_cast<engine::CompiledFormula>(handle);
  return guarded([fn] { return fn(); });
}

// `dx` is registered by address, so it is static to outlive every call made through the interface.
TEST(CompiledDerivatives, AgreeWithNumericDerivatives) {
  static long double dx = 0;
  qxSetVariable(u"dx", &dx, Format::Extended);
  // The differentiation variable persists across tests, so the test sets it back to "x" at the
  // end.
  qxSetDiffVariable(u"dx");
  const char16_t* formulas[] = {
      u"dx^3-2*dx+1", u"sin(dx)*cos(dx)", u"tg(dx)+ctg(dx)", u"exp(-dx^2/2)", u"ln(dx+3)",
      u"lg(dx+3)+log2(dx+4)", u"sqrt(dx+2)", u"dx^dx", u"2^dx", u"root(dx+5,3)",
      u"arcsin(dx/3)+arccos(dx/4)", u"arctg(dx)+arcctg(2*dx)", u"sh(dx)+ch(dx)-th(dx)",
      u"cth(dx+3)", u"arcsh(dx)+arcch(dx+3)+arcth(dx/3)+arccth(dx+3)", u"log(2,dx+3)",
      u"abs(dx)*dx", u"1/(1+dx^2)", u"(dx+1)/(dx-4)", u"sqr(sin(dx))",
      u"if(dx>0,dx^2,-dx)", u"sum(dx,dx^2,3)", u"prod(dx,dx+1)", u"max(dx,0.25)",
      u"fact(3)*dx", u"-dx", u"-(dx^2)",
  };
  for (const char16_t* f : formulas) {
    const std::string name(f, f + std::char_traits<char16_t>::length(f));
    uint32_t h = 0, d = 0;
    qxCompile(f, nullptr, &h);
    qxCompileDerivative(f, 1, &d);
    // A handle of 0 means compiling failed; the `ASSERT_` lines stop the test there.
    ASSERT_NE(h, 0u) << name;
    ASSERT_NE(d, 0u) << name;
    for (long double point : {0.3L, 0.7L, 1.3L}) {
      dx = point;
      const long double symbolic = call(d);
      // The reference is the value `fdDiff1` computes from the compiled formula `h` and the
      // address of `dx`.
      const long double numeric = engine::fdDiff1(reinterpret_cast<engine::DiffFunction>(h), &dx, 3);
      // The tolerance is relative above 1 and absolute below it, so a slope of 50 allows 5e-7.
      EXPECT_NEAR(static_cast<double>(symbolic), static_cast<double>(numeric),
                  1e-8 * std::max(1.0, std::fabs(static_cast<double>(symbolic))))
          << name << " at " << static_cast<double>(point);
    }
  }
  qxSetDiffVariable(u"x");
}

TEST(CompiledDerivatives, HigherOrders) {
  static long double hx = 0;
  qxSetVariable(u"hx", &hx, Format::Extended);
  qxSetDiffVariable(u"hx");
  uint32_t d2 = 0, d3 = 0;
  qxCompileDerivative(u"hx^4", 2, &d2);
  qxCompileDerivative(u"sin(hx)", 3, &d3);
  hx = 2;
  // The second derivative of hx^4 is 12hx^2, which is 48 at hx = 2.
  EXPECT_EQ(call(d2), 48);
  // The third derivative of sin is -cos.
  EXPECT_NEAR(static_cast<double>(call(d3)), -std::cos(2.0), 1e-15);
  std::u16string text;
  qxDerivativeText(u"hx^2", 1, &text);
  // Only that some text is produced is checked, not its form.
  EXPECT_FALSE(text.empty());
  qxSetDiffVariable(u"x");
}

}  // namespace
}  // namespace kvtf
