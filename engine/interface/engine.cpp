// The engine instance and its compile pipeline.
#include "engine/interface/engine.h"

#include <string>

#include "engine/codegen/routines.h"
#include "engine/codegen/row_code.h"
#include "engine/frontend/engine_errors.h"
#include "engine/frontend/normalise.h"
#include "engine/interface/passes.h"
#include "platform/guarded_call.h"

namespace kvtf::engine {

// The table is built in the member initialiser, before shared_pairs is fitted to it. compiled[0]
// is an empty placeholder, so real entries start at index 1, where free_all begins.
TQuorvexH::TQuorvexH() : table(build_function_table()) {
  build_factorial_table();
  shared_pairs.fit(table);
  compiled.push_back(std::make_unique<TCompFunc>());
}

// Spaces are removed and the text normalised under the extended-syntax option before the levels
// are built.
Levels TQuorvexH::levels(std::string_view text, const PackageDescriptors* package) {
  std::string t;
  t.reserve(text.size());
  for (char c : text)
    if (c != ' ') t += c;
  return build_levels(normalise(t, options.extended_syntax), front_end(), package);
}

CompileSettings TQuorvexH::compile_settings(const ResultDescriptor& result) const {
  CompileSettings s;
  s.level_format = options.level_format;
  s.constant_precision = options.constant_precision;
  s.depth_limit = options.register_limit;
  s.limit_in_force = options.register_limit_in_force;
  s.alternative_powers = options.alternative_powers;
  for (int r = 0; r < 8; ++r) s.save_register[r] = options.save_register[r];
  s.result = result;
  return s;
}

// The level is compiled alone, in a 1-based array with slot 0 unused, as the root (parent and
// position 0). It is run under guarded, so x87 faults come back as exceptions.
long double TQuorvexH::evaluate_level(const TFunc& level) {
  TArrayOfTFunc single(2);
  single[1] = level;
  TFunc& f = single[1];
  f.parent = 0;
  f.position = 0;
  f.kind = kOpFirst;
  f.negate = 0;  // the sign belongs to where the value is used
  f.depth = 0;
  TFunction function;
  const uint32_t offset = compiler_.compile(single, 0, compile_settings({}), function);
  const auto fn = reinterpret_cast<CompiledFormula>(const_cast<void*>(function.entry(offset)));
  return guarded([fn] { return fn(); });
}

// Builds the levels, runs the passes and generates code. Options are read at each compile, so a
// change applies only to later compiles.
uint32_t TQuorvexH::compile(std::string_view text, const ResultDescriptor& result,
                            const PackageDescriptors* package) {
  Levels l = levels(text, package);
  auto entry = std::make_unique<TCompFunc>();
  run_passes(*this, l, entry->stats);
  CompileSettings settings = compile_settings(result);
  settings.package = package != nullptr;
  CompileStats stats;
  entry->entry_offset = compiler_.compile(l.levels, l.max_depth, settings, entry->function, &stats);
  entry->code_length = stats.code_length;
  entry->stats.depth_reached = stats.depth_reached;
  // The overflow is stored as 3 when it happened and 4 otherwise; define_by_formula tests for 3.
  entry->stats.overflow = stats.overflow ? 3 : 4;
  last_stats = entry->stats;
  last_saved_registers = stats.saved_registers;
  const uint32_t handle = entry->handle();
  // live_ maps each handle to its index in compiled.
  live_[handle] = compiled.size();
  compiled.push_back(std::move(entry));
  return handle;
}

const TCompFunc* TQuorvexH::find(uint32_t handle) const {
  const auto it = live_.find(handle);
  return it == live_.end() ? nullptr : compiled[it->second].get();
}

std::vector<uint8_t> TQuorvexH::code_of(uint32_t handle) const {
  const TCompFunc* c = find(handle);
  if (!c) return {};
  const auto* begin = static_cast<const uint8_t*>(c->function.entry(c->entry_offset));
  return std::vector<uint8_t>(begin, begin + c->code_length);
}

// Returns false for an unknown or already freed handle. The code is released, but the entry stays
// in compiled, so the indices held in live_ stay valid.
bool TQuorvexH::free(uint32_t handle) {
  const auto it = live_.find(handle);
  if (it == live_.end()) return false;
  release_function(compiled[it->second]->function);
  live_.erase(it);
  return true;
}

void TQuorvexH::free_all() {
  for (size_t i = 1; i < compiled.size(); ++i) release_function(compiled[i]->function);
  live_.clear();
}

// Fault kinds map to engine codes; integer and floating-point division by zero share one code. A
// non-Fault exception is internal, and a kind outside the listed ones falls through to invalid
// operation.
int internal_error_code(const std::exception& e) {
  const auto* fault = dynamic_cast<const Fault*>(&e);
  if (!fault) return kErrInternal;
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
