// The two sessions session_writer writes in turn: large (full lists and history), so that
// a kill often falls inside a save, and different in every list.
#pragma once

#include <string>

#include "calc/session_state.h"

namespace kvtf {

inline SessionState writer_state(int which) {
  SessionState s;
  const long double base = which == 0 ? 1.0L / 3 : 2.0L / 7;
  s.memories[0] = base;
  for (int i = 0; i < 1000; ++i) {
    s.xs.push_back(base * i);
    s.ys.push_back(-base / (i + 1));
    s.formulas.push_back("x^" + std::to_string(i + which));
    s.history.push_back({std::to_string(i) + (which == 0 ? " + 1 =" : " \u00d7 2 ="), base + i});
  }
  s.formula = which == 0 ? "sin(x)" : "cos(x)";
  return s;
}

}  // namespace kvtf
