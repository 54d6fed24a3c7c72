// The differentiator's own errors: syntax codes 1..11 with their messages and the codes
// the engine interface returns for them, calculation codes 1..8, and the exceptions a round raises.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace kvtf::engine::diff {

enum DiffSyntaxCode : int {
  kDiffNoError = 0,
  kDiffUnknownSymbol = 1,
  kDiffMissingOpenBracket = 2,
  kDiffMissingOperation = 3,
  kDiffArgumentCount = 4,
  kDiffMissingExpression = 5,
  kDiffUnknownFunction = 6,
  kDiffAbsentLoadFunction = 7,
  kDiffOperationTypes = 8,
  kDiffFunctionTypes = 9,
  kDiffMissingCloseBracket = 10,
  kDiffAdditionFunction = 11,
};

enum DiffCalcCode : int {
  kCalcDivisionByZero = 1,
  kCalcInvalidOperation = 2,
  kCalcOverflow = 3,
  kCalcUnderflow = 4,
  kCalcIntegerOverflow = 5,
  kCalcAccessViolation = 6,
  kCalcOutOfMemory = 7,
  kCalcStackOverflow = 8,
  kCalcTextTooLarge = 9,  // the derivative texts outgrew their budget
};

// The message of a syntax code ("UNKNOWN SYMBOL:", "MISSING BRACKET \"(\"", ...); codes 8
// and 9 carry the operation's or function's name. Empty for an unknown code.
std::string diff_syntax_message(int code, std::string_view name = {});
// The code the engine interface reports for a syntax code (208 for 1, ...), 0 for none.
int diff_syntax_returned_code(int code);
// The code the engine interface reports for a calculation code (203 for 1, ...), 0 for none.
int diff_calc_returned_code(int code);
// Names of the typed values the differentiator's messages speak of: 1 "Real",
// 2 "Complex", 3 "Array", 4 "Integer"; empty otherwise.
std::string_view diff_type_name(int type);

// A round stopped by a syntax error: its code and the piece of text where it was found.
class DiffSyntaxError : public std::runtime_error {
 public:
  DiffSyntaxError(int code, std::string fragment)
      : std::runtime_error(diff_syntax_message(code)), code_(code),
        fragment_(std::move(fragment)) {}
  int code() const { return code_; }
  const std::string& fragment() const { return fragment_; }

 private:
  int code_;
  std::string fragment_;
};

// A round stopped by an arithmetic failure of its own number work (calculation code).
class DiffCalcError : public std::runtime_error {
 public:
  explicit DiffCalcError(int code) : std::runtime_error("calculation error"), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

[[noreturn]] inline void diff_syntax_error(int code, std::string_view fragment) {
  throw DiffSyntaxError(code, std::string(fragment));
}

}  // namespace kvtf::engine::diff
