// The built-in function table: rows against the golden file fixtures/function_table.txt,
// aliases, routines, inline bytes, and the inline code run on the processor against the
// C++ library's long double results.
#include "engine/codegen/row_code.h"
#include "engine/language/function_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "engine/codegen/code_buffer.h"
#include "engine/codegen/compiled_function.h"
#include "engine/codegen/routines.h"
#include "platform/fpu_control.h"
#include "platform/guarded_call.h"

namespace kvtf::engine {
namespace {

using Bytes = std::vector<uint8_t>;

// The table is built once, on first use, and shared by every test, so all tests see the same row
// order and the same static cells whose addresses appear inside the inline code.
const TArrayFuncList& table() {
  static const TArrayFuncList t = build_function_table();
  return t;
}

// The row whose names (from element 1) hold `name`, exactly; -1 when none.
int find_row(const std::string& name) {
  // Rows are scanned in index order and the first match wins. Element 0 is skipped because the
  // golden-file test requires it to be empty in every row.
  const TArrayFuncList& t = table();
  for (std::size_t i = 0; i < t.size(); ++i) {
    for (std::size_t k = 1; k < t[i].names.size(); ++k) {
      if (t[i].names[k] == name) return static_cast<int>(i);
    }
  }
  return -1;
}

// Turns a routine's function pointer into the 32-bit address form the table stores, so a row and a
// routine can be compared as plain integers.
uint32_t routine(void (*f)()) { return addr32(reinterpret_cast<const void*>(f)); }

// Splits v into four bytes, lowest first, the order an address operand takes in the inline code;
// e.g. 0x12345678 gives 78 56 34 12.
Bytes le32(uint32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}

// Joins the byte pieces in the order given. This lets an expected sequence be written as fixed
// bytes around addresses that are only known at run time.
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST(FunctionTable, RowsMatchTheGoldenFile) {
  // Each data line of the fixture describes one row by index, with fields in this order: index,
  // name, alias, arity, kind, depth, inline flag, clobber mask. A "-" stands for an empty name or
  // for no alias.
  std::ifstream file(std::string(KVTF_ENGINE_FIXTURES) + "/function_table.txt");
  ASSERT_TRUE(file) << "fixtures/function_table.txt";
  const TArrayFuncList& t = table();
  ASSERT_EQ(t.size(), static_cast<std::size_t>(kBuiltinRows));
  std::string line;
  int rows = 0;
  // Blank lines and lines starting with '#' are skipped and not counted. The final count therefore
  // compares only data lines with kBuiltinRows.
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    int index, arity, kind, depth, inline_flag;
    uint32_t clobbers;
    std::string name, alias;
    in >> index >> name >> alias >> arity >> kind >> depth >> inline_flag >> clobbers;
    // A short or malformed line stops the test here, before the uninitialised fields declared
    // above are compared.
    ASSERT_TRUE(in) << line;
    // Keeps t[index] inside the table for indices that are too large.
    ASSERT_LT(index, kBuiltinRows);
    const TFuncList& row = t[index];
    EXPECT_EQ(row.names[0], "") << line;
    EXPECT_EQ(row.names[1], name == "-" ? "" : name) << line;
    // A row holds two names without an alias and three with one. The alias itself is compared only
    // when the size already matched, so a size mismatch is reported once and never indexes past
    // the end.
    EXPECT_EQ(row.names.size(), alias == "-" ? 2u : 3u) << line;
    if (alias != "-" && row.names.size() == 3) {
      EXPECT_EQ(row.names[2], alias) << line;
    }
    EXPECT_EQ(row.arity, arity) << line;
    EXPECT_EQ(row.kind, kind) << line;
    EXPECT_EQ(row.extra_depth, depth) << line;
    EXPECT_EQ(row.inline_flag, inline_flag) << line;
    // Rows flagged inline must carry code bytes, and the others must carry none.
    EXPECT_EQ(row.code.empty(), inline_flag == 0) << line;
    EXPECT_EQ(row.clobbers, clobbers) << line;
    EXPECT_TRUE(row.internal_vars.empty()) << line;
    ++rows;
  }
  // Counting the data lines makes a fixture with too few or too many rows fail, even when every
  // line it has matched.
  EXPECT_EQ(rows, kBuiltinRows);
}

TEST(FunctionTable, AliasesFindTheRowOfTheirName) {
  const std::pair<const char*, const char*> pairs[] = {
      {"lg", "log10"},       {"tg", "tan"},          {"ctg", "cotan"},   {"arctg", "arctan"},
      {"arcctg", "arccotan"}, {"sh", "sinh"},        {"ch", "cosh"},     {"th", "tanh"},
      {"cth", "cotanh"},     {"arcsh", "arcsinh"},   {"arcch", "arccosh"}, {"arcth", "arctanh"},
      {"arccth", "arccotanh"}, {"log", "logn"},      {"sgn", "sign"},    {"lg2", "log2"},
  };
  // Each name must exist, and its alias must resolve to the same row index. An alias missing from
  // the table yields -1 and fails against the name's row.
  for (const auto& [alias, name] : pairs) {
    EXPECT_NE(find_row(name), -1) << name;
    EXPECT_EQ(find_row(alias), find_row(name)) << alias;
  }
  // Internal "@@" names are found by the same scan. These four checks pin the indices of some
  // power rows.
  EXPECT_EQ(find_row("@@IPWR7"), 25);
  EXPECT_EQ(find_row("@@IPWR7N"), 67);
  EXPECT_EQ(find_row("@@IPWR16"), 34);
  EXPECT_EQ(find_row("@@IPWR3N"), 63);
}

TEST(FunctionTable, RoutineRowsCallTheirRoutines) {
  const std::pair<int, void (*)()> rows[] = {
      {kRowExp, kvtf_rt_exp},         {kRowArcsin, kvtf_rt_arcsin},
      {kRowArccos, kvtf_rt_arccos},   {kRowSinh, kvtf_rt_sinh},
      {kRowCosh, kvtf_rt_cosh},       {kRowTanh, kvtf_rt_tanh},
      {kRowCotanh, kvtf_rt_cotanh},   {kRowArcsinh, kvtf_rt_arcsinh},
      {kRowArccosh, kvtf_rt_arccosh}, {kRowArctanh, kvtf_rt_arctanh},
      {kRowArccotanh, kvtf_rt_arccotanh}, {kRowLogn, kvtf_rt_logn},
      {kRowFPWR, kvtf_rt_fpwr},       {kRowFact, kvtf_rt_fact},
      {kRowIPWR, kvtf_rt_ipwr},       {kRowFROOT, kvtf_rt_froot},
      {kRowIROOT, kvtf_rt_iroot},     {kRowSign, kvtf_rt_sign},
      {kRowSumD, kvtf_rt_sumd},       {kRowSumqD, kvtf_rt_sumqd},
      {kRowAvrD, kvtf_rt_avrd},       {kRowLenD, kvtf_rt_lend},
      {kRowMaxD, kvtf_rt_maxd},       {kRowMinD, kvtf_rt_mind},
      {kRowNormD, kvtf_rt_normd},     {kRowProdD, kvtf_rt_prodd},
  };
  // Marks the rows checked above, so the second loop can require every other row to have routine
  // address 0.
  std::vector<bool> has_routine(kBuiltinRows, false);
  for (const auto& [index, fn] : rows) {
    EXPECT_EQ(table()[index].routine, routine(fn)) << index;
    has_routine[index] = true;
  }
  for (int i = 0; i < kBuiltinRows; ++i) {
    if (!has_routine[i]) {
      EXPECT_EQ(table()[i].routine, 0u) << i;
    }
  }
}

TEST(FunctionTable, ListAggregatesTakeAddressAndCountOfExtendedValues) {
  // The rows are listed by number. Each must be a list kind taking extended-format values, with
  // argument order, extra argument and caller cleanup all zero.
  for (int index : {90, 91, 92, 93, 94, 95, 96, 112}) {
    const TFuncList& row = table()[index];
    EXPECT_EQ(row.kind, kKindList) << index;
    EXPECT_EQ(row.arg_order, 0) << index;
    EXPECT_EQ(row.push_extra_arg, 0) << index;
    EXPECT_EQ(row.caller_cleans, 0) << index;
    EXPECT_EQ(row.arg_format, kFormatExtended) << index;
  }
}

TEST(FunctionTable, ArrayAggregatesChooseTheRoutineOfTheElementType) {
  struct Case {
    int row;
    int32_t format;
    void (*fn)();
  };
  const Case cases[] = {
      {kRowSumV, 1, kvtf_rt_sum_f},   {kRowSumV, 2, kvtf_rt_sum_d},   {kRowSumV, 3, kvtf_rt_sum_x},
      {kRowSumV, 4, kvtf_rt_sum_i},   {kRowSumV, 10, kvtf_rt_sum_i},  {kRowSumqV, 2, kvtf_rt_sumq_d},
      {kRowAvrV, 3, kvtf_rt_avr_x},   {kRowLenV, 1, kvtf_rt_len},     {kRowLenV, 4, kvtf_rt_len},
      {kRowMaxV, 4, kvtf_rt_max_i},   {kRowMinV, 1, kvtf_rt_min_f},   {kRowNormV, 2, kvtf_rt_norm_d},
      {kRowProdV, 3, kvtf_rt_prod_x}, {kRowProdV, 1, kvtf_rt_prod_f},
  };
  // The routine depends on both the row and the element format. For kRowSumV, formats 4 and 10
  // share one integer routine, and kRowLenV uses the same routine for formats 1 and 4.
  for (const Case& c : cases) {
    EXPECT_EQ(array_aggregate_routine(c.row, c.format), routine(c.fn)) << c.row << " " << c.format;
  }
  // The result is 0 when the row is not an array aggregate (kRowSumD) or when the format has no
  // routine for it (format 5 for kRowSumV).
  EXPECT_EQ(array_aggregate_routine(kRowSumD, 3), 0u);
  EXPECT_EQ(array_aggregate_routine(kRowSumV, 5), 0u);
}

TEST(FunctionTable, InlineCodeBytes) {
  const TableCells& cells = table_cells();
  // The expected bytes embed absolute addresses of the shared cells. They are therefore built here
  // from the same cells the table uses, not written as constants.
  const Bytes trunc_cw = le32(addr32(cells.truncating_control_word));
  const Bytes normal_cw = le32(addr32(cells.normal_control_word));
  const Bytes scratch = le32(addr32(cells.scratch));
  const Bytes one = le32(addr32(cells.one));
  const Bytes half_pi = le32(addr32(cells.half_pi));
  const Bytes S = {0xD8, 0xC8}, D = {0xD9, 0xC0}, M = {0xDE, 0xC9};
  // unreduced and unreduced_partner differ only in their last byte. The first is used by sin and
  // cos, the second by tan and cotan.
  const Bytes unreduced = {0xDF, 0xE0, 0x9E, 0x7B, 0x08};
  const Bytes unreduced_partner = {0xDF, 0xE0, 0x9E, 0x7B, 0x0A};
  const Bytes nan = {0xDD, 0xD8, 0xD9, 0xE8, 0xD9, 0xE0, 0xD9, 0xFA};
  const std::pair<int, Bytes> cases[] = {
      {kRowSqr, {0xD8, 0xC8}},
      {kRowSqrt, {0xD9, 0xFA}},
      {kRowLn, {0xD9, 0xED, 0xD9, 0xC9, 0xD9, 0xF1}},
      {kRowLog2, {0xD9, 0xE8, 0xD9, 0xC9, 0xD9, 0xF1}},
      {kRowLog10, {0xD9, 0xEC, 0xD9, 0xC9, 0xD9, 0xF1}},
      // unreduced (C2 set, |x| >= 2^63): fnstsw ax, sahf, jnp over x -> sqrt(-1)
      {kRowSin, cat({{0xD9, 0xFE}, unreduced, nan})},
      {kRowCos, cat({{0xD9, 0xFF}, unreduced, nan})},
      {kRowTan, cat({{0xD9, 0xF2}, unreduced_partner, nan, D, {0xDD, 0xD8}})},
      {kRowCotan, cat({{0xD9, 0xF2}, unreduced_partner, nan, D, {0xDE, 0xF1}})},
      {kRowArctan, {0xD9, 0xE8, 0xD9, 0xF3}},
      {kRowArccotan, cat({{0xD9, 0xE8, 0xD9, 0xF3, 0xDB, 0x2D}, half_pi, {0xDE, 0xE1}})},
      {kRowAbs, {0xD9, 0xE1}},
      {kRowTrunc, cat({{0xD9, 0x2D}, trunc_cw, {0xD9, 0xFC, 0xD9, 0x2D}, normal_cw})},
      {kRowFrac, cat({{0xD9, 0xC0, 0xD9, 0x2D}, trunc_cw, {0xD9, 0xFC, 0xD9, 0x2D}, normal_cw,
                      {0xDE, 0xE9}})},
      {kRowIPWRSGN, {0xD9, 0xE8, 0x83, 0xE0, 0x01, 0x74, 0x02, 0xD9, 0xE0}},
      {kRowI2PWR, cat({{0x89, 0x05}, scratch, {0xDB, 0x05}, scratch,
                       {0xD9, 0xE8, 0xD9, 0xFD, 0xD9, 0xC9, 0xDD, 0xD8}})},
      {kRowFPWRDVR, {0xD9, 0xE8, 0xDE, 0xF1}},
      {kRowSqrn, {0xD8, 0xC8, 0xD9, 0xE8, 0xDE, 0xF1}},
      // cmp eax,1754; jbe load; fld1; fchs; fsqrt (invalid); jmp end; load: the table load
      {kRowFact, cat({{0x3D}, le32(1754), {0x76, 0x08, 0xD9, 0xE8, 0xD9, 0xE0, 0xD9, 0xFA, 0xEB,
                       0x0D, 0xB9}, le32(addr32(kvtf_factorial_table)),
                      {0x8D, 0x0C, 0xC1, 0x8D, 0x04, 0x41, 0xDB, 0x28}})},
      {kRowIPWR3, cat({D, S, M})},
      {kRowIPWR3 + 4, cat({D, S, D, S, M, M})},
      {kRowIPWR3 + 12, cat({D, D, S, D, S, M, M, S, M})},
      {kRowIPWR3 + 13, cat({S, S, S, S})},
      {kRowIPWR3N + 4, cat({D, S, D, S, M, M, {0xDC, 0x3D}, one})},
  };
  // Whole sequences are compared, so an extra or missing byte fails as surely as a changed one.
  for (const auto& [index, bytes] : cases) EXPECT_EQ(table()[index].code, bytes) << index;
}

TEST(FunctionTable, StaticCellsHoldTheirValues) {
  const TableCells& cells = table_cells();
  // These are exact comparisons: inline code loads these cells directly, so each must hold its
  // value bit for bit.
  EXPECT_EQ(*cells.half_pi, std::numbers::pi_v<long double> / 2);
  EXPECT_EQ(*cells.truncating_control_word, kTruncatingControlWord);
  EXPECT_EQ(*cells.normal_control_word, kNormalControlWord);
  EXPECT_EQ(*cells.one, 1.0);
}

// --- the inline code on the processor ------------------------------------------------------

// Runs a row's code as a function level would: n in EAX (kinds 1 and 3), x in ST(0)
// (kinds 2 and 3), with enough zeros beneath that a sequence using more x87 registers than
// the row states overflows the stack (an invalid operation) instead of passing.
long double run_row(const TFuncList& row, long double x, int32_t n = 0) {
  // The kind decides the inputs: real kinds take x in ST(0), integer kinds take n in EAX, and
  // kKindRealInt takes both.
  const bool takes_x = row.kind == kKindReal || row.kind == kKindRealInt;
  const bool takes_n = row.kind == kKindIntArg || row.kind == kKindRealInt;
  // The zeros leave the row exactly 8 - (x ? 1 : 0) - pad free registers, which equals
  // extra_depth. For example, a real row with extra_depth 2 gets 5 zeros plus x, so using a third
  // extra register pushes a ninth value and overflows.
  const int pad = 8 - (takes_x ? 1 : 0) - row.extra_depth;
  long double out = 0;
  CodeBuffer b;
  for (int i = 0; i < pad; ++i) b.fldz();
  // n is loaded before x so that EAX already holds it when the row code starts. x is read with
  // format 3, matching its long double type.
  if (takes_n) b.mov_eax_mem(addr32(&n));
  if (takes_x) b.fld_mem(3, addr32(&x));
  b.append(row.code);
  // The row's bytes are appended raw, so its stated clobber mask is handed to the buffer
  // separately.
  b.mark_clobbers(row.clobbers);
  // The result is stored as a long double, then the pad zeros are popped so the code returns with
  // an empty x87 stack.
  b.fstp_mem(3, addr32(&out));
  for (int i = 0; i < pad; ++i) b.fstp_st0();
  b.finish({});
  TFunction f;
  const auto fn = reinterpret_cast<void (*)()>(const_cast<void*>(f.entry(place_code(f, b))));
  // The call runs under guarded, so an FPU fault surfaces as an exception. Callers catch Fault or
  // expect InvalidOperation.
  guarded(fn);
  return out;
}

void expect_close(long double got, long double want, const std::string& what) {
  // The tolerance is relative, 1e-17 times |want|, so want == 0 accepts only an exact 0. For
  // example, want 0.25 allows an error of 2.5e-18.
  EXPECT_LE(std::fabs(got - want), 1e-17L * std::fabs(want)) << what << ": " << got << " vs " << want;
}

TEST(FunctionTable, InlinePowersMatchPowWithinTheirDepth) {
  // The rows for exponents 3 to 16 are consecutive from kRowIPWR3 and from kRowIPWR3N, so k maps
  // to base + k - 3; k = 16 gives base + 13.
  for (int k = 3; k <= 16; ++k) {
    const TFuncList& positive = table()[kRowIPWR3 + k - 3];
    const TFuncList& negative = table()[kRowIPWR3N + k - 3];
    for (long double x : {3.0L, -2.0L, 1.1L, -0.7L, 12.5L}) {
      const std::string what = std::to_string(k) + " at " + std::to_string(static_cast<double>(x));
      try {
        // Powers of 3 and -2 up to 16 fit in the 64-bit extended mantissa, so the positive rows
        // must match pow exactly. 1.1, -0.7 and 12.5 allow rounding that depends on the order of
        // the multiplies.
        if (x == 3.0L || x == -2.0L) {  // exact in extended
          EXPECT_EQ(run_row(positive, x), std::pow(x, k)) << what;
        } else {
          expect_close(run_row(positive, x), std::pow(x, k), what);
        }
        expect_close(run_row(negative, x), std::pow(x, -k), "-" + what);
      } catch (const Fault& fault) {  // a stack overflow: more registers than stated
        ADD_FAILURE() << what << ": " << fault.what();
      }
    }
  }
}

TEST(FunctionTable, InlineFunctionsMatchTheLibrary) {
  const long double pi = std::numbers::pi_v<long double>;
  struct Case {
    int row;
    long double x;
    long double want;
  };
  // Most expected values come from the library's long double functions. A few are given exactly:
  // sqr(-3), log2(8), log10(1000), 1/4 and 2^-2. Arccotan is checked as pi/2 - atan(x) for both
  // signs.
  const Case cases[] = {
      {kRowSqr, -3, 9},
      {kRowSqrt, 2, std::sqrt(2.0L)},
      {kRowLn, 2.5L, std::log(2.5L)},
      {kRowLog2, 8, 3},
      {kRowLog2, 0.3L, std::log2(0.3L)},
      {kRowLog10, 1000, 3},
      {kRowLog10, 7, std::log10(7.0L)},
      {kRowSin, 0.5L, std::sin(0.5L)},
      {kRowCos, 0.5L, std::cos(0.5L)},
      {kRowTan, 0.5L, std::tan(0.5L)},
      {kRowCotan, 0.5L, 1 / std::tan(0.5L)},
      {kRowArctan, -0.5L, std::atan(-0.5L)},
      {kRowArccotan, -0.5L, pi / 2 - std::atan(-0.5L)},
      {kRowArccotan, 2, pi / 2 - std::atan(2.0L)},
      {kRowAbs, -3.25L, 3.25L},
      {kRowFPWRDVR, 4, 0.25L},
      {kRowSqrn, -2, 0.25L},
  };
  for (const Case& c : cases) {
    expect_close(run_row(table()[c.row], c.x), c.want,
                 table()[c.row].name() + "(" + std::to_string(static_cast<double>(c.x)) + ")");
  }
}

TEST(FunctionTable, TruncAndFracKeepTheControlWord) {
  // The inputs cover both signs, |x| < 1, 1e20 (already integral in extended), and an exact
  // integer. Frac must equal x - trunc(x) exactly.
  const long double xs[] = {2.7L, -2.7L, 0.5L, -0.5L, 1e20L, 3.0L};
  for (long double x : xs) {
    EXPECT_EQ(run_row(table()[kRowTrunc], x), std::trunc(x)) << static_cast<double>(x);
    EXPECT_EQ(run_row(table()[kRowFrac], x), x - std::trunc(x)) << static_cast<double>(x);
  }
  // Inside one guard: the word after the code is the word before it.
  for (int row : {kRowTrunc, kRowFrac}) {
    // Only the control word left after the code is checked in this loop; the result is popped and
    // discarded.
    static long double x = 2.7L;
    CodeBuffer b;
    b.fld_mem(3, addr32(&x));
    b.append(table()[row].code);
    b.fstp_st0();
    b.finish({});
    TFunction f;
    const auto fn = reinterpret_cast<void (*)()>(const_cast<void*>(f.entry(place_code(f, b))));
    // The word is read inside the same guarded call, right after the code, and compared through
    // control_word_bits with kNormalControlWord.
    const uint16_t after = guarded([fn] {
      fn();
      return read_control_word();
    });
    EXPECT_EQ(control_word_bits(after), control_word_bits(kNormalControlWord)) << row;
  }
}

TEST(FunctionTable, FactorialLoadsTheTableAndFaultsOutsideIt) {
  const TFuncList& fact = table()[kRowFact];
  long double f = 1;
  // Factorials from 0 to 20 are built by exact multiplication. 20! still fits in the extended
  // mantissa, so equality is exact.
  for (int n = 0; n <= 20; ++n) {
    if (n > 0) f *= n;
    EXPECT_EQ(run_row(fact, 0, n), f) << n;
  }
  // 1754 is the highest accepted n. 1755, -1 and INT32_MIN must take the invalid branch and raise
  // InvalidOperation.
  EXPECT_EQ(run_row(fact, 0, 1754), static_cast<long double>(kvtf_factorial_table[1754]));
  for (int32_t n : {1755, -1, std::numeric_limits<int32_t>::min()}) {
    EXPECT_THROW(run_row(fact, 0, n), InvalidOperation) << n;
  }
}

TEST(FunctionTable, IntegerPowersOfMinusOneAndTwo) {
  for (int32_t n : {0, 1, 2, 3, -1, -2, 1000001}) {
    // The expected value follows parity. n % 2 is -1 for n = -1, so odd negatives give -1, and
    // 1000001 is odd, so it gives -1.
    EXPECT_EQ(run_row(table()[kRowIPWRSGN], 0, n), n % 2 == 0 ? 1 : -1) << n;
  }
  for (int32_t n : {0, 1, 5, -3, 100, -1000}) {
    // Each n must give exactly 2^n as computed by ldexp, from 2^-1000 up to 2^100. All of these
    // are exact powers of two in extended format.
    EXPECT_EQ(run_row(table()[kRowI2PWR], 0, n), std::ldexp(1.0L, n)) << n;
  }
}

}  // namespace
}  // namespace kvtf::engine
