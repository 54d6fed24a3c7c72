// The state behind the procedural interface: the one engine, the package being
// collected, the parameter cells of functions defined by a formula, the error codes of
// the last call, and where errors are shown.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/diff/differentiator.h"
#include "engine/frontend/build_levels.h"
#include "engine/interface/engine.h"
#include "engine/interface/quorvex_lib.h"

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

namespace kvtf::engine {

}  // namespace kvtf::engine
