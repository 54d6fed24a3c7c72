// The engine instance and its compile pipeline.
#include "engine/interface/engine.h"

#include <string>

#include "engine/codegen/routines.h"
#include "engine/frontend/engine_errors.h"
#include "engine/frontend/normalise.h"
#include "platform/guarded_call.h"

namespace kvtf::engine {

TQuorvexH::TQuorvexH() : table(build_function_table()) { build_factorial_table(); }

Levels TQuorvexH::levels(std::string_view text) {
  std::string t;
  t.reserve(text.size());
  for (char c : text)
    if (c != ' ') t += c;
  return build_levels(normalise(t, options.extended_syntax), front_end());
}

int internal_error_code(const std::exception& e) {
  const auto* fault = dynamic_cast<const Fault*>(&e);
  if (!fault) return kErrOutOfMemory;
  switch (fault->kind()) {
    case FaultKind::DivisionByZero: return kErrDivideOnZero;
    case FaultKind::InvalidOperation: return kErrInvalidOperation;
    case FaultKind::Overflow: return kErrOverflow;
    case FaultKind::Underflow: return kErrUnderflow;
    case FaultKind::IntegerDivisionByZero: return kErrDivideOnZero;
    case FaultKind::IntegerOverflow: return kErrIntegerOverflow;
    case FaultKind::AccessViolation: return kErrAccessViolation;
  }
  return kErrInvalidOperation;
}

}  // namespace kvtf::engine
