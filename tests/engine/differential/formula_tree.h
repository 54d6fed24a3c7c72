// Random formulas as trees: the vocabulary (variables, arrays, functions, aggregates,
// comparisons), the generator, the printer to formula text, the long double reference
// with its error bound, and the shrinker. Trees in, formula texts and reference values out.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace kvtf::engine::differential {

using L = long double;

// ---- Vocabulary -------------------------------------------------------------------------

// Scalar variables as the engine sees them; interface type codes 29 extended, 28 double,
// 26 float, 27 int32.
struct VariableInfo {
  const char* name;
  int32_t type_code;
  bool integer;
};
inline constexpr VariableInfo kVariables[] = {
    {"x", 29, false}, {"y", 29, false}, {"z", 29, false}, {"d", 28, false},
    {"f", 26, false}, {"n", 27, true},  {"m", 27, true},  {"j", 27, true},  {"k", 27, true},
};
inline constexpr int kVariableCount = std::size(kVariables);
enum VariableId { kX, kY, kZ, kD, kF, kN, kM, kJ, kK };

// Array variables: 71 extended (10-byte), 70 double, 72 float, 73 int32.
struct ArrayInfo {
  const char* name;
  int32_t type_code;
  int length;
};
inline constexpr ArrayInfo kArrays[] = {{"xa", 71, 5}, {"da", 70, 3}, {"fa", 72, 1}, {"ia", 73, 4}};
inline constexpr int kArrayCount = std::size(kArrays);
enum ArrayId { kXa, kDa, kFa, kIa };

// The named constant the engine is given (extended).
inline constexpr const char* kConstantName = "kq";
inline constexpr L kConstantValue = 1.61803398874989484820458683436563812L;

// Built-in functions of one real argument (and logn), each with its names; index 0 is the
// main name, the rest aliases.
enum FuncId {
  kSqr, kSqrt, kLn, kExp, kLog2, kLog10, kSin, kCos, kTan, kCotan, kArcsin, kArccos,
  kArctan, kArccotan, kSinh, kCosh, kTanh, kCotanh, kArcsinh, kArccosh, kArctanh,
  kArccotanh, kAbs, kTrunc, kSign, kFrac, kFuncCount
};
struct FuncInfo {
  std::array<const char*, 3> names;  // unused entries are nullptr
};
inline constexpr FuncInfo kFuncs[kFuncCount] = {
    {{"sqr"}},      {{"sqrt"}},           {{"ln"}},
    {{"exp"}},      {{"log2", "lg2"}},    {{"log10", "lg"}},
    {{"sin"}},      {{"cos"}},            {{"tan", "tg"}},
    {{"cotan", "ctg", "cot"}},            {{"arcsin", "asin"}},
    {{"arccos", "acos"}},                 {{"arctan", "arctg", "atan"}},
    {{"arccotan", "arcctg", "acot"}},     {{"sinh", "sh"}},
    {{"cosh", "ch"}},                     {{"tanh", "th"}},
    {{"cotanh", "cth", "coth"}},          {{"arcsinh", "arcsh", "asinh"}},
    {{"arccosh", "arcch", "acosh"}},      {{"arctanh", "arcth", "atanh"}},
    {{"arccotanh", "arccth", "acoth"}},   {{"abs"}},
    {{"trunc"}},    {{"sign", "sgn"}},    {{"frac"}},
};

enum AggregateId { kSum, kSumq, kAvr, kLen, kMax, kMin, kNorm, kProd, kAggregateCount };
inline constexpr const char* kAggregateNames[kAggregateCount] = {"sum", "sumq", "avr", "len",
                                                                  "max", "min",  "norm", "prod"};

// Comparisons of a conditional as written; two spellings each for >= and <=.
enum CompareId { kGe, kGeAlt, kLe, kLeAlt, kNe, kEq, kGt, kLt, kCompareCount };
inline constexpr const char* kCompareTexts[kCompareCount] = {">=", "=>", "<=", "=<", "<>", "=", ">", "<"};

// Formula-defined functions: name, parameter names and interface type codes.
struct UserFunctionInfo {
  const char* name;
  std::array<const char*, 2> params;
  std::array<int32_t, 2> types;
};
inline constexpr UserFunctionInfo kUserFunctions[] = {
    {"ufa", {"ua", "ub"}, {29, 29}},
    {"ufb", {"uc", "ud"}, {29, 27}},
};
inline constexpr int kUserFunctionCount = std::size(kUserFunctions);

// ---- Trees ------------------------------------------------------------------------------

