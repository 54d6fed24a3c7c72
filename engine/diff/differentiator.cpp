// The differentiator object and the fd* operations: rounds of symbolic differentiation,
// their error state and its report, settings and aliases.
#include "engine/diff/differentiator.h"

#include <new>

#include "engine/diff/diff_errors.h"
#include "engine/diff/diff_parser.h"
#include "engine/diff/symbolic_rules.h"
#include "platform/guarded_call.h"
#include "platform/host.h"

namespace kvtf::engine {
namespace {

// Both division-by-zero kinds share one code, and any fault kind outside the switch reports as an
// invalid operation.
int calc_code_of(FaultKind kind) {
  switch (kind) {
    case FaultKind::DivisionByZero:
    case FaultKind::IntegerDivisionByZero: return diff::kCalcDivisionByZero;
    case FaultKind::InvalidOperation: return diff::kCalcInvalidOperation;
    case FaultKind::Overflow: return diff::kCalcOverflow;
    case FaultKind::Underflow: return diff::kCalcUnderflow;
    case FaultKind::IntegerOverflow: return diff::kCalcIntegerOverflow;
    case FaultKind::AccessViolation: return diff::kCalcAccessViolation;
  }
  return diff::kCalcInvalidOperation;
}

// Codes 7..9 belong to the typed operations, whose failures report as calculation errors.
bool is_typed_operation_error(int code) {
  // These codes come in as syntax errors, but error_report shows them as "Calculation Error" with
  // no fragment.
  return code == diff::kDiffAbsentLoadFunction || code == diff::kDiffOperationTypes ||
         code == diff::kDiffFunctionTypes;
}

}  // namespace

TQuorvexD::TQuorvexD() = default;

std::optional<std::string> TQuorvexD::differentiate_once(std::string_view text) {
  // Clearing first means a successful round leaves no error state and resets needs_numeric_.
  clear_errors();
  try {
    const diff::ParseSettings parse{case_sensitive_functions_, alias_search_};
    diff::DiffTree tree = diff::parse_formula(text, names_, parse);
    std::size_t budget = diff::kMaxDerivativeText * 8;
    // Inside differentiate() every round draws on the shared budget; a direct call gets a fresh
    // local budget each time.
    std::size_t& left = budget_ ? *budget_ : budget;
    const diff::RuleContext rules{variable_, case_sensitive_names_, case_sensitive_functions_, &left};
    diff::TreeDerivative d = diff::differentiate_tree(tree, rules);
    // Terms inside compared values are copied, not differentiated, yet still need it.
    needs_numeric_ = d.used_numeric || d.text.find("@diff(") != std::string::npos;
    return std::move(d.text);
  } catch (const diff::DiffSyntaxError& e) {
    syntax_error_ = e.code();
    error_fragment_ = e.fragment();
  } catch (const diff::DiffCalcError& e) {
    calc_error_ = e.code();
  } catch (const Fault& e) {
    calc_error_ = calc_code_of(e.kind());
  } catch (const std::bad_alloc&) {
    calc_error_ = diff::kCalcOutOfMemory;
  } catch (const std::length_error&) {
    // An oversized string is reported the same way as a failed allocation.
    calc_error_ = diff::kCalcOutOfMemory;
  }
  on_error();
  return std::nullopt;
}

bool TQuorvexD::differentiate(std::string_view text, int order, std::string& result) {
  std::string current;
  current.reserve(text.size());
  for (char c : text) {
    // Only spaces are removed, so "x ^ 2" becomes "x^2", but tabs stay. An order of 0 or less
    // skips the loop: result is the blank-free text and the call returns true.
    if (c != ' ') current += c;
  }
  result = current;
  // One budget for every round: a high order of a growing text stops, not just one round.
  std::size_t budget = diff::kMaxDerivativeText * 8;
  budget_ = &budget;
  // The guard resets budget_ on every exit, including an exception that differentiate_once does
  // not catch, so budget_ never points at the destroyed local budget.
  struct Reset {
    std::size_t*& b;
    ~Reset() { b = nullptr; }
  } reset{budget_};
  for (int round = 0; round < order; ++round) {
    std::optional<std::string> next = differentiate_once(current);
    // On failure, result keeps the previous round's text, and the error state describes the failed
    // round.
    if (!next) return false;
    current = std::move(*next);
    result = current;
  }
  return true;
}

bool TQuorvexD::add_alias(std::string_view name, std::string_view alias) {
  return names_.add_alias(name, alias, case_sensitive_functions_);
}

int TQuorvexD::error_code() const {
  // A syntax error wins over a calculation error; both are translated into the engine's code
  // space.
  if (syntax_error_ != 0) return diff::diff_syntax_returned_code(syntax_error_);
  if (calc_error_ != 0) return diff::diff_calc_returned_code(calc_error_);
  return 0;
}

void TQuorvexD::clear_errors() {
  syntax_error_ = 0;
  error_fragment_.clear();
  calc_error_ = 0;
  needs_numeric_ = false;
}

std::string TQuorvexD_Custom::error_report() const {
  // An ordinary syntax error gives its message, then CRLF, then the quoted fragment. A
  // typed-operation code gives only "Calculation Error", and a calculation error gives "Internal
  // Error".
  if (syntax_error() != 0 && !is_typed_operation_error(syntax_error())) {
    return diff::diff_syntax_message(syntax_error()) + "\r\n\"" + error_fragment() + "\"";
  }
  if (syntax_error() != 0) return "\r\n\"Calculation Error\"";
  if (calc_error() != 0) return "\r\n\"Internal Error\"";
  return {};
}

void TQuorvexD_Custom::on_error() {
  // The beep and message box need both messages on and a host; the callback runs even without
  // them.
  if (messages_ && host_ != nullptr) {
    host_->error_beep();
    host_->message_box(kReportCaption, error_report());
  }
  if (callback_) callback_(*this);
}

void fdSetDiffVar(TQuorvexD_Custom& d, std::string_view name) { d.set_variable(name); }

bool fdDiffExpr(TQuorvexD_Custom& d, std::string_view text, int order, std::string& result) {
  return d.differentiate(text, order, result);
}

void fdAddNewNameFunction(TQuorvexD_Custom& d, std::string_view name, std::string_view alias) {
  d.add_alias(name, alias);
}

void fdSet(TQuorvexD_Custom& d, int on, int code) {
  // Any other value is ignored, so fdSet(d, 2, 22) changes nothing.
  if (on != 0 && on != 1) return;
  const bool value = on == 1;
  switch (code) {
    case kDiffOptionMessages: d.set_messages(value); break;
    case kDiffOptionCaseSensitiveNames: d.set_case_sensitive_names(value); break;
    case kDiffOptionCaseSensitiveFunctions: d.set_case_sensitive_functions(value); break;
    case kDiffOptionAliasSearch: d.set_alias_search(value); break;
    default: break;
  }
}

// This is the engine-space code from error_code, not the raw syntax code.
void fdGetSyntaxErrorCode(const TQuorvexD_Custom& d, int& code) { code = d.error_code(); }

void fdGetSyntaxErrorString(const TQuorvexD_Custom& d, std::string& text) {
  text = d.error_fragment();
}

}  // namespace kvtf::engine
