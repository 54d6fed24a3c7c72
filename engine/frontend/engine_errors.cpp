// The table of engine errors.
#include "engine/frontend/engine_errors.h"

namespace kvtf::engine {
namespace {

// Pairs an engine code with its interface code and message. The interface codes are not in engine
// order: 25..27 map to 200..202, 20..24 to 203..207 and 1..7 to 208..214.
struct ErrorRow {
  int code;
  int interface_code;
  std::string_view message;
};

// Each engine code and each interface code appears in exactly one row, so a look-up by either one
// has a single answer. The table is searched linearly.
constexpr ErrorRow kErrors[] = {
    {kErrUnknownSymbol, 208, "UNKNOWN SYMBOL"},
    {kErrMissingOpenBracket, 209, "MISSING \"(\" BRACKET"},
    {kErrMissingCloseBracket, 210, "MISSING \")\" BRACKET"},
    {kErrMissingOperation, 211, "MISSING OPERATION"},
    {kErrArgumentCount, 212, "INCOINCIDENCE NUMBER OF ARGUMENTS"},
    {kErrMissingExpression, 213, "MISSING EXPRESSION"},
    {kErrUnknownFunction, 214, "UNKNOWN FUNCTION"},
    {kErrDivideOnZero, 203, "DIVIDE ON ZERO"},
    {kErrInvalidOperation, 204, "INVALID OPERATION"},
    {kErrOverflow, 205, "OVERFLOW"},
    {kErrUnderflow, 206, "UNDERFLOW"},
    {kErrIntegerOverflow, 207, "INTEGER OVERFLOW"},
    {kErrAccessViolation, 200, "ACCESS VIOLATION"},
    {kErrOutOfMemory, 201, "OUT OF MEMORY"},
    {kErrStackOverflow, 202, "STACK OVERFLOW"},
    {kErrAdditionFunction, 215, "ERROR AT ADDITION FUNCTION"},
    {kErrNonexistentFunction, 216, "NONEXISTENT FUNCTION"},
    {kErrIncorrectArgument, 217, "INCORRECT ARGUMENT"},
    {kErrMissingArgument, 218, "MISSING ARGUMENT"},
    {kErrTooComplex, 219, "FORMULA TOO COMPLEX"},
    {kErrDerivativeTooLarge, 220, "DERIVATIVE TOO LARGE"},
    {kErrInternal, 221, "INTERNAL ERROR"},
};

// Returns nullptr for any code not in the table, kErrNone (0) included.
const ErrorRow* find(int code) {
  for (const ErrorRow& r : kErrors)
    if (r.code == code) return &r;
  return nullptr;
}

}  // namespace

std::string_view error_message(int code) {
  const ErrorRow* r = find(code);
  // The messages are string literals, so the returned view stays valid for the whole program.
  return r ? r->message : std::string_view{};
}

// Scans by interface code directly instead of going through find; 0 or any unlisted code gives an
// empty view.
std::string_view interface_error_message(int interface_code) {
  for (const ErrorRow& r : kErrors)
    if (r.interface_code == interface_code) return r.message;
  return {};
}

int interface_error_code(int code) {
  const ErrorRow* r = find(code);
  // Unknown engine codes give 0, the same value interface_error_code returns for kErrNone.
  return r ? r->interface_code : 0;
}

}  // namespace kvtf::engine
