// The process-wide engine set up for generated formulas: variable cells of every scalar
// type, length-prefixed arrays of every element type, the named constant, and the two
// formula-defined functions, whose bodies come from the generator as well.
#include "tests/engine/differential/engine_session.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "engine/codegen/compiled_function.h"
#include "engine/interface/interface_state.h"
#include "engine/interface/quorvex_lib.h"
#include "platform/extended10.h"
#include "platform/guarded_call.h"
#include "platform/length_prefixed_array.h"

namespace kvtf::engine::differential {
namespace {

// Widens each byte of s to one UTF-16 code unit, so text converts faithfully only where every
// character is ASCII; all names and formulas reach the qx calls through this.
std::u16string utf16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// The cells the generated code reads; they live as long as the process.
struct Cells {
  long double x = 0, y = 0, z = 0;
  double d = 0;
  float f = 0;
  int32_t n = 0, m = 0, j = 0, k = 0;
  // Each array is sized once from its kArrays entry; load later writes into these fixed slots.
  LengthPrefixedArray<Extended10> xa = LengthPrefixedArray<Extended10>(kArrays[kXa].length);
  LengthPrefixedArray<double> da = LengthPrefixedArray<double>(kArrays[kDa].length);
  LengthPrefixedArray<float> fa = LengthPrefixedArray<float>(kArrays[kFa].length);
  LengthPrefixedArray<int32_t> ia = LengthPrefixedArray<int32_t>(kArrays[kIa].length);
  // These pointers are initialized from the arrays declared above them, so member order matters;
  // register_names hands the engine the address of each pointer, so generated code reaches an
  // array through this pointer cell.
  Extended10* xa_data = xa.data();
  double* da_data = da.data();
  float* fa_data = fa.data();
  int32_t* ia_data = ia.data();
};

// A function-local static, built on first use and kept to process exit, so every address
// registered with the engine stays valid across tests.
Cells& cells() {
  static Cells c;
  return c;
}

// id follows the declaration order x, y, z, d, f, n, m, j, k and must lie in 0..8; register_names
// passes index i of kVariables here, so that table must list the variables in the same order.
void* scalar_cell(int id) {
  Cells& c = cells();
  void* const addresses[] = {&c.x, &c.y, &c.z, &c.d, &c.f, &c.n, &c.m, &c.j, &c.k};
  return addresses[id];
}

}  // namespace

// Both formats must be 29 for the tight pair; with default Settings, constant_format 28 selects
// 2^-52 for both errors, and the flag stays false because level_format is 29.
Precision Settings::precision() const {
  // Constants and slots of 64 bits round each folded constant and stored value; extended
  // ones leave the few ulps of the x87 unit and its transcendental instructions.
  if (constant_format != 29 || level_format != 29) return {0x1p-52L, 0x1p-52L, level_format != 29};
  return {0x1p-62L, 0x1p-59L, false};
}

std::string Settings::describe() const {
  char buf[240];
  // snprintf truncates anything past the 240-byte buffer.
  std::snprintf(buf, sizeof buf,
                "slots %d, constants %d, limit %d, reordering %d, spills %d, short forms %s, compile-time "
                "evaluation %s, shared values %s%s",
                level_format, constant_format, limit, reordering, spills, short_forms ? "on" : "off",
                compile_time_eval ? "on" : "off", shared ? "on" : "off",
                alternative_powers ? ", second power variants" : "");
  return buf;
}

std::string Outcome::describe() const {
  char buf[64];
  switch (kind) {
    // 21 significant digits keep small rounding differences between two outcomes visible.
    case Kind::Value: std::snprintf(buf, sizeof buf, "%.21Lg", value); return buf;
    case Kind::CompileError: return "compile error " + message;
    case Kind::Fault: return "fault " + message;
  }
  return "?";
}

std::string PlanningTally::describe() const {
  char buf[200];
  std::snprintf(buf, sizeof buf,
                "%d compiles: %d reordered, %d with spills, %d sharing values, %d with folded calls, %d in the "
                "safe strategy, %d missing the limit",
                compiles, reordered, spilled, shared, folded, safe_strategy, limit_missed);
  return buf;
}

// The seed counts only on the first call, which constructs the session; later calls return the
// same object and ignore their argument. The constant serves as the marker: when it is missing, on
// the first call or after a test removed the names, everything is registered again.
EngineSession& EngineSession::get(uint64_t seed) {
  static EngineSession session(seed);
  // Every test leaves the engine as it found it, so the names go when the test that
  // registered them ends; the next test registers them again, with the same bodies.
  const TQuorvexH& e = interface_state().engine;
  if (!e.names.find_constant(kConstantName, true)) session.register_names();
  return session;
}

EngineSession::EngineSession(uint64_t seed) : seed_(seed) {}

// Registration runs in a fixed order: scalar cells, array pointer cells, the constant, then the
// formula-defined functions, whose bodies may read all of the above.
void EngineSession::register_names() {
  const uint64_t seed = seed_;
  // Cleared first so a re-registration does not append the definitions a second time.
  definitions_.clear();
  for (int i = 0; i < kVariableCount; ++i)
    qxSetVariable(utf16(kVariables[i].name).c_str(), scalar_cell(i), kVariables[i].type_code);
  Cells& c = cells();
  void* const arrays[] = {&c.xa_data, &c.da_data, &c.fa_data, &c.ia_data};
  for (int i = 0; i < kArrayCount; ++i) qxSetVariable(utf16(kArrays[i].name).c_str(), arrays[i], kArrays[i].type_code);
  const long double constant = kConstantValue;
  qxSetConstant(utf16(kConstantName).c_str(), &constant, Format::Extended);

  // The bodies are compiled once, with extended slots and constants.
  Settings body_settings;
  // Only constant_format changes; level_format keeps its default 29. These options stay in force
  // after this call until the next apply.
  body_settings.constant_format = 29;
  apply(body_settings);
  std::vector<Node> bodies;
  for (int i = 0; i < kUserFunctionCount; ++i) {
    const UserFunctionInfo& u = kUserFunctions[i];
    GeneratorOptions o;
    o.max_depth = 3;
    o.user_calls = false;
    // Function i owns parameter indices 2i and 2i+1, so parameters of different functions never
    // share an index.
    o.first_param = 2 * i;
    o.params = 2;
    // Type code 27 in the second slot marks an integer parameter, which integer() may then emit in
    // place of an integer variable.
    o.integer_param = u.types[1] == 27 ? 2 * i + 1 : -1;
    // Each function gets its own derived seed, e.g. seed 5 gives 162 for i 0 and 163 for i 1, so
    // bodies repeat for a given session seed.
    FormulaGenerator g(seed * 31 + 7 + static_cast<uint64_t>(i), o);
    Node body = g.formula();
    // A body that uses neither parameter says little about passing arguments.
    while (print(body).find(u.params[0]) == std::string::npos && print(body).find(u.params[1]) == std::string::npos)
      body = g.formula();
    const std::string text = std::string(u.name) + "(" + u.params[0] + "," + u.params[1] + ")=" + print(body);
    FunctionDescriptor d;
    qxInitDescriptor(&d);
    d.kind = Kind::FormulaFunction;
    d.type = Format::PerArgument;
    d.arity = 2;
    d.types = u.types.data();
    int32_t row = -1;
    qxAddFunction(utf16(text).c_str(), &d, &row);
    // A row of 0 or less counts as failure; the engine's error code goes into the exception and
    // registration stops there.
    if (row <= 0) {
      int32_t code = 0;
      qxGetErrorCode(&code);
      throw std::runtime_error("defining " + text + " failed with code " + std::to_string(code));
    }
    definitions_.push_back(text);
    bodies.push_back(std::move(body));
  }
  // The trees go over in kUserFunctions order, matching the definitions just made.
  set_user_bodies(bodies);
}

void EngineSession::apply(const Settings& s) {
  qxSetOption(Option::LevelFormat, s.level_format, 0);
  qxSetOption(Option::ConstantPrecision, s.constant_format, 0);
  qxSetOption(Option::RegisterLimit, s.limit, 0);
  qxSetOption(s.reordering, Option::Reordering, 0);
  qxSetOption(s.spills, Option::SpillPlanning, 0);
  qxSetOption(s.short_forms ? 1 : 0, Option::ShortForms, 0);
  qxSetOption(s.compile_time_eval ? 1 : 0, Option::CompileTimeEvaluation, 0);
  // One shared flag drives both the circular and the hyperbolic sharing options.
  qxSetOption(s.shared ? 1 : 0, Option::SharedCircular, 0);
  qxSetOption(s.shared ? 1 : 0, Option::SharedHyperbolic, 0);
  qxSetOption(s.alternative_powers ? 1 : 0, Option::AlternativePowers, 0);
}

void EngineSession::load(const Point& p) {
  Cells& c = cells();
  c.x = p.x, c.y = p.y, c.z = p.z, c.d = p.d, c.f = p.f;
  c.n = p.n, c.m = p.m, c.j = p.j, c.k = p.k;
  // The array loops run over the point's own vectors, so each must be no longer than the matching
  // cell array; random_point fills exactly kArrays[i].length values.
  for (size_t i = 0; i < p.xa.size(); ++i) c.xa[i] = Extended10(p.xa[i]);
  for (size_t i = 0; i < p.da.size(); ++i) c.da[i] = p.da[i];
  for (size_t i = 0; i < p.fa.size(); ++i) c.fa[i] = p.fa[i];
  for (size_t i = 0; i < p.ia.size(); ++i) c.ia[i] = p.ia[i];
}

uint32_t EngineSession::compile(const std::string& text, Outcome* error) {
  uint32_t handle = 0;
  qxCompile(utf16(text).c_str(), nullptr, &handle);
  if (handle) {
    // The statistics of the compile just made (the same figures as queries 317..324).
    const CompileStatistics& st = interface_state().engine.last_stats;
    // Each comparison adds 0 or 1, so the tally counts compiles in which a pass acted, not how
    // often it acted.
    ++tally.compiles;
    tally.reordered += st.reorderings > 0;
    tally.spilled += st.spills > 0;
    tally.shared += st.shared_reuses > 0;
    tally.folded += st.folded_calls > 0;
    tally.safe_strategy += st.overflow == 3;
    tally.limit_missed += st.limit_missed == 3;
  }
  // With a null error pointer, a failure is reported only through the returned 0.
  if (handle == 0 && error) {
    const InterfaceState& s = interface_state();
    int32_t code = 0;
    qxGetErrorCode(&code);
    error->kind = Outcome::Kind::CompileError;
    error->internal = s.internal_code;
    error->message = std::to_string(code) + " (internal " + std::to_string(s.internal_code) + ") \"" + s.fragment + "\"";
  }
  return handle;
}

Outcome EngineSession::run(uint32_t handle) {
  Outcome o;
  // The 32-bit handle is itself used as the entry point of the compiled code.
  const auto fn = reinterpret_cast<CompiledFormula>(handle);
  try {
    o.value = guarded([fn] { return fn(); });
  } catch (const Fault& f) {
    o.kind = Outcome::Kind::Fault;
    o.message = f.what();
  }
  return o;
}

void EngineSession::free(uint32_t handle) { qxCommand(Command::Remove, static_cast<int32_t>(handle)); }

Outcome EngineSession::evaluate(const std::string& text, const Settings& s, const Point& p) {
  // Settings go in first because compile uses the options applied last; the point is loaded only
  // after a successful compile, and a failed compile returns the error with no handle to free.
  apply(s);
  Outcome o;
  const uint32_t h = compile(text, &o);
  if (!h) return o;
  load(p);
  o = run(h);
  free(h);
  return o;
}

}  // namespace kvtf::engine::differential
