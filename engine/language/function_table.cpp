// The built-in rows of the formula language.
#include "engine/language/function_table.h"

#include <string>

namespace kvtf::engine {

namespace {

// One entry of kRows: `index` is the row number the entry fills, and `depth` becomes that row's
// extra_depth.
struct RowInfo {
  int32_t index;
  const char* name;
  const char* alias;  // nullptr: none
  int32_t arity;
  int32_t kind;
  int32_t depth;
};

// Every named row with its kind, arity and extra depth; the two groups of inline powers
// are added by a loop.
constexpr RowInfo kRows[] = {
    {kRowLDSC, "@@LDSC", nullptr, 0, kKindPseudo, 0},
    {kRowLDSF, "@@LDSF", nullptr, 0, kKindPseudo, 0},
    {kRowLDSI, "@@LDSI", nullptr, 0, kKindPseudo, 0},
    {kRowFAVB, "@@FAVB", nullptr, 0, kKindPseudo, 0},
    {kRowIAVB, "@@IAVB", nullptr, 0, kKindPseudo, 0},
    {kRowAIFB, "@@AIFB", nullptr, 0, kKindPseudo, 0},
    {kRowAAI, "@@AAI", nullptr, 0, kKindPseudo, 0},
    {kRowAAF, "@@AAF", nullptr, 0, kKindPseudo, 0},
    {kRowAFI, "@@AFI", nullptr, 0, kKindPseudo, 0},
    {kRowMAF, "@@MAF", nullptr, 0, kKindPseudo, 0},
    {kRowMUL, "@@MUL", nullptr, 0, kKindPseudo, 0},
    {kRowADD, "@@ADD", nullptr, 0, kKindPseudo, 0},
    {kRowNOP, "@@NOP", nullptr, 0, kKindPseudo, 0},
    {kRowPACKAGE, "@@PACKAGE", nullptr, 0, kKindPseudo, 0},
    {kRowSqr, "sqr", nullptr, 1, kKindReal, 0},
    {kRowSqrt, "sqrt", nullptr, 1, kKindReal, 0},
    {kRowLn, "ln", nullptr, 1, kKindReal, 1},
    {kRowExp, "exp", nullptr, 1, kKindReal, 2},
    {kRowLog2, "log2", "lg2", 1, kKindReal, 1},
    {kRowLog10, "log10", "lg", 1, kKindReal, 1},
    {kRowSin, "sin", nullptr, 1, kKindReal, 0},
    {kRowCos, "cos", nullptr, 1, kKindReal, 0},
    {kRowTan, "tan", "tg", 1, kKindReal, 1},
    {kRowCotan, "cotan", "ctg", 1, kKindReal, 1},
    {kRowArcsin, "arcsin", nullptr, 1, kKindReal, 2},
    {kRowArccos, "arccos", nullptr, 1, kKindReal, 2},
    {kRowArctan, "arctan", "arctg", 1, kKindReal, 1},
    {kRowArccotan, "arccotan", "arcctg", 1, kKindReal, 1},
    {kRowSinh, "sinh", "sh", 1, kKindReal, 2},
    {kRowCosh, "cosh", "ch", 1, kKindReal, 2},
    {kRowTanh, "tanh", "th", 1, kKindReal, 2},
    {kRowCotanh, "cotanh", "cth", 1, kKindReal, 2},
    {kRowArcsinh, "arcsinh", "arcsh", 1, kKindReal, 2},
    {kRowArccosh, "arccosh", "arcch", 1, kKindReal, 2},
    {kRowArctanh, "arctanh", "arcth", 1, kKindReal, 2},
    {kRowArccotanh, "arccotanh", "arccth", 1, kKindReal, 2},
    {kRowAbs, "abs", nullptr, 1, kKindReal, 0},
    {kRowTrunc, "trunc", nullptr, 1, kKindReal, 0},
    {kRowLogn, "logn", "log", 2, kKindRealReal, 1},
    {kRowFPWR, "@@FPWR", nullptr, 2, kKindRealReal, 1},
    {kRowFact, "fact", nullptr, 1, kKindIntArg, 1},
    {kRowIPWR, "@@IPWR", nullptr, 1, kKindRealInt, 1},
    {kRowIPWRSGN, "@@IPWRSGN", nullptr, 1, kKindIntArg, 1},
    {kRowI2PWR, "@@I2PWR", nullptr, 1, kKindIntArg, 2},
    {kRowPower, "power", nullptr, 2, kKindRealReal, 0},
    {kRowRoot, "root", nullptr, 2, kKindRealReal, 0},
    {kRowFROOT, "@@FROOT", nullptr, 2, kKindRealReal, 1},
    {kRowIROOT, "@@IROOT", nullptr, 2, kKindRealInt, 2},
    {kRowFPWRDVR, "@@FPWRDVR", nullptr, 1, kKindReal, 1},
    {kRowSqrn, "@@sqrn", nullptr, 1, kKindReal, 1},
    {kRowSign, "sign", "sgn", 1, kKindReal, 0},
    {kRowFrac, "frac", nullptr, 1, kKindReal, 1},
    {kRowLDSV, "@@LDSV", nullptr, 1, kKindPseudo, 0},
    {kRowSumV, "@@sumv", nullptr, 1, kKindArray, 2},
    {kRowSumqV, "@@sumqv", nullptr, 1, kKindArray, 2},
    {kRowAvrV, "@@avrv", nullptr, 1, kKindArray, 2},
    {kRowLenV, "@@lenv", nullptr, 1, kKindArray, 2},
    {kRowMaxV, "@@maxv", nullptr, 1, kKindArray, 2},
    {kRowMinV, "@@minv", nullptr, 1, kKindArray, 2},
    {kRowNormV, "@@normv", nullptr, 1, kKindArray, 2},
    // Listed values: the arity becomes the number of arguments written.
    {kRowSumD, "@@sumd", nullptr, -1, kKindList, 2},
    {kRowSumqD, "@@sumqd", nullptr, -1, kKindList, 2},
    {kRowAvrD, "@@avrd", nullptr, -1, kKindList, 2},
    {kRowLenD, nullptr, nullptr, -1, kKindList, 2},  // reached only from "len"
    {kRowMaxD, "@@maxd", nullptr, -1, kKindList, 2},
    {kRowMinD, "@@mind", nullptr, -1, kKindList, 2},
    {kRowNormD, "@@normd", nullptr, -1, kKindList, 2},
    {kRowSum, "sum", nullptr, 0, kKindSpecial, 0},
    {kRowSumq, "sumq", nullptr, 0, kKindSpecial, 0},
    {kRowAvr, "avr", nullptr, 0, kKindSpecial, 0},
    {kRowLen, "len", nullptr, 0, kKindSpecial, 0},
    {kRowMax, "max", nullptr, 0, kKindSpecial, 0},
    {kRowMin, "min", nullptr, 0, kKindSpecial, 0},
    {kRowNorm, "norm", nullptr, 0, kKindSpecial, 0},
    {kRowIF, "IF", nullptr, -1, kKindSpecial, 0},
    {kRowIFNOP, "@@IFNOP", nullptr, 1, kKindSpecial, 0},
    {kRowJMP, "@@JMP", nullptr, 0, kKindPseudo, 0},
    {kRowFLD, "@@FLD", nullptr, 0, kKindPseudo, 0},
    {kRowLDA, "LDA", nullptr, 0, kKindSpecial, 0},
    {kRowCOMPILE, "COMPILE", nullptr, 0, kKindSpecial, 0},
    {kRowProd, "prod", nullptr, 0, kKindSpecial, 0},
    {kRowProdV, "@@prodv", nullptr, 1, kKindArray, 2},
    {kRowProdD, "@@prodd", nullptr, -1, kKindList, 2},
};

}  // namespace

// Starts from kBuiltinRows default rows, writes each kRows entry into its own index, then fills
// the two inline-power groups; rows reached by neither, row 0 and row 89, keep empty names, arity
// 0 and kind kKindPseudo.
TArrayFuncList describe_builtin_rows() {
  TArrayFuncList t(kBuiltinRows);  // each row zero-filled with names {"", ""}
  for (const RowInfo& info : kRows) {
    // t[info.index] is not bounds-checked, so every index in kRows has to stay below kBuiltinRows
    // (113); the highest used is kRowProdD, 112.
    TFuncList& row = t[info.index];
    // A null name leaves names[1] empty, so such a row (kRowLenD) has no main name of its own to
    // be looked up by.
    if (info.name != nullptr) row.names[1] = info.name;
    // The alias goes after the main name, at names[2]; an entry carries at most one alias.
    if (info.alias != nullptr) row.names.push_back(info.alias);
    // Arities are copied as the table gives them, including -1 for IF and the listed aggregates;
    // routine, code and clobbers stay zero here.
    row.arity = info.arity;
    row.kind = info.kind;
    row.extra_depth = info.depth;
    // Only rows of kind kKindList get a calling convention here; every other row keeps the zero
    // defaults, and these take their values in the extended format.
    if (info.kind == kKindList) {
      // address and count pushed (count first), the callee removes both
      row.arg_order = 0;
      // Both fields already hold 0 in a fresh row, so these two writes change nothing for a table
      // built here.
      row.caller_cleans = 0;
      row.push_extra_arg = 0;
      row.arg_format = kFormatExtended;
    }
  }
  // k runs 3..16, giving 14 rows per group: k = 3 fills row 21 as "@@IPWR3" and row 63 as
  // "@@IPWR3N"; k = 16 fills rows 34 and 76, just before kRowSin (35) and kRowFPWRDVR (77).
  for (int32_t k = kFirstInlinePower; k <= kLastInlinePower; ++k) {
    // The decimal digits of k go into both names, so each exponent gets its own positive and
    // negative name.
    const std::string digits = std::to_string(k);
    TFuncList& positive = t[kRowIPWR3 + (k - kFirstInlinePower)];
    positive.names[1] = "@@IPWR" + digits;
    positive.arity = 1;
    // These rows take one real argument and keep extra_depth 0 and no alias; their inline code is
    // not set here.
    positive.kind = kKindReal;
    TFuncList& negative = t[kRowIPWR3N + (k - kFirstInlinePower)];
    negative.names[1] = "@@IPWR" + digits + "N";
    negative.arity = 1;
    negative.kind = kKindReal;
  }
  return t;
}

}  // namespace kvtf::engine
