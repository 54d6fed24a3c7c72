// The state behind the procedural interface: the one engine, the package being
// collected, the parameter cells of functions defined by a formula, the error codes of
// the last call, and where errors are shown.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/diff/differentiator.h"
#include "engine/frontend/build_levels.h"
#include "engine/frontend/engine_errors.h"
#include "engine/interface/engine.h"
#include "engine/interface/quorvex_lib.h"
#include "platform/guarded_call.h"

namespace kvtf::engine {

// One parameter cell of a function defined by a formula.
struct TInternalVar {
  long double cell = 0;  // the first 10 bytes hold the value; an integer uses the first 4
  std::string name;      // "param#counter", registered as a variable bound to the cell
};

struct InterfaceState {
  InterfaceState();

  TQuorvexH engine;
  TQuorvexD_Custom diff;
  bool package_mode = false;
  std::string package_text;
  PackageDescriptors package_descriptors;
  uint32_t last_package = 0;
  int32_t string_mode = 63;
  std::vector<std::unique_ptr<TInternalVar>> internal_vars;
  int32_t definition_counter = 0;

  int32_t error_code = 0;     // syntax and interface codes
  int32_t internal_code = 0;  // 20..27
  std::string fragment;
  ErrorCallback callback = nullptr;
  Host* host = nullptr;
  std::u16string returned_text;        // the last text handed out
  std::vector<int32_t> returned_codes; // the same as character codes (mode 74)

  // Records an error and reports it as the engine does.
  void fail(int32_t code, std::string fragment_text);
  void fail_internal(int32_t code);
  void clear_errors();
};

InterfaceState& interface_state();

// Runs `work` (a compile, or the levels of a formula) and turns what it raises into the
// engine's codes: a syntax error with its fragment (passed through `fragment`), a fault of a
// constant evaluated while compiling, a lack of memory, and any other failure of the engine
// itself as INTERNAL ERROR with `text`, never as one of those. True when `work` returned.
template <class Work, class Fragment = std::identity>
bool report_engine_errors(InterfaceState& s, const std::string& text, Work work, Fragment fragment = {}) {
  try {
    work();
    return true;
  } catch (const ESyntaxError& e) {
    s.fail(e.code(), fragment(e.fragment()));
  } catch (const std::bad_alloc&) {
    s.fail_internal(kErrOutOfMemory);
  } catch (const Fault& e) {
    s.fail_internal(internal_error_code(e));
  } catch (...) {
    s.fail(kErrInternal, text);
  }
  return false;
}

// The alias names the engine adds to built-in rows when it starts: (row, alias).
struct StartupAlias {
  int32_t row;
  const char* alias;
};
inline constexpr StartupAlias kStartupAliases[] = {
    {38, "cot"}, {39, "asin"}, {40, "acos"}, {41, "atan"}, {42, "acot"},
    {46, "coth"}, {47, "asinh"}, {48, "acosh"}, {49, "atanh"}, {50, "acoth"},
};

}  // namespace kvtf::engine

namespace kvtf {
// Adds "diff1".."diff4" and "diffn" to the function table (once, at start-up).
void register_numeric_derivatives();
}  // namespace kvtf
