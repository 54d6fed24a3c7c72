// `kvtf-cli eval|code|levels|derive`: the engine set up as the calculator sets it up at
// start-up, driven through the procedural interface only. Compile errors print
// `error CODE MESSAGE: "FRAGMENT"` (exit 1), run-time faults `fault KIND` (exit 2); a
// wrong argument prints what is wrong (exit 1) before anything is compiled.
#include "app/cli_engine.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <locale.h>
#include <optional>
#include <sstream>

#include "calc/engine_setup.h"
#include "calc/function_definition.h"
#include "calc/number_text.h"
#include "engine/interface/quorvex_lib.h"
#include "engine/interface/utf16.h"
#include "platform/guarded_call.h"

namespace kvtf {
namespace {

using engine::to_utf16;
using engine::to_utf8;

// A compiled formula: no arguments, its value in ST(0).
using Formula = long double (*)();

// The whole text as one finite decimal with "." as the separator, or nothing.
std::optional<long double> decimal(const std::string& text) {
  if (text.find(',') != std::string::npos) return std::nullopt;
  return read_decimal(text);
}

// The whole text as a whole number in [low, high], or nothing.
std::optional<int64_t> whole(const std::string& text, int64_t low, int64_t high) {
  const auto v = decimal(text);
  if (!v || *v != std::trunc(*v) || *v < low || *v > high) return std::nullopt;
  return static_cast<int64_t>(*v);
}

// The error of the last interface call: its code, message and fragment; a fault or a lack
// of memory during the compile prints the code of its internal class.
int report_last_error() {
  QxLastError e;
  qxGetLastError(&e);
  const int32_t code = e.code != 0 ? e.code : e.internal;
  std::printf("error %d %s", code, code ? to_utf8(e.message).c_str() : "UNKNOWN ERROR");
  if (!e.fragment.empty()) std::printf(": \"%s\"", to_utf8(e.fragment).c_str());
  std::printf("\n");
  return 1;
}

int wrong(const std::string& what) {
  std::fprintf(stderr, "kvtf-cli: %s\n", what.c_str());
  return 1;
}

struct Parsed {
  std::vector<std::string> sets, defines, options;
  std::string order = "1";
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
        p.order = v;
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

// The calculator's cells, registered once per process.
FormulaCells& calculator_setup() {
  static FormulaCells cells;
  static const bool done = (set_up_calculator_engine(cells), true);
  (void)done;
  return cells;
}

// NAME=VALUE into the calculator's cell of that name; a message when it cannot be.
std::optional<std::string> set_variable(FormulaCells& cells, const std::string& assignment) {
  const size_t eq = assignment.find('=');
  if (eq == std::string::npos) return "cannot set '" + assignment + "' (NAME=VALUE)";
  const std::string name = assignment.substr(0, eq), value = assignment.substr(eq + 1);
  std::optional<std::string> problem = "no variable '" + name + "'";
  for_each_formula_variable(cells, [&](const std::string& n, void* address, int32_t type) {
    if (n != name || !problem || problem->rfind("no variable", 0) != 0) return;
    problem.reset();
    if (type == Format::ArrayExtended) {
      std::vector<Extended10> values;
      std::stringstream in(value);
      for (std::string item; std::getline(in, item, ',');) {
        const auto v = decimal(item);
        if (!v) {
          problem = "'" + item + "' in " + name + " is not a finite decimal number";
          return;
        }
        values.push_back(Extended10(*v));
      }
      if (values.empty()) values.push_back(Extended10(0.0L));
      auto& list = name == "Xs" ? cells.xs_list : cells.ys_list;
      list.assign(values);
      (name == "Xs" ? cells.xs_data : cells.ys_data) = list.data();
    } else if (type == Format::Integer) {
      const auto v = whole(value, INT32_MIN, INT32_MAX);
      if (!v) {
        problem = name + " is an integer variable: '" + value + "' is not a whole number in [" +
                  std::to_string(INT32_MIN) + ", " + std::to_string(INT32_MAX) + "]";
        return;
      }
      *static_cast<int32_t*>(address) = static_cast<int32_t>(*v);
    } else {
      const auto v = decimal(value);
      if (!v) {
        problem = "'" + value + "' is not a finite decimal number";
        return;
      }
      Extended10 cell(*v);
      std::memcpy(address, &cell, 10);
    }
  });
  return problem;
}

// "A,B,C" (C may be left out) as three whole numbers, refusing the calls that would take a
// typed number for an address: the error callback (14), a row's routine (38), a row's
// inline bytes (39, except 0, which clears them) and its argument formats (45).
std::optional<std::string> set_option(const std::string& text) {
  std::vector<std::string> fields;
  std::stringstream in(text);
  for (std::string item; std::getline(in, item, ',');) fields.push_back(item);
  if (fields.size() < 2 || fields.size() > 3) return "bad option '" + text + "' (A,B,C)";
  int32_t v[3] = {0, 0, 0};
  for (size_t i = 0; i < fields.size(); ++i) {
    const auto n = whole(fields[i], INT32_MIN, UINT32_MAX);
    if (!n) return "bad option '" + text + "': '" + fields[i] + "' is not a whole 32-bit number";
    v[i] = static_cast<int32_t>(static_cast<uint32_t>(*n));
  }
  const bool address = v[0] == Option::ErrorCallback || v[0] == Property::Routine ||
                       (v[0] == Property::Inline && v[2] != 0) || v[0] == Property::ArgumentFormats;
  if (address) return "option " + std::to_string(v[0]) + " takes a memory address, which the command line cannot give";
  qxSetOption(v[0], v[1], v[2]);
  return std::nullopt;
}

// Sets options, variables and definitions; an exit code when one is wrong.
int prepare(const Parsed& p) {
  FormulaCells& cells = calculator_setup();
  for (const std::string& o : p.options) {
    if (const auto problem = set_option(o)) return wrong(*problem);
    int32_t code = 0;
    qxGetErrorCode(&code);
    if (code != 0) return report_last_error();  // a row property the engine refused
  }
  for (const std::string& s : p.sets)
    if (const auto problem = set_variable(cells, s)) return wrong(*problem);
  for (const std::string& d : p.defines) {
    const auto definition = parse_definition(d);
    if (!definition) return wrong("no definition in '" + d + "'");
    if (!register_definition(*definition)) return report_last_error();
  }
  return 0;
}

int compile(const Parsed& p, uint32_t& handle) {
  if (int rc = prepare(p)) return rc;
  qxCompile(to_utf16(p.formula).c_str(), nullptr, &handle);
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
    const auto f = reinterpret_cast<Formula>(handle);
    const long double v = guarded([f] { return f(); });
    std::printf("%s\n", shortest_text(v).c_str());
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
  // The handle is the entry; the query gives the offset of the final C3 from it.
  int32_t last = 0;
  qxGetInfo(Query::LastCodeByte, handle, &last);
  const auto* bytes = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(handle));
  for (int32_t i = 0; i <= last; ++i) std::printf("%s%02X", i ? " " : "", bytes[i]);
  std::printf("\n");
  return 0;
}

int run_levels(const std::vector<std::string>& args) {
  const Parsed p = parse(args);
  if (!p.ok) return usage("levels FORMULA");
  if (int rc = prepare(p)) return rc;
  std::u16string text;
  qxLevelsText(to_utf16(p.formula).c_str(), &text);
  if (text.empty()) return report_last_error();
  std::printf("%s", to_utf8(text).c_str());
  return 0;
}

int run_derive(const std::vector<std::string>& args) {
  const Parsed p = parse(args);
  if (!p.ok) return usage("derive [--order N] FORMULA");
  const auto order = whole(p.order, 0, INT32_MAX);
  if (!order) return wrong("--order takes a whole number from 0 up, not '" + p.order + "'");
  if (int rc = prepare(p)) return rc;
  std::u16string text;
  qxDerivativeText(to_utf16(p.formula).c_str(), static_cast<int32_t>(*order), &text);
  int32_t code = 0;
  qxGetErrorCode(&code);
  if (code != 0) return report_last_error();
  std::printf("%s\n", to_utf8(text).c_str());
  return 0;
}

}  // namespace kvtf
