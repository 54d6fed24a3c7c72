// The differentiator of the formula engine. In: formula texts, a variable name and the
// settings; out: derivative texts (symbolic, with "@diff" terms left for numeric work),
// error codes and fragments; and numeric derivatives of compiled functions.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/diff/diff_names.h"

namespace kvtf {
class Host;
}

namespace kvtf::engine {

// The highest symbolic order the interface differentiates to, and the highest order of a
// numeric derivative ("diffn" and the numeric terms of a symbolic one): order n costs
// 15 * 11^(n-3) evaluations, 2.4 million at 8, and its digits are noise well before that.
inline constexpr int kMaxDerivativeOrder = 16;
inline constexpr int kMaxNumericOrder = 8;

// Symbolic differentiation of formula texts.
class TQuorvexD {
 public:
  TQuorvexD();
  virtual ~TQuorvexD() = default;

  // The variable differentiated by ("x" until set).
  void set_variable(std::string_view name) { variable_ = name; }
  const std::string& variable() const { return variable_; }

  // One round: the derivative text, or nothing with the error state set. The text is
  // taken as given (blanks are the caller's business).
  std::optional<std::string> differentiate_once(std::string_view text);
  // Removes every blank, then differentiates `order` times, each round reading the
  // previous round's result; the rounds share one budget of text (DERIVATIVE TOO LARGE). `result` receives the last successful text (the text
  // itself before the first round); false when a round failed.
  bool differentiate(std::string_view text, int order, std::string& result);

  // Appends an alias to the operation of canonical name `name`; unknown names are ignored.
  bool add_alias(std::string_view name, std::string_view alias);

  void set_case_sensitive_names(bool on) { case_sensitive_names_ = on; }
  void set_case_sensitive_functions(bool on) { case_sensitive_functions_ = on; }
  void set_alias_search(bool on) { alias_search_ = on; }
  bool case_sensitive_names() const { return case_sensitive_names_; }
  bool case_sensitive_functions() const { return case_sensitive_functions_; }
  bool alias_search() const { return alias_search_; }

  // Error state of the last round: the differentiator's own codes (0 = none).
  int syntax_error() const { return syntax_error_; }
  const std::string& error_fragment() const { return error_fragment_; }
  int calc_error() const { return calc_error_; }
  // The error in the engine's code space (208..214, 7, 8, 9, 11, 200..207); 0 for none.
  int error_code() const;
  void clear_errors();

  // The last successful round left "@diff" terms for numeric differentiation.
  bool needs_numeric() const { return needs_numeric_; }

 protected:
  // Called after an error is recorded.
  virtual void on_error() {}

 private:
  diff::DiffNames names_;
  std::string variable_ = "x";
  bool case_sensitive_names_ = false;
  bool case_sensitive_functions_ = false;
  bool alias_search_ = true;
  int syntax_error_ = 0;
  std::string error_fragment_;
  int calc_error_ = 0;
  bool needs_numeric_ = false;
  std::size_t* budget_ = nullptr;  // the text budget of the running differentiate()
};

// The differentiator as the engine owns it: adds error reports through the host (a beep
// and a message box when messages are on) and an error callback.
class TQuorvexD_Custom : public TQuorvexD {
 public:
  explicit TQuorvexD_Custom(Host* host = nullptr) : host_(host) {}

  void set_host(Host* host) { host_ = host; }
  void set_messages(bool on) { messages_ = on; }
  bool messages() const { return messages_; }
  // Called after every error report, whether messages are on or off.
  void set_error_callback(std::function<void(TQuorvexD_Custom&)> callback) {
    callback_ = std::move(callback);
  }

  // The text of the message box for the current error.
  std::string error_report() const;

  static constexpr std::string_view kReportCaption = "QuorvexD error";

 protected:
  void on_error() override;

 private:
  Host* host_;
  bool messages_ = false;
  std::function<void(TQuorvexD_Custom&)> callback_;
};

// --- the operations the engine calls -------------------------------------------------

// Codes of fdSet.
inline constexpr int kDiffOptionMessages = 22;
inline constexpr int kDiffOptionCaseSensitiveNames = 30;
inline constexpr int kDiffOptionCaseSensitiveFunctions = 31;
inline constexpr int kDiffOptionAliasSearch = 38;

void fdSetDiffVar(TQuorvexD_Custom& d, std::string_view name);
// Symbolic derivative of `order`; `result` receives the last successful text.
bool fdDiffExpr(TQuorvexD_Custom& d, std::string_view text, int order, std::string& result);
void fdAddNewNameFunction(TQuorvexD_Custom& d, std::string_view name, std::string_view alias);
// on is 1 or 0; code 22 messages, 30 case-sensitive variable names, 31 case-sensitive
// function names, 38 alias search. Anything else is ignored.
void fdSet(TQuorvexD_Custom& d, int on, int code);
void fdGetSyntaxErrorCode(const TQuorvexD_Custom& d, int& code);
void fdGetSyntaxErrorString(const TQuorvexD_Custom& d, std::string& text);

// --- numeric differentiation ---------------------------------------------------------
//
// A compiled formula: called without arguments, returns its value in ST(0), reads its
// variable from memory. The variable is given by its address and type code (1 float,
// 2 double, 3 extended, 10 bytes); any other code raises std::invalid_argument.
//
// The step, the interval count and the weights are shared by every caller, and fdDiffN
// changes the step while it runs: not reentrant across threads.
//
// The function runs inside a guarded call of its own (platform/guarded_call.h). A fault
// or a C++ exception raised by it passes through as an exception after the variable
// (and fdDiffN's step) are restored. Generated code that calls these must not let the
// exception unwind through its own frames.
using DiffFunction = long double (*)();

inline constexpr int kDiffVarFloat = 1;
inline constexpr int kDiffVarDouble = 2;
inline constexpr int kDiffVarExtended = 3;

// n = 14 intervals (15 points), step 0.001, the weight tables of orders 1..5.
// Runs by itself before first use; calling it again rebuilds everything.
void fdCreateDiff();

// Derivative of order 1..4 at the variable's current value: 15 points, the shared step.
long double fdDiff1(DiffFunction f, void* variable, int type);
long double fdDiff2(DiffFunction f, void* variable, int type);
long double fdDiff3(DiffFunction f, void* variable, int type);
long double fdDiff4(DiffFunction f, void* variable, int type);
// Derivative of any order with step 0.1: orders 1..3 from 15 points, each higher order
// from the one below by an 11-point central difference (15 * 11^(order-3) calls).
// Order 0 or less gives the function's value.
long double fdDiffN(DiffFunction f, void* variable, int type, int order);

// Read access to the shared state.
long double numeric_diff_step();
int numeric_diff_intervals();
// The weights of derivative order 1..5, one per point from x - 7h to x + 7h.
const std::array<long double, 15>& numeric_diff_weights(int order);

}  // namespace kvtf::engine
