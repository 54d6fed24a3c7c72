// The engine as the differential tests drive it: the process-wide instance behind the
// procedural interface, with the variables, arrays, named constant and formula-defined
// functions of the generated formulas. Settings and formula texts in, values, compile
// errors or faults out.
#pragma once

#include <cstdint>
#include <string>

#include "tests/engine/differential/formula_tree.h"

namespace kvtf::engine::differential {

struct Settings {
  int32_t level_format = 29;     // option 31: 29 extended slots, 28 double
  int32_t constant_format = 28;  // option 32: constants 64-bit unless 29
  int32_t limit = 8;             // option 25
  int32_t reordering = 2;        // option 34
  int32_t spills = 2;            // option 16
  bool short_forms = true;       // option 35
  bool compile_time_eval = true; // option 13
  bool shared = true;            // options 68 and 69
  bool alternative_powers = false; // option 33: the power routines' second variants

  // The error per operation and per function call these formats allow.
  Precision precision() const;
  std::string describe() const;
};

struct Outcome {
  enum class Kind { Value, CompileError, Fault } kind = Kind::Value;
  long double value = 0;
  int32_t internal = 0;  // a compile error's internal code (20 DIVIDE ON ZERO ...), or 0
  std::string message;   // compile error code and fragment, or the fault
  std::string describe() const;
};

// How often the planning passes acted over the compiles of a run, so a run shows that it
// exercised them.
struct PlanningTally {
  int compiles = 0, reordered = 0, spilled = 0, shared = 0, folded = 0, safe_strategy = 0, limit_missed = 0;
  std::string describe() const;
};

class EngineSession {
 public:
  // The one session: registers the names and defines ufa and ufb (bodies from `seed`).
  static EngineSession& get(uint64_t seed);

  void apply(const Settings& s);
  void load(const Point& p);
  // Compiles under the settings applied last; 0 and `error` filled on failure.
  uint32_t compile(const std::string& text, Outcome* error);
  Outcome run(uint32_t handle);
  void free(uint32_t handle);
  // Compiles, runs at the point and frees.
  Outcome evaluate(const std::string& text, const Settings& s, const Point& p);

  const std::vector<std::string>& definitions() const { return definitions_; }
  PlanningTally tally;

 private:
  explicit EngineSession(uint64_t seed);
  void register_names();
  uint64_t seed_;
  std::vector<std::string> definitions_;
};

}  // namespace kvtf::engine::differential
