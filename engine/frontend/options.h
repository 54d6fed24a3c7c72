// The engine's options that steer the front end and the code generator.
#pragma once

#include <cstdint>

namespace kvtf::engine {

struct EngineOptions {
  bool extended_syntax = true;         // 10: | | [ ] { } bracket notations, ^ and !, aliases
  bool case_sensitive_names = false;   // 11
  bool case_sensitive_functions = false;  // 12
  bool compile_time_eval = true;       // 13: calls of constants evaluated while compiling
  bool option14 = false;               // 14: stored only
  int32_t spill_planning = 2;          // 16: 0 off, 1 always, 2 only when needed
  bool save_register[8] = {};          // 17..24: EAX..EDI saved in every case
  bool alternative_powers = false;     // 33
  int32_t reordering = 2;              // 34: 0 off, 1 always, 2 only when needed
  bool short_forms = true;             // 35
  bool packed_arguments = false;       // 66
  bool shared_circular = true;         // 68
  bool shared_hyperbolic = true;       // 69
  bool show_error_box = false;         // 99
  int32_t shared_chain = 3;            // 15: longest chain considered for shared values
  int32_t register_limit = 8;          // 25
  bool register_limit_in_force = true;
  int32_t level_format = 2;            // 31: slot format, 1 float, 2 double, 3 extended
  int32_t constant_precision = 2;      // 32
};

}  // namespace kvtf::engine
