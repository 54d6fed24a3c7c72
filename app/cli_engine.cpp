// `kvtf-cli eval|code|levels|derive`: the engine set up as the calculator sets it up at
// start-up (its variables, "pi", its functions, extended level values), driven through
// the procedural interface. Compile errors print `error CODE MESSAGE: "FRAGMENT"` (exit 1),
// run-time faults `fault KIND` (exit 2).
#include "app/cli_engine.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <sstream>

#include "calc/formula_cells.h"
#include "calc/formula_functions.h"
#include "calc/function_definition.h"
#include "engine/codegen/compiled_function.h"
#include "engine/frontend/engine_errors.h"
#include "engine/frontend/levels_text.h"
#include "engine/interface/interface_state.h"
#include "engine/interface/quorvex_lib.h"
#include "engine/interface/utf16.h"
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

// The error of the last interface call: its engine code and fragment, internal codes
// included.
int report_last_error() {
  const engine::InterfaceState& s = engine::interface_state();
  int code = s.error_code != 0 ? s.error_code : s.internal_code;
  std::string fragment = s.error_code != 0 ? s.fragment : "";
  if (code == 0) {
    code = s.diff.error_code();
    fragment = s.diff.error_fragment();
    std::printf("error %d %s", code, code ? "DIFFERENTIATION ERROR" : "UNKNOWN ERROR");
  } else {
    std::printf("error %d %s", engine::interface_error_code(code),
                std::string(engine::error_message(code)).c_str());
  }
  if (!fragment.empty()) std::printf(": \"%s\"", fragment.c_str());
  std::printf("\n");
  return 1;
}

struct Parsed {
  std::vector<std::string> sets, defines, options;
  int order = 1;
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
    if ((a == "--set" || a == "--define" || a == "--option" || a == "--order") && i + 2 < args.size()) {
      const std::string& v = args[++i];
      if (a == "--order")
        p.order = std::atoi(v.c_str());
      else
        (a == "--set" ? p.sets : a == "--define" ? p.defines : p.options).push_back(v);
    } else {
      return p;
    }
  }
  p.formula = args.back();
  p.ok = true;
  return p;
}

// The calculator's variables and functions, registered once per process.
FormulaCells& calculator_setup() {
  static FormulaCells cells;
  static bool done = false;
  if (!done) {
    done = true;
    for_each_formula_variable(cells, [](const std::string& name, void* address, int32_t type) {
      qxSetVariable(engine::to_utf16(name).c_str(), address, type);
    });
    const long double pi = 3.14159265358979323846264338327950288L;
    qxSetConstant(u"pi", &pi, 29);
    qxSetDiffVariable(u"x");
    qxSetOption(31, 29, 0);
    register_formula_functions();
  }
  return cells;
}

bool set_variable(FormulaCells& cells, const std::string& assignment) {
  const size_t eq = assignment.find('=');
  if (eq == std::string::npos) return false;
  const std::string name = assignment.substr(0, eq), value = assignment.substr(eq + 1);
  bool found = false;
  for_each_formula_variable(cells, [&](const std::string& n, void* address, int32_t type) {
    if (n != name || found) return;
    found = true;
    if (type == 71) {
      std::vector<Extended10> values;
      std::stringstream in(value);
      for (std::string item; std::getline(in, item, ',');) values.push_back(Extended10(number(item)));
      if (values.empty()) values.push_back(Extended10(0.0L));
      auto& list = name == "Xs" ? cells.xs_list : cells.ys_list;
      list.assign(values);
      (name == "Xs" ? cells.xs_data : cells.ys_data) = list.data();
    } else if (type == 27) {
      *static_cast<int32_t*>(address) = static_cast<int32_t>(number(value));
    } else {
      Extended10 v(number(value));
      std::memcpy(address, &v, 10);
    }
  });
  return found;
}

// Sets options, variables and definitions; an exit code when one is wrong.
int prepare(const Parsed& p) {
  FormulaCells& cells = calculator_setup();
  for (const std::string& o : p.options) {
    int a = 0, b = 0, c = 0;
    if (std::sscanf(o.c_str(), "%d,%d,%d", &a, &b, &c) < 2) {
      std::fprintf(stderr, "kvtf-cli: bad option '%s' (A,B,C)\n", o.c_str());
      return 1;
    }
    qxSetOption(a, b, c);
  }
  for (const std::string& s : p.sets) {
    if (!set_variable(cells, s)) {
      std::fprintf(stderr, "kvtf-cli: cannot set '%s'\n", s.c_str());
      return 1;
    }
  }
  for (const std::string& d : p.defines) {
    const auto definition = parse_definition(d);
    if (!definition) {
      std::fprintf(stderr, "kvtf-cli: no definition in '%s'\n", d.c_str());
      return 1;
    }
    if (!register_definition(*definition)) return report_last_error();
  }
  return 0;
}

int compile(const Parsed& p, uint32_t& handle) {
  if (int rc = prepare(p)) return rc;
  qxCompile(engine::to_utf16(p.formula).c_str(), nullptr, &handle);
  return handle == 0 ? report_last_error() : 0;
}

int usage(const char* text) {
  std::fprintf(stderr, "usage: kvtf-cli %s\n", text);
  return 1;
}

}  // namespace

int run_eval(const std::vector<std::string>& args) {
  const Parsed p = parse(args);
  if (!p.ok) return usage("eval [--set NAME=VALUE]... [--define DEF]... [--option A,B,C]... FORMULA");
  uint32_t handle = 0;
  if (int rc = compile(p, handle)) return rc;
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
  if (!p.ok) return usage("code [--option A,B,C]... FORMULA");
  uint32_t handle = 0;
  if (int rc = compile(p, handle)) return rc;
  const std::vector<uint8_t> bytes = engine::interface_state().engine.code_of(handle);
  for (size_t i = 0; i < bytes.size(); ++i) std::printf("%s%02X", i ? " " : "", bytes[i]);
  std::printf("\n");
  return 0;
}

int run_levels(const std::vector<std::string>& args) {
  const Parsed p = parse(args);
  if (!p.ok) return usage("levels FORMULA");
  if (int rc = prepare(p)) return rc;
  engine::TQuorvexH& e = engine::interface_state().engine;
  try {
    const engine::Levels l = e.levels(p.formula);
    std::printf("%s", engine::describe_levels(l.levels, e.table, e.names).c_str());
  } catch (const engine::ESyntaxError& err) {
    std::printf("error %d %s", engine::interface_error_code(err.code()),
                std::string(engine::error_message(err.code())).c_str());
    if (!err.fragment().empty()) std::printf(": \"%s\"", err.fragment().c_str());
    std::printf("\n");
    return 1;
  } catch (const Fault& f) {
    const int code = engine::internal_error_code(f);
    std::printf("error %d %s\n", engine::interface_error_code(code),
                std::string(engine::error_message(code)).c_str());
    return 1;
  }
  return 0;
}

int run_derive(const std::vector<std::string>& args) {
  const Parsed p = parse(args);
  if (!p.ok || p.order < 0) return usage("derive [--order N] FORMULA");
  if (int rc = prepare(p)) return rc;
  std::u16string text;
  qxDerivativeText(engine::to_utf16(p.formula).c_str(), p.order, &text);
  int32_t code = 0;
  qxGetErrorCode(&code);
  if (code != 0) return report_last_error();
  std::printf("%s\n", engine::to_utf8(text).c_str());
  return 0;
}

}  // namespace kvtf
