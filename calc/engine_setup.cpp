// The calculator's engine setup, through the procedural interface only.
#include "calc/engine_setup.h"

#include "calc/formula_functions.h"
#include "calc/scientific.h"
#include "engine/interface/quorvex_lib.h"
#include "engine/interface/utf16.h"

namespace kvtf {

void set_up_calculator_engine(FormulaCells& cells) {
  for_each_formula_variable(cells, [](const std::string& name, void* address, int32_t type) {
    qxSetVariable(engine::to_utf16(name).c_str(), address, type);
  });
  const long double pi = kPi;
  qxSetConstant(u"pi", &pi, Format::Extended);
  qxSetDiffVariable(u"x");
  // Values and constants at 80 bits, so that a number typed into a formula is the number
  // typed on the keypad: 0.1 in a formula equals 0.1 stored in a memory.
  qxSetOption(Option::LevelFormat, Format::Extended, 0);
  qxSetOption(Option::ConstantPrecision, Format::Extended, 0);
  register_formula_functions();
}

}  // namespace kvtf
