// `kvtf-cli eval|code|levels`: compile a formula over the calculator's variables and
// print its value, its bytes or its levels; errors as `error CODE MESSAGE: "FRAGMENT"`
// (exit 1) and run-time faults as `fault KIND` (exit 2).
#include "app/cli_engine.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <sstream>

#include "calc/formula_cells.h"
#include "engine/frontend/engine_errors.h"
#include "engine/frontend/levels_text.h"
#include "engine/interface/engine.h"
#include "engine/interface/set_option.h"
#include "platform/guarded_call.h"

namespace kvtf {
namespace {

long double number(const std::string& text) {
  static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
  return strtold_l(text.c_str(), nullptr, c);
}

// The shortest decimal text that reads back as the same 80-bit value: the fewest
// significant digits, written plainly or with an exponent, whichever is shorter.
std::string shortest(long double v) {
  char general[64], fixed[96];
  int digits = 1;
  for (; digits < 21; ++digits) {
    std::snprintf(general, sizeof general, "%.*Lg", digits, v);
    if (number(general) == v) break;
  }
  std::snprintf(general, sizeof general, "%.*Lg", digits, v);
  if (v == 0 || std::fabs(v) >= 1e21L) return general;
  const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(v))));
  const int decimals = std::max(0, digits - 1 - exponent);
  std::snprintf(fixed, sizeof fixed, "%.*Lf", decimals, v);
  const bool fixed_reads_back = number(fixed) == v;
  return fixed_reads_back && std::strlen(fixed) <= std::strlen(general) ? fixed : general;
}

int report(int code, const std::string& fragment) {
  std::printf("error %d %s", engine::interface_error_code(code),
              std::string(engine::error_message(code)).c_str());
  if (!fragment.empty()) std::printf(": \"%s\"", fragment.c_str());
  std::printf("\n");
  return 1;
}

// The calculator's engine: its variables, "pi" and the extended level format.
struct CalculatorEngine {
  engine::TQuorvexH e;
  FormulaCells cells;
  CalculatorEngine() {
    register_formula_cells(e, cells);
    engine::set_option(e, 31, 29, 0);
  }

  bool set(const std::string& assignment) {
    const size_t eq = assignment.find('=');
    if (eq == std::string::npos) return false;
    const std::string name = assignment.substr(0, eq), value = assignment.substr(eq + 1);
    const auto var = e.names.find_variable(name, true);
    if (!var) return false;
    const engine::TVariable& v = e.names.variable(*var);
    if (engine::is_array(v.type)) {
      std::vector<Extended10> values;
      std::stringstream in(value);
      for (std::string item; std::getline(in, item, ',');) values.push_back(Extended10(number(item)));
      if (values.empty()) values.push_back(Extended10(0.0L));
      auto& list = name == "Xs" ? cells.xs_list : cells.ys_list;
      list.assign(values);
      (name == "Xs" ? cells.xs_data : cells.ys_data) = list.data();
      return true;
    }
    if (v.type == engine::kVarInt)
      *static_cast<int32_t*>(v.address) = static_cast<int32_t>(number(value));
    else
      *static_cast<long double*>(v.address) = number(value);
    return true;
  }
};

struct Parsed {
  std::vector<std::string> sets, defines, options;
  std::string formula;
  bool ok = false;
};

// Options first; FORMULA is the last argument and may begin with "-".
Parsed parse(const std::vector<std::string>& args) {
  Parsed p;
  if (args.empty()) return p;
  for (size_t i = 0; i + 1 < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--") continue;
    if ((a == "--set" || a == "--define" || a == "--option") && i + 2 < args.size()) {
      (a == "--set" ? p.sets : a == "--define" ? p.defines : p.options).push_back(args[++i]);
    } else {
      return p;
    }
  }
  p.formula = args.back();
  p.ok = true;
  return p;
}

// Compiles the formula of `args`; on success `handle` is set, otherwise an exit code.
int prepare(CalculatorEngine& ce, const Parsed& p, uint32_t& handle) {
  for (const std::string& o : p.options) {
    int a = 0, b = 0, c = 0;
    if (std::sscanf(o.c_str(), "%d,%d,%d", &a, &b, &c) < 2) {
      std::fprintf(stderr, "kvtf-cli: bad option '%s' (A,B,C)\n", o.c_str());
      return 1;
    }
    engine::set_option(ce.e, a, b, c);
  }
  for (const std::string& s : p.sets) {
    if (!ce.set(s)) {
      std::fprintf(stderr, "kvtf-cli: cannot set '%s'\n", s.c_str());
      return 1;
    }
  }
  if (!p.defines.empty()) {
    std::fprintf(stderr, "kvtf-cli: --define is not available yet\n");
    return 1;
  }
  try {
    handle = ce.e.compile(p.formula);
  } catch (const engine::ESyntaxError& err) {
    return report(err.code(), err.fragment());
  } catch (const Fault& f) {
    return report(engine::internal_error_code(f), "");
  }
  return 0;
}

}  // namespace

int run_eval(const std::vector<std::string>& args) {
  const Parsed p = parse(args);
  if (!p.ok) {
    std::fprintf(stderr, "usage: kvtf-cli eval [--set NAME=VALUE]... [--option A,B,C]... FORMULA\n");
    return 1;
  }
  CalculatorEngine ce;
  uint32_t handle = 0;
  if (int rc = prepare(ce, p, handle)) return rc;
  try {
    const auto f = reinterpret_cast<engine::CompiledFormula>(handle);
    const long double v = guarded([f] { return f(); });
    std::printf("%s\n", shortest(v).c_str());
  } catch (const Fault& fault) {
    std::printf("fault %s\n", fault.what());
    return 2;
  }
  return 0;
}

int run_code(const std::vector<std::string>& args) {
  const Parsed p = parse(args);
  if (!p.ok) {
    std::fprintf(stderr, "usage: kvtf-cli code FORMULA\n");
    return 1;
  }
  CalculatorEngine ce;
  uint32_t handle = 0;
  if (int rc = prepare(ce, p, handle)) return rc;
  const std::vector<uint8_t> bytes = ce.e.code_of(handle);
  for (size_t i = 0; i < bytes.size(); ++i) std::printf("%s%02X", i ? " " : "", bytes[i]);
  std::printf("\n");
  return 0;
}

int run_levels(const std::vector<std::string>& args) {
  const Parsed p = parse(args);
  if (!p.ok) {
    std::fprintf(stderr, "usage: kvtf-cli levels FORMULA\n");
    return 1;
  }
  CalculatorEngine ce;
  try {
    const engine::Levels l = ce.e.levels(p.formula);
    std::printf("%s", engine::describe_levels(l.levels, ce.e.table, ce.e.names).c_str());
  } catch (const engine::ESyntaxError& err) {
    return report(err.code(), err.fragment());
  } catch (const Fault& f) {
    return report(engine::internal_error_code(f), "");
  }
  return 0;
}

}  // namespace kvtf
