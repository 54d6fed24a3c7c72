// `kvtf-cli levels FORMULA`: the levels array of a formula, or the error it raises.
#include "app/cli_engine.h"

#include <cstdio>

#include "calc/formula_cells.h"
#include "engine/frontend/engine_errors.h"
#include "engine/frontend/levels_text.h"
#include "platform/guarded_call.h"

namespace kvtf {
namespace {

// FORMULA is the last argument and may begin with "-"; "--" before it is accepted.
const std::string* formula_argument(const std::vector<std::string>& args) {
  if (args.empty()) return nullptr;
  return &args.back();
}

int report(int code, const std::string& fragment) {
  std::printf("error %d %s", engine::interface_error_code(code),
              std::string(engine::error_message(code)).c_str());
  if (!fragment.empty()) std::printf(": \"%s\"", fragment.c_str());
  std::printf("\n");
  return 1;
}

}  // namespace

int run_levels(const std::vector<std::string>& args) {
  const std::string* formula = formula_argument(args);
  if (!formula) {
    std::fprintf(stderr, "usage: kvtf-cli levels FORMULA\n");
    return 1;
  }
  engine::TQuorvexH e;
  static FormulaCells cells;
  register_formula_cells(e, cells);
  e.options.level_format = 3;
  try {
    const engine::Levels l = e.levels(*formula);
    std::printf("%s", engine::describe_levels(l.levels, e.table, e.names).c_str());
  } catch (const engine::ESyntaxError& err) {
    return report(err.code(), err.fragment());
  } catch (const Fault& f) {
    return report(engine::internal_error_code(f), "");
  }
  return 0;
}

}  // namespace kvtf
