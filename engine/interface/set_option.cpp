// Option codes of the engine.
#include "engine/interface/set_option.h"

#include "engine/interface/engine.h"
#include "engine/interface/quorvex_codes.h"

namespace kvtf::engine {
namespace {

// The level-value and constant formats: 26 float, 28 double, 29 extended.
int32_t format_of(int32_t code) {
  // Maps the three level/constant format codes to NumberFormat values; any other code yields 0,
  // which both callers below treat as "leave the option as it is".
  return code == Format::Float ? kFormatFloat : code == Format::Double ? kFormatDouble
         : code == Format::Extended ? kFormatExtended : 0;
}

void switch_option(TQuorvexH& e, int32_t code, int32_t state) {
  EngineOptions& o = e.options;
  // Most options keep only on or off, but SpillPlanning and Reordering store `state` itself, so
  // they can also hold the WhenNeeded code that set_option passes through as the state.
  const bool on = state != 0;
  switch (code) {
    case Option::ExtendedSyntax: o.extended_syntax = on; break;
    case Option::CaseSensitiveNames: o.case_sensitive_names = on; break;
    case Option::CaseSensitiveFunctions: o.case_sensitive_functions = on; break;
    case Option::CompileTimeEvaluation: o.compile_time_eval = on; break;
    case Option::ErrorCallback: o.option14 = on; break;
    case Option::SpillPlanning: o.spill_planning = state; break;
    case Option::AlternativePowers: o.alternative_powers = on; break;
    case Option::Reordering: o.reordering = state; break;
    case Option::ShortForms: o.short_forms = on; break;
    case Option::PackedArguments: o.packed_arguments = on; break;
    case Option::SharedCircular: o.shared_circular = on; break;
    case Option::SharedHyperbolic: o.shared_hyperbolic = on; break;
    case Option::ShowErrorBox: o.show_error_box = on; break;
    default:
      // Codes from SaveRegisterFirst to SaveRegisterLast index save_register from 0; a code
      // outside every case and outside this range changes nothing.
      if (code >= Option::SaveRegisterFirst && code <= Option::SaveRegisterLast)
        o.save_register[code - Option::SaveRegisterFirst] = on;
      break;
  }
}

}  // namespace

void set_option(TQuorvexH& e, int32_t option, int32_t value, int32_t extra) {
  EngineOptions& o = e.options;
  // In these calls the option code arrives in `value` and the state in `option`, hence the swapped
  // arguments: (On, ShortForms, 0) becomes switch_option(e, ShortForms, On).
  if (option == Option::Off || option == Option::On ||
      (option == Option::WhenNeeded && (value == Option::SpillPlanning || value == Option::Reordering))) {
    switch_option(e, value, option);
    return;
  }
  switch (option) {
    case Option::SharedChain: o.shared_chain = value; break;
    case Option::RegisterLimit:
      // A limit of 1..8 is stored and put in force; 0 lifts the limit but keeps the last stored
      // value; any other value changes nothing.
      if (value >= 1 && value <= 8) {
        o.register_limit = value;
        o.register_limit_in_force = true;
      } else if (value == 0) {
        o.register_limit_in_force = false;
      }
      break;
    case Option::LevelFormat:
      if (const int32_t f = format_of(value)) o.level_format = f;
      break;
    case Option::ConstantPrecision:
      if (const int32_t f = format_of(value)) o.constant_precision = f;
      break;
    default: break;
  }
  (void)extra;
}

}  // namespace kvtf::engine
