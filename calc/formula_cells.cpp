// Registration of the calculator's variables, in the order the engine looks them up.
#include "calc/formula_cells.h"

#include <string>

#include "calc/scientific.h"
#include "engine/interface/engine.h"

namespace kvtf {

using engine::kVarArrayExtended;
using engine::kVarExtended;
using engine::kVarInt;

void register_formula_cells(engine::TQuorvexH& e, FormulaCells& c) {
  auto& names = e.names;
  for (int i = 0; i < 7; ++i)
    names.register_variable(std::string(1, static_cast<char>('A' + i)), &c.memory[i], kVarExtended);
  names.register_variable("x", &c.x, kVarExtended);
  names.register_variable("y", &c.y, kVarExtended);
  names.register_variable("z", &c.z, kVarExtended);
  names.register_variable("t", &c.t, kVarExtended);
  names.register_variable("n", &c.n, kVarInt);
  names.register_variable("k", &c.k, kVarInt);
  names.register_variable("m", &c.m, kVarInt);
  for (int i = 0; i < 99; ++i) {
    names.register_variable("y" + std::to_string(i + 1), &c.ys[i], kVarExtended);
    names.register_variable("n" + std::to_string(i + 1), &c.ns[i], kVarInt);
  }
  // The derivative names of y share the cells of y1, y2 and y3.
  names.register_variable("y'", &c.ys[0], kVarExtended);
  names.register_variable("y\"", &c.ys[1], kVarExtended);
  names.register_variable("y'''", &c.ys[2], kVarExtended);
  names.register_variable("y\"'", &c.ys[2], kVarExtended);
  names.register_variable("y'\"", &c.ys[2], kVarExtended);
  names.register_variable("Xs", &c.xs_data, kVarArrayExtended);
  names.register_variable("Ys", &c.ys_data, kVarArrayExtended);
  names.register_constant("pi", kPi);
}

}  // namespace kvtf
