// The calculator's part of the remembered session: the memories, parameters, lists, the
// formula line, the definitions, the angle mode and the history out, and back into a
// calculator just made. The formula is compiled when it is first used, so a formula that
// no longer compiles shows its error then, not at start.
#include "calc/function_definition.h"
#include "calc/session_state.h"
#include "calc/tform1.h"

namespace kvtf {

using C = PanelControl;

namespace {

// Registers every definition that registers; one may call another defined later in the
// list (it was registered by an earlier Save), so the rest are tried again while any
// succeeds. Returns the definitions that never registered.
std::vector<std::string> register_definitions(const std::vector<std::string>& definitions) {
  std::vector<std::string> pending;
  for (const std::string& d : definitions)
    if (!d.empty()) pending.push_back(d);
  for (bool progress = true; progress && !pending.empty();) {
    progress = false;
    std::vector<std::string> failed;
    for (const std::string& d : pending) {
      const size_t eq = d.find('=');
      const auto definition = eq != std::string::npos && eq > 0 ? parse_definition(d) : std::nullopt;
      if (definition && register_definition(*definition))
        progress = true;
      else
        failed.push_back(d);
    }
    pending = std::move(failed);
  }
  return pending;
}

}  // namespace

SessionState TForm1::sessionState() const {
  SessionState s;
  std::copy_n(cells_.memory, 7, s.memories.begin());
  std::copy_n(param_, 7, s.parameters.begin());
  s.memoryM = memoryM_;
  s.xs.assign(xsList_.values().begin(), xsList_.values().end());
  s.ys.assign(ysList_.values().begin(), ysList_.values().end());
  s.formulas.assign(fList_.values().begin(), fList_.values().end());
  s.formula = formulaText_;
  s.definitions = definitions_;
  s.angleMode = angleMode_;
  s.history.assign(history_.entries().begin(), history_.entries().end());
  return s;
}

std::vector<std::string> TForm1::restoreSession(const SessionState& s) {
  std::vector<std::string> problems;
  for (int i = 0; i < 7; ++i) {
    cells_.memory[i] = s.memories[static_cast<size_t>(i)];
    showMemory(i);
    param_[i] = s.parameters[static_cast<size_t>(i)];
  }
  memoryM_ = s.memoryM;
  showMemoryM();
  storeDataList(false, s.xs);
  storeDataList(true, s.ys);
  if (s.angleMode == "deg" || s.angleMode == "rad" || s.angleMode == "grad") {
    angleMode_ = s.angleMode;
    panel_.set(C::Stdrg, angleMode_);
  }

  // Definitions before the formula that may call them; every line is kept, also one that
  // does not register now, so that the function window still shows it.
  for (const std::string& d : register_definitions(s.definitions)) problems.push_back("Syntax error \"" + d + "\"");
  definitions_ = s.definitions;

  fList_.assign(s.formulas);
  formulaText_ = s.formula;
  formulaCursor_ = static_cast<int>(formulaText_.size());
  FreeFunc(fMain_);
  staleMain_ = staleD1_ = staleD2_ = staleD3_ = true;
  panel_.set(C::StFS, fList_.empty() ? "  " : "F" + std::to_string(fList_.count()));
  panel_.set(C::StFx, formulaText_.empty() ? "    " : "f(x)");
  panel_.set(C::LF, formulaText_);

  history_.assign(s.history);
  return problems;
}

}  // namespace kvtf
