// Option codes of the engine.
#include "engine/interface/set_option.h"

#include "engine/interface/engine.h"

namespace kvtf::engine {
namespace {

// The level-value and constant formats: 26 float, 28 double, 29 extended.
int32_t format_of(int32_t code) {
  return code == 26 ? kFormatFloat : code == 28 ? kFormatDouble : code == 29 ? kFormatExtended : 0;
}

void switch_option(TQuorvexH& e, int32_t code, int32_t state) {
  EngineOptions& o = e.options;
  const bool on = state != 0;
  switch (code) {
    case 10: o.extended_syntax = on; break;
    case 11: o.case_sensitive_names = on; break;
    case 12: o.case_sensitive_functions = on; break;
    case 13: o.compile_time_eval = on; break;
    case 14: o.option14 = on; break;
    case 16: o.spill_planning = state; break;
    case 33: o.alternative_powers = on; break;
    case 34: o.reordering = state; break;
    case 35: o.short_forms = on; break;
    case 66: o.packed_arguments = on; break;
    case 68: o.shared_circular = on; break;
    case 69: o.shared_hyperbolic = on; break;
    case 99: o.show_error_box = on; break;
    default:
      if (code >= 17 && code <= 24) o.save_register[code - 17] = on;
      break;
  }
}

}  // namespace

void set_option(TQuorvexH& e, int32_t option, int32_t value, int32_t extra) {
  EngineOptions& o = e.options;
  if (option == 0 || option == 1 || (option == 2 && (value == 16 || value == 34))) {
    switch_option(e, value, option);
    return;
  }
  switch (option) {
    case 15: o.shared_chain = value; break;
    case 25:
      if (value >= 1 && value <= 8) {
        o.register_limit = value;
        o.register_limit_in_force = true;
      } else if (value == 0) {
        o.register_limit_in_force = false;
      }
      break;
    case 31:
      if (const int32_t f = format_of(value)) o.level_format = f;
      break;
    case 32:
      if (const int32_t f = format_of(value)) o.constant_precision = f;
      break;
    default: break;
  }
  (void)extra;
}

}  // namespace kvtf::engine