enum class Op : uint8_t {
  Number,     // text, value
  Constant,   // the named constant
  Var,        // id: VariableId
  Param,      // id: parameter index of the user function whose body this is
  Element,    // id: ArrayId; kids[0]: index
  Neg,        // kids[0]
  Add,        // kids with signs (+1 / -1); signs[0] is +1
  Mul,        // kids with signs (+1 multiply / -1 divide); signs[0] is +1
  Func,       // id: FuncId; kids[0]
  Logn,       // logn(base, x): kids[0] base, kids[1] x
  Power,      // kids[0] ^ kids[1]
  Root,       // root(kids[0], kids[1])
  Fact,       // kids[0]!
  Aggregate,  // id: AggregateId; kids: listed values, or none and array >= 0
  If,         // id: CompareId; kids: left, right, then up to two branches
  Call,       // id: user function; kids: arguments
};

struct Node {
  Op op = Op::Number;
  int id = 0;
  int array = -1;   // Aggregate over an array variable
  int style = 0;    // how it is written: alias, bracket notation, letter case; printer's choice
  L value = 0;      // Number
  std::string text; // Number
  std::vector<int8_t> signs;
  std::vector<Node> kids;
};

// ---- Values at one point ----------------------------------------------------------------

struct Point {
  L x = 0, y = 0, z = 0;
  double d = 0;
  float f = 0;
  int32_t n = 0, m = 0, j = 0, k = 0;
  std::vector<L> xa;
  std::vector<double> da;
  std::vector<float> fa;
  std::vector<int32_t> ia;
  L scalar(int id) const;
  L element(int array, int index) const;
  std::string describe() const;
};

Point random_point(std::mt19937_64& rng);

// ---- Generator ---------------------------------------------------------------------------

struct GeneratorOptions {
  int max_depth = 6;
  bool user_calls = true;          // calls of ufa / ufb (off inside their own bodies)
  int first_param = 0;             // bodies of user functions: parameters first_param ..
  int params = 0;                  // .. first_param + params - 1 are available
  int integer_param = -1;          // the one that is an integer, or -1
};

class FormulaGenerator {
 public:
  FormulaGenerator(uint64_t seed, GeneratorOptions options);
  Node formula();

 private:
  Node real(int depth);
  Node integer(int depth);
  Node leaf();
  Node number();
  Node func(int depth);
  Node domain_adapted(int func, int depth);
  Node power(int depth);
  Node root(int depth);
  Node fact(int depth);
  Node aggregate(int depth);
  Node conditional(int depth);
  Node call(int depth);
  Node element();
  Node chain(Op op, int depth);
  Node chain_of(Op op, Node a, Node b);
  Node spine(int depth);
  int pick(std::initializer_list<int> weights);
  bool chance(double p);
  int uniform(int lo, int hi);

  std::mt19937_64 rng_;
  GeneratorOptions options_;
  struct Shared {
    Node arg;
    int func;
  };
  std::vector<Shared> pool_;  // arguments reused by later calls (shared values)
};

// ---- Printer ------------------------------------------------------------------------------

std::string print(const Node& node);
// True when the text needs the short forms to compile (a number with a signed exponent).
bool has_signed_exponent(const Node& node);

// ---- Reference ----------------------------------------------------------------------------

// Relative error per operation and per function call of one evaluation, by the formats of
// constants and value slots.
struct Precision {
  L op;
  L fn;
  bool rounding_slots = false;  // 64-bit value slots round every stored value
};
inline constexpr L kMargin = 4;  // multiples of the error bound kept away from an edge

struct Value {
  L v = 0;
  L e = 0;  // bound of the absolute error; 0 when the value is exact
};

enum class Reject : uint8_t {
  None, Domain, Edge, Range, IntegerRange, Conditioning, Undefined,
};
const char* reject_name(Reject r);

struct Reference {
  std::optional<Value> value;  // empty when the point is rejected
  Reject reason = Reject::None;
};

// The bodies of ufa and ufb, given once.
void set_user_bodies(const std::vector<Node>& bodies);
Reference evaluate(const Node& formula, const Point& point, const Precision& precision);

// ---- Shrinking -----------------------------------------------------------------------------

// Smaller variants of a tree: each node replaced by one of its operands or a leaf, and each
// longer chain or list without one operand.
std::vector<Node> shrink_candidates(const Node& root);
// Repeatedly takes the first candidate for which `fails` holds; returns the smallest found.
Node shrink(Node root, const std::function<bool(const Node&)>& fails, int budget = 3000);
int node_count(const Node& node);

}  // namespace kvtf::engine::differential
