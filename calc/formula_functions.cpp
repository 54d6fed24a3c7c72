// The calculator's own functions of the formula language and their registration.
#include "calc/formula_functions.h"

#include <cmath>

#include "calc/scientific.h"
#include "numeric/current_spline.h"
#include "numeric/math_lib.h"

namespace kvtf {

long double QX_STDCALL degrees_to_radians(const Extended10* argument) {
  return argument->value() * kPi / 180;
}

long double QX_STDCALL radians_to_degrees(const Extended10* argument) {
  return argument->value() * 180 / kPi;
}

// The current spline at the argument. Until a spline has been built there is nothing to
// evaluate: the call faults as an invalid operation, which the calculator shows as "ERROR".
namespace {
const TSplain kNoSpline;
}  // namespace

long double QX_STDCALL spline_value(const Extended10* argument) {
  const TSplain* s = current_spline();
  return TMathLib::SplineValue(s ? *s : kNoSpline, argument->value());
}

namespace {

void add(const char16_t* name, long double(QX_STDCALL* routine)(const Extended10*), int32_t depth,
         std::initializer_list<const char16_t*> aliases) {
  FunctionDescriptor d;
  qxInitDescriptor(&d);
  d.routine = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(routine));
  d.arity = 1;
  d.kind = Kind::SlotsPushed;  // the address of the argument slot pushed; the callee removes it
  d.type = Format::Extended;
  d.extra_depth = depth;
  int32_t row = -1;
  qxAddFunction(name, &d, &row);
  if (row > 0) {
    for (const char16_t* alias : aliases) qxAddFunctionName(row, alias);
  } else {
    qxCommand(Command::Values, Command::ClearError);  // registered by an earlier setup
  }
}

}  // namespace

void register_formula_functions() {
  add(u"splain", spline_value, kNoDepthFigure, {u"splain3", u"spl3"});
  add(u"rad", degrees_to_radians, 2, {u"degToRad"});
  add(u"deg", radians_to_degrees, 2, {u"RadToDeg"});
}

}  // namespace kvtf
