// The levelled expression: what the front end makes of a formula and the code generator
// compiles. One TFunc per level, children before their parent, the root last.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kvtf::engine {

// Operand kinds: how a level's value combines with the value accumulated before it.
enum OperandKind : int32_t {
  kOpFirst = 0,
  kOpSubtract = 1,
  kOpAdd = 2,
  kOpMultiply = -2,
  kOpDivide = -1,
  kOpReverseDivide = -3,
};

// Short-form classes of a text.
enum ShortClass : int32_t {
  kClassNone = 0,
  kClassLinear = 1,      // a*x + c, one real variable, or a constant (no term)
  kClassMixed = 2,       // a*x*n + c
  kClassRealSum = 3,     // sum over two or more real variables
  kClassProduct = 4,     // a*x1*x2*...*xk + c
  kClassIntLinear = 5,   // a*n + c, integral
  kClassIntSum = 6,      // integral sum over two or more integer variables
  kClassIntFloat = 7,    // sum over integer variables with a non-integral part
};

struct Term {
  int32_t var;       // index into the variable table
  long double coef;  // coefficient (1 in products)
};

// A value the code generator computes in place from variables and constants.
struct ShortForm {
  int32_t cls = kClassNone;
  long double a = 1;        // coefficient of a product or of a*x*n
  long double c = 0;        // constant
  std::vector<Term> terms;  // linear terms, or the factors of a product (coef 1)

  bool is_constant() const { return cls == kClassLinear && terms.empty(); }
};

// Locations of values.
enum Location : int32_t { kOnStack = 1, kInSlot = 2 };

struct TFunc {
  int32_t depth = 0;     // x87 value slot of the level
  int32_t count = 0;     // operands computed by child levels
  int32_t kind = kOpFirst;
  int32_t negate = 0;
  int32_t position = 0;  // among its siblings, from 1; 0 for the root
  int32_t parent = 0;    // level index of the parent; 0 for the root
  int32_t func = 0;      // function-table row
  int32_t form = 0;      // argument form; comparison kind of a jump; 1 or 2 of a load
  std::vector<int32_t> operand_kinds;
  std::vector<int32_t> operand_locations;
  std::vector<int32_t> operand_adjust;
  int32_t result_location = kOnStack;
  bool exchanged = false;  // a two-argument function with its arguments exchanged
  std::string text;

  bool scaled = false;  // value * scale + offset
  long double scale = 1;
  long double offset = 0;

  ShortForm sf;                     // own short form: leaf forms, the linear part of a sum
  std::array<ShortForm, 2> args;    // short-form arguments of a function level
  std::vector<ShortForm> factors;   // linear factors of a product chain
  ShortForm divisor;                // absorbed divisor of a product chain (cls 0: none)
  int32_t var = -1;                 // variable of a load, array element, lda or array aggregate
  int32_t index_form = 0;           // array element index: 1 constant, 2 short form, 3 child
  uint32_t address = 0;             // lda of a function: its routine

  int32_t code_offset = 0;
  int32_t code_length = 0;

  std::vector<std::array<int32_t, 2>> shared_requests;  // (key, slot)
  int32_t cache_state = 0;
  int32_t cache_slot = 0;

  std::array<int32_t, 3> package{};  // result descriptor of a package member
};

// Levels 1..n; element 0 holds no level.
using TArrayOfTFunc = std::vector<TFunc>;

}  // namespace kvtf::engine
