// The function table of the formula language: one row per built-in function, internal
// operation and special form (rows 0..112), and the rows of added functions after them.
// The front end, the planning passes and the code generator all read it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kvtf::engine {

// Row kinds.
enum RowKind : int32_t {
  kKindPseudo = 0,          // internal pseudo-operation of the front end
  kKindIntArg = 1,          // one 32-bit integer argument in EAX
  kKindReal = 2,            // one real argument in ST(0)
  kKindRealInt = 3,         // a real in ST(0) and an integer in EAX
  kKindRealReal = 4,        // two real arguments
  kKindArray = 5,           // aggregate over an array variable, data address in EAX
  kKindList = -14,          // aggregate over listed values
  kKindSpecial = -17,       // special form handled by the front end
  kKindFormulaDefined = -16,
};

// Number formats of memory operands and arguments.
enum NumberFormat : int32_t {
  kFormatNone = 0,
  kFormatFloat = 1,
  kFormatDouble = 2,
  kFormatExtended = 3,
  kFormatInt = 4,
  kFormatPerArgument = 5,
  kFormatInt2 = 10,  // also a 32-bit integer
};

// Clobbered-register bits.
enum RegisterBit : uint32_t {
  kEAX = 1u << 0, kEBX = 1u << 1, kECX = 1u << 2, kEDX = 1u << 3,
  kESP = 1u << 4, kEBP = 1u << 5, kESI = 1u << 6, kEDI = 1u << 7,
};

struct TFuncList {
  std::vector<std::string> names{2};  // [0] unused, [1] main name, [2..] aliases
  uint32_t routine = 0;               // entry address of the run-time routine, or 0
  int32_t inline_flag = 0;            // 1: `code` is copied into generated code
  std::vector<uint8_t> code;          // inline x87 sequence
  int32_t extra_depth = 0;            // x87 registers needed beyond the arguments; -1 unknown
  int32_t extra_arg = 0;              // pushed before the call when push_extra_arg is 1
  int32_t push_extra_arg = 0;
  int32_t arity = 0;                  // -1: variable (IF)
  int32_t arg_order = 0;              // added functions: 1 first to last, 0 last to first
  int32_t caller_cleans = 0;
  int32_t arg_format = 0;             // NumberFormat; 5: per argument in arg_formats
  std::vector<int32_t> arg_formats;
  uint32_t clobbers = 0;              // RegisterBit mask
  std::vector<int32_t> internal_vars; // parameter cells of a formula-defined function
  int32_t kind = kKindPseudo;         // RowKind or an added function's kind

  const std::string& name() const { return names[1]; }
};

using TArrayFuncList = std::vector<TFuncList>;

// Row numbers the front end and the code generator refer to.
enum Row : int32_t {
  kRowLDSC = 1, kRowLDSF = 2, kRowLDSI = 3, kRowFAVB = 4, kRowIAVB = 5, kRowAIFB = 6,
  kRowAAI = 7, kRowAAF = 8, kRowAFI = 9, kRowMAF = 10, kRowMUL = 11, kRowADD = 12,
  kRowNOP = 13, kRowPACKAGE = 14,
  kRowSqr = 15, kRowSqrt = 16, kRowLn = 17, kRowExp = 18, kRowLog2 = 19, kRowLog10 = 20,
  kRowIPWR3 = 21,  // .. kRowIPWR3 + 13 = x^16
  kRowSin = 35, kRowCos = 36, kRowTan = 37, kRowCotan = 38, kRowArcsin = 39, kRowArccos = 40,
  kRowArctan = 41, kRowArccotan = 42, kRowSinh = 43, kRowCosh = 44, kRowTanh = 45,
  kRowCotanh = 46, kRowArcsinh = 47, kRowArccosh = 48, kRowArctanh = 49, kRowArccotanh = 50,
  kRowAbs = 51, kRowTrunc = 52, kRowLogn = 53, kRowFPWR = 54, kRowFact = 55, kRowIPWR = 56,
  kRowIPWRSGN = 57, kRowI2PWR = 58, kRowPower = 59, kRowRoot = 60, kRowFROOT = 61,
  kRowIROOT = 62,
  kRowIPWR3N = 63,  // .. kRowIPWR3N + 13 = x^-16
  kRowFPWRDVR = 77, kRowSqrn = 78, kRowSign = 79, kRowFrac = 80, kRowLDSV = 81,
  kRowSumV = 82, kRowSumqV = 83, kRowAvrV = 84, kRowLenV = 85, kRowMaxV = 86, kRowMinV = 87,
  kRowNormV = 88,
  kRowSumD = 90, kRowSumqD = 91, kRowAvrD = 92, kRowLenD = 93, kRowMaxD = 94, kRowMinD = 95,
  kRowNormD = 96,
  kRowSum = 97, kRowSumq = 98, kRowAvr = 99, kRowLen = 100, kRowMax = 101, kRowMin = 102,
  kRowNorm = 103, kRowIF = 104, kRowIFNOP = 105, kRowJMP = 106, kRowFLD = 107, kRowLDA = 108,
  kRowCOMPILE = 109, kRowProd = 110, kRowProdV = 111, kRowProdD = 112,
  kBuiltinRows = 113,
};

// The x^k rows with inline code: kRowIPWR3 + (k - 3) and kRowIPWR3N + (k - 3).
inline constexpr int32_t kFirstInlinePower = 3;
inline constexpr int32_t kLastInlinePower = 16;

// Rows 0..112 as the language defines them: names, aliases, kinds, arities, extra depths
// and the argument convention of the listed aggregates. The code generator adds routine
// addresses, inline code and clobber masks (build_function_table).
TArrayFuncList describe_builtin_rows();

}  // namespace kvtf::engine
