// The code of the built-in rows: routine addresses, clobber masks and inline code written
// through the code buffer's emitters.
#include "engine/codegen/row_code.h"

#include <numbers>
#include <utility>

#include "engine/codegen/code_buffer.h"
#include "engine/codegen/routines.h"
#include "platform/fpu_control.h"

namespace kvtf::engine {

namespace {

// Constant-initialised, so they are valid before any static constructor runs.
alignas(16) constinit const long double kHalfPi = std::numbers::pi_v<long double> / 2;
// The generated code refers to these cells by their 32-bit addresses, so they live at fixed places
// for the whole program. Trunc, Frac and value_to_eax load this word with fldcw before rounding,
// and then the normal word after it.
constinit const uint16_t kTruncatingWord = kvtf::kTruncatingControlWord;
constinit const uint16_t kNormalWord = kvtf::kNormalControlWord;
// This is the only writable cell here. Every compiled 2^n writes EAX into it and then reads it
// back as an integer.
constinit int32_t scratch_cell = 0;
// Negative inline powers divide this one into x^k as a double operand.
constinit const double kOne = 1.0;

// The aggregate fills TableCells in field order: half pi, truncating word, normal word, scratch
// cell, one.
constinit const TableCells kCells{&kHalfPi, &kTruncatingWord, &kNormalWord, &scratch_cell,
                                  &kOne};

// The result is narrowed by addr32 because generated code loads routine addresses as 32-bit
// immediates and calls through a register.
uint32_t routine_address(void (*routine)()) {
  return addr32(reinterpret_cast<const void*>(routine));
}

// x^k for k = 3..16 from three steps: S squares the top, D duplicates it, M multiplies
// and pops. `depth` is the most values the sequence holds beyond x.
struct PowerSequence {
  const char* steps;
  int32_t depth;
};
// The entries follow k upward from kFirstPower and are indexed by k - kFirstPower. This table and
// the two bounds must therefore change together. Example for 7, "DSDSMM": x; x,x; x,x²; x,x²,x²;
// x,x²,x⁴; x,x⁶; x⁷. At most three values are held, which is a depth of 2.
constexpr PowerSequence kPowerSequences[] = {
    {"DSM", 1},        // 3
    {"SS", 0},         // 4
    {"DSSM", 1},       // 5
    {"SDSM", 1},       // 6
    {"DSDSMM", 2},     // 7
    {"SSS", 0},        // 8
    {"DSSSM", 1},      // 9
    {"SDSSM", 1},      // 10
    {"DSDSSMM", 2},    // 11
    {"SSDSM", 1},      // 12
    {"DSSDSMM", 2},    // 13
    {"SDSDSMM", 2},    // 14
    {"DDSDSMMSM", 3},  // 15
    {"SSSS", 0},       // 16
};
constexpr int32_t kFirstPower = kFirstInlinePower;
constexpr int32_t kLastPower = kLastInlinePower;

// A row's inline code is whatever `build` appends to a generating buffer.
template <class Build>
std::vector<uint8_t> inline_code(Build&& build) {
  // Each row gets a fresh buffer, so no two rows share bytes.
  CodeBuffer buffer;
  build(buffer);
  return buffer.take_code();
}

// k must lie in kFirstPower..kLastPower. A step other than S, D or M emits nothing.
void emit_power(CodeBuffer& b, int32_t k) {
  for (const char* step = kPowerSequences[k - kFirstPower].steps; *step != 0; ++step) {
    switch (*step) {
      case 'S': b.fsquare(); break;
      case 'D': b.fld_st0(); break;
      case 'M': b.fmulp(); break;
    }
  }
}

struct RoutineRow {
  int32_t index;
  void (*routine)();
};
constexpr RoutineRow kRoutines[] = {
    {kRowExp, kvtf_rt_exp},         {kRowArcsin, kvtf_rt_arcsin},
    {kRowArccos, kvtf_rt_arccos},   {kRowSinh, kvtf_rt_sinh},
    {kRowCosh, kvtf_rt_cosh},       {kRowTanh, kvtf_rt_tanh},
    {kRowCotanh, kvtf_rt_cotanh},   {kRowArcsinh, kvtf_rt_arcsinh},
    {kRowArccosh, kvtf_rt_arccosh}, {kRowArctanh, kvtf_rt_arctanh},
    {kRowArccotanh, kvtf_rt_arccotanh},
    {kRowLogn, kvtf_rt_logn},       {kRowFPWR, kvtf_rt_fpwr},
    {kRowFact, kvtf_rt_fact},  // the inline load is used; the routine is its twin
    {kRowIPWR, kvtf_rt_ipwr},       {kRowFROOT, kvtf_rt_froot},
    {kRowIROOT, kvtf_rt_iroot},     {kRowSign, kvtf_rt_sign},
    {kRowSumD, kvtf_rt_sumd},       {kRowSumqD, kvtf_rt_sumqd},
    {kRowAvrD, kvtf_rt_avrd},       {kRowLenD, kvtf_rt_lend},
    {kRowMaxD, kvtf_rt_maxd},       {kRowMinD, kvtf_rt_mind},
    {kRowNormD, kvtf_rt_normd},     {kRowProdD, kvtf_rt_prodd},
};

struct ClobberRow {
  int32_t index;
  uint32_t mask;
};
// These are the CPU registers each row's code changes. The inline factorial, for example, writes
// ECX and EAX through its lea steps.
constexpr ClobberRow kClobbers[] = {
    {kRowFPWR, kEAX | kECX | kEDX}, {kRowFact, kEAX | kECX},  {kRowIPWR, kEAX | kECX | kEDX},
    {kRowIPWRSGN, kEAX},            {kRowI2PWR, kEAX},        {kRowFROOT, kEAX | kEBX},
    {kRowIROOT, kEAX | kEBX}, {kRowSin, kEAX}, {kRowCos, kEAX}, {kRowTan, kEAX}, {kRowCotan, kEAX},
};

void set_inline(TFuncList& row, std::vector<uint8_t> code) {
  row.inline_flag = 1;
  row.code = std::move(code);
}

void build_inline_rows(TArrayFuncList& t) {
  // The Trunc and Frac lambdas below capture these by reference while the table is being built.
  const uint32_t trunc_word = addr32(&kTruncatingWord);
  const uint32_t normal_word = addr32(&kNormalWord);

  set_inline(t[kRowSqr], inline_code([](CodeBuffer& b) { b.fsquare(); }));
  set_inline(t[kRowSqrt], inline_code([](CodeBuffer& b) { b.fsqrt(); }));
  // ln 2 * log2 x, 1 * log2 x, log10 2 * log2 x
  set_inline(t[kRowLn], inline_code([](CodeBuffer& b) { b.fldln2(); b.fxch(); b.fyl2x(); }));
  set_inline(t[kRowLog2], inline_code([](CodeBuffer& b) { b.fld1(); b.fxch(); b.fyl2x(); }));
  set_inline(t[kRowLog10],
             inline_code([](CodeBuffer& b) { b.fldlg2(); b.fxch(); b.fyl2x(); }));
  set_inline(t[kRowSin], inline_code([](CodeBuffer& b) { b.fsin(); b.nan_when_unreduced(0); }));
  set_inline(t[kRowCos], inline_code([](CodeBuffer& b) { b.fcos(); b.nan_when_unreduced(0); }));
  // fptan pushes 1 above tan x: drop it, or divide it by tan x
  set_inline(t[kRowTan], inline_code([](CodeBuffer& b) { b.fptan(); b.nan_when_unreduced(1); b.fstp_st0(); }));
  // fptan leaves tan x below 1, and fdivrp replaces it with 1 / tan x.
  set_inline(t[kRowCotan], inline_code([](CodeBuffer& b) { b.fptan(); b.nan_when_unreduced(1); b.fdivrp(); }));
  // fpatan gives arctan(ST1 / ST0), which is arctan(x / 1).
  set_inline(t[kRowArctan], inline_code([](CodeBuffer& b) { b.fld1(); b.fpatan(); }));
  set_inline(t[kRowArccotan], inline_code([](CodeBuffer& b) {
               b.fld1();
               b.fpatan();
               b.fld_mem(kFormatExtended, addr32(&kHalfPi));
               b.fsubrp();  // pi/2 - arctan x
             }));
  set_inline(t[kRowAbs], inline_code([](CodeBuffer& b) { b.fabs_(); }));
  // The normal word is restored right after frndint, so later code rounds as it did before.
  set_inline(t[kRowTrunc], inline_code([&](CodeBuffer& b) {
               b.fldcw(trunc_word);
               b.frndint();
               b.fldcw(normal_word);
             }));
  set_inline(t[kRowFrac], inline_code([&](CodeBuffer& b) {
               b.fld_st0();
               b.fldcw(trunc_word);
               b.frndint();
               b.fldcw(normal_word);
               b.fsubp();  // x - trunc x
             }));
  // fdivrp puts 1 / x in place of x. Sqrn does the same with x².
  set_inline(t[kRowFPWRDVR], inline_code([](CodeBuffer& b) { b.fld1(); b.fdivrp(); }));
  set_inline(t[kRowSqrn],
             inline_code([](CodeBuffer& b) { b.fsquare(); b.fld1(); b.fdivrp(); }));

  // n! from the table of 10-byte entries, n in EAX. An n outside the table (negative n is
  // a large unsigned one) pushes sqrt(-1) instead: an invalid operation, one register.
  set_inline(t[kRowFact], inline_code([](CodeBuffer& b) {
               // The comparison is unsigned (jbe). So n = -1, read as 0xFFFFFFFF, is above 1754
               // and falls through to the fault.
               b.cmp_eax_imm32(kFactorialEntries - 1);
               const std::size_t to_load = b.jcc_rel8(Cond::kBelowOrEqual);
               const std::size_t fault_start = b.size();
               b.fld1();
               b.fchs();
               b.fsqrt();
               const std::size_t to_end = b.jmp_rel8();
               const std::size_t load_start = b.size();
               // A rel8 jump counts from the byte after the jump, which is where the fault code
               // starts.
               b.patch_rel8(to_load, static_cast<int8_t>(load_start - fault_start));
               b.mov_imm(Reg::kEcx, addr32(kvtf_factorial_table));
               // ECX = table + 8n, then EAX = ECX + 2n. For n = 3 that is table + 30, the fourth
               // 10-byte entry. EAX no longer holds n after this.
               b.lea_ecx_ecx_eax8();
               b.lea_eax_ecx_eax2();  // table + 10 n
               b.fld_ext_at_eax();
               // The end jump counts from the start of the load, which directly follows it.
               b.patch_rel8(to_end, static_cast<int8_t>(b.size() - load_start));
             }));
  // (-1)^n: 1, negated when n is odd
  set_inline(t[kRowIPWRSGN], inline_code([](CodeBuffer& b) {
               b.fld1();
               // Only the low bit is kept, so ZF is set for an even n and the jump skips fchs. For
               // n = 5, EAX becomes 1 and the result is -1.
               b.and_eax_imm8(1);
               const std::size_t skip = b.jcc_rel8(Cond::kEqual);
               const std::size_t start = b.size();
               b.fchs();
               b.patch_rel8(skip, static_cast<int8_t>(b.size() - start));
             }));
  // 2^n: fscale of 1 by n, then drop n
  set_inline(t[kRowI2PWR], inline_code([](CodeBuffer& b) {
               // n goes through memory because the x87 cannot load from EAX. fscale turns 1 into
               // 2^n, for example 1024 for n = 10, and fxch with fstp then drops n.
               const uint32_t scratch = addr32(&scratch_cell);
               b.mov_mem_eax(scratch);
               b.fld_mem(kFormatInt, scratch);
               b.fld1();
               b.fscale();
               b.fxch();
               b.fstp_st0();
             }));
}

// The depth of an inline power is that of its sequence.
void build_power_rows(TArrayFuncList& t) {
  // The positive and negative power rows form two blocks indexed like kPowerSequences. Each power
  // and its reciprocal get the same depth.
  for (int32_t k = kFirstPower; k <= kLastPower; ++k) {
    const int32_t depth = inline_power_depth(k);

    TFuncList& positive = t[kRowIPWR3 + (k - kFirstPower)];
    positive.extra_depth = depth;
    set_inline(positive, inline_code([k](CodeBuffer& b) { emit_power(b, k); }));

    TFuncList& negative = t[kRowIPWR3N + (k - kFirstPower)];
    negative.extra_depth = depth;
    set_inline(negative, inline_code([k](CodeBuffer& b) {
                 emit_power(b, k);
                 b.arith_mem(ArithOp::kDivr, kFormatDouble, addr32(&kOne));  // 1 / x^k
               }));
  }
}

}  // namespace

// This hands out the constinit cells, so they can be used during static initialisation elsewhere.
const TableCells& table_cells() { return kCells; }

// The sign is dropped, so x^-7 and x^7 both report 2. A k outside the inline range, for example 2,
// gives -1.
int32_t inline_power_depth(int32_t k) {
  if (k < 0) k = -k;
  if (k < kFirstPower || k > kLastPower) return -1;
  return kPowerSequences[k - kFirstPower].depth;
}

// The row is found by a linear search. An unlisted row or an unknown element format gives 0. Both
// integer formats use the integer routine, and Len uses one routine for every format.
uint32_t array_aggregate_routine(int32_t row, int32_t element_format) {
  using Routine = void (*)();
  struct PerFormat {
    int32_t row;
    Routine f, d, x, i;
  };
  static constexpr PerFormat kArrayRoutines[] = {
      {kRowSumV, kvtf_rt_sum_f, kvtf_rt_sum_d, kvtf_rt_sum_x, kvtf_rt_sum_i},
      {kRowSumqV, kvtf_rt_sumq_f, kvtf_rt_sumq_d, kvtf_rt_sumq_x, kvtf_rt_sumq_i},
      {kRowAvrV, kvtf_rt_avr_f, kvtf_rt_avr_d, kvtf_rt_avr_x, kvtf_rt_avr_i},
      {kRowLenV, kvtf_rt_len, kvtf_rt_len, kvtf_rt_len, kvtf_rt_len},
      {kRowMaxV, kvtf_rt_max_f, kvtf_rt_max_d, kvtf_rt_max_x, kvtf_rt_max_i},
      {kRowMinV, kvtf_rt_min_f, kvtf_rt_min_d, kvtf_rt_min_x, kvtf_rt_min_i},
      {kRowNormV, kvtf_rt_norm_f, kvtf_rt_norm_d, kvtf_rt_norm_x, kvtf_rt_norm_i},
      {kRowProdV, kvtf_rt_prod_f, kvtf_rt_prod_d, kvtf_rt_prod_x, kvtf_rt_prod_i},
  };
  for (const PerFormat& entry : kArrayRoutines) {
    if (entry.row != row) continue;
    switch (element_format) {
      case kFormatFloat: return routine_address(entry.f);
      case kFormatDouble: return routine_address(entry.d);
      case kFormatExtended: return routine_address(entry.x);
      case kFormatInt: case kFormatInt2: return routine_address(entry.i);
    }
    return 0;
  }
  return 0;
}

// Routine addresses and clobber masks are set last and override those fields on the rows built
// before. Fact ends up with both its inline code and its routine.
TArrayFuncList build_function_table() {
  build_factorial_table();  // "fact" loads from it
  TArrayFuncList t = describe_builtin_rows();
  build_inline_rows(t);
  build_power_rows(t);
  for (const RoutineRow& r : kRoutines) t[r.index].routine = routine_address(r.routine);
  for (const ClobberRow& c : kClobbers) t[c.index].clobbers = c.mask;
  return t;
}

}  // namespace kvtf::engine
