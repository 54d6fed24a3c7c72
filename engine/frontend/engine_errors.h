// Every error of the formula engine in one table: engine code, interface code and the
// message the engine shows; and the exceptions that carry them inside the engine.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace kvtf::engine {

enum ErrorCode : int {
  kErrNone = 0,
  kErrUnknownSymbol = 1,
  kErrMissingOpenBracket = 2,
  kErrMissingCloseBracket = 3,
  kErrMissingOperation = 4,
  kErrArgumentCount = 5,
  kErrMissingExpression = 6,
  kErrUnknownFunction = 7,
  kErrDivideOnZero = 20,
  kErrInvalidOperation = 21,
  kErrOverflow = 22,
  kErrUnderflow = 23,
  kErrIntegerOverflow = 24,
  kErrAccessViolation = 25,
  kErrOutOfMemory = 26,
  kErrStackOverflow = 27,
  kErrAdditionFunction = 28,
  kErrNonexistentFunction = 29,
  kErrIncorrectArgument = 30,
  kErrMissingArgument = 31,
  // Beyond the classic table: budgets and failures of the engine itself, so that none of
  // them can pass as a user's mistake or as a lack of memory.
  kErrTooComplex = 32,
  kErrDerivativeTooLarge = 33,
  kErrInternal = 34,
};

// The message of an engine code ("UNKNOWN SYMBOL", ...), empty for an unknown code.
std::string_view error_message(int code);
// The interface code of an engine code (208 for 1, ..., 200 for 25), 0 for none.
int interface_error_code(int code);
// The message of an interface code (208 "UNKNOWN SYMBOL", ...), empty for an unknown code.
std::string_view interface_error_message(int interface_code);

// A syntax or interface error: its code and the piece of text it concerns.
class ESyntaxError : public std::runtime_error {
 public:
  ESyntaxError(int code, std::string fragment)
      : std::runtime_error(std::string(error_message(code))), code_(code),
        fragment_(std::move(fragment)) {}
  int code() const { return code_; }
  const std::string& fragment() const { return fragment_; }

 private:
  int code_;
  std::string fragment_;
};

[[noreturn]] inline void syntax_error(int code, std::string fragment = {}) {
  throw ESyntaxError(code, std::move(fragment));
}

}  // namespace kvtf::engine
