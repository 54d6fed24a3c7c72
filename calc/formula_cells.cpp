// Registration of the calculator's variables, in the order the engine looks them up.
#include "calc/formula_cells.h"

#include <string>

#include "engine/interface/quorvex_codes.h"

namespace kvtf {

void for_each_formula_variable(
    FormulaCells& c, const std::function<void(const std::string&, void*, int32_t)>& visit) {
  constexpr int32_t kExtended = Format::Extended, kInteger = Format::Integer,
                    kExtendedArray = Format::ArrayExtended;
  for (int i = 0; i < 7; ++i) visit(std::string(1, static_cast<char>('A' + i)), &c.memory[i], kExtended);
  visit("x", &c.x, kExtended);
  visit("y", &c.y, kExtended);
  visit("z", &c.z, kExtended);
  visit("t", &c.t, kExtended);
  visit("n", &c.n, kInteger);
  visit("k", &c.k, kInteger);
  visit("m", &c.m, kInteger);
  for (int i = 0; i < 99; ++i) {
    visit("y" + std::to_string(i + 1), &c.ys[i], kExtended);
    visit("n" + std::to_string(i + 1), &c.ns[i], kInteger);
  }
  // The derivative names of y share the cells of y1, y2 and y3.
  visit("y'", &c.ys[0], kExtended);
  visit("y\"", &c.ys[1], kExtended);
  visit("y'''", &c.ys[2], kExtended);
  visit("y\"'", &c.ys[2], kExtended);
  visit("y'\"", &c.ys[2], kExtended);
  visit("Xs", &c.xs_data, kExtendedArray);
  visit("Ys", &c.ys_data, kExtendedArray);
}

}  // namespace kvtf
