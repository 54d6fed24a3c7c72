// The byte side of one compilation: named x87/x86 instructions in, code bytes out (in the
// generating mode), with the x87 depth, register-use and constant-cell bookkeeping.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/codegen/x86_encodings.h"

namespace kvtf::engine {

// A constant that generated code addresses: the value in the first 4, 8 or 10 bytes,
// the next cell at offset 12. The code embeds the cell's address, so cells never move.
struct ConstCell {
  unsigned char value[12];
  ConstCell* next;
};
static_assert(sizeof(ConstCell) == 16 && offsetof(ConstCell, next) == 12);

// Frees a whole list, head included.
void free_const_cells(ConstCell* head);

// Emission modes: 1 appends bytes; any other value only measures.
inline constexpr int32_t kModeGenerate = 1;
inline constexpr int32_t kModeMeasure = 2;

// Filter kinds of add_constant.
inline constexpr int32_t kConstAlways = 7;
inline constexpr int32_t kConstNonZero = 8;  // no cell for 0 (the caller loads 0)
inline constexpr int32_t kConstNotUnit = 9;  // no cell for 1 or -1 (the caller folds it)

inline constexpr int32_t kDefaultDepthLimit = 8;
inline constexpr int32_t kX87Registers = 8;  // what generated code may hold at once

// The outcome of add_constant. `present` false: the filter refused, emit the cheaper
// sequence. In measuring modes `present` is decided as usual but no cell exists.
struct ConstRef {
  bool present = false;
  int32_t format = 0;  // the cell's number format
  ConstCell* cell = nullptr;

  explicit operator bool() const { return present; }
  uint32_t address() const;
};

// Where a function leaves its result: location 0 (or format 0) keeps it in ST(0);
// 1..4 stores through EAX, EBX, ECX, EDX; 5 at ESP; above 5 the location is an address.
struct ResultDescriptor {
  uint32_t location = 0;
  int32_t format = 0;
  int32_t displacement = 0;
};

// Generated code is 32-bit: every pointer it embeds is an address below 4 GiB.
uint32_t addr32(const void* p);

// Comparison kinds 2..7 of a conditional jump.
Cond cond_for_comparison(int32_t kind);

class CodeBuffer {
 public:
  CodeBuffer();
  ~CodeBuffer();
  CodeBuffer(const CodeBuffer&) = delete;
  CodeBuffer& operator=(const CodeBuffer&) = delete;

  // --- one compilation attempt ------------------------------------------------------
  // Empties the code, clears counters, flags and overflow, turns accounting on and starts
  // a new constant list (freeing one that was not taken). Mode, limit and precision stay.
  void reset();
  void set_mode(int32_t mode) { mode_ = mode; }
  int32_t mode() const { return mode_; }
  bool generating() const { return mode_ == kModeGenerate; }
  void set_constant_precision(int32_t format) { constant_precision_ = format; }
  int32_t constant_precision() const { return constant_precision_; }

  // --- x87 depth --------------------------------------------------------------------
  void set_depth_limit(int32_t limit) { depth_limit_ = limit; }
  int32_t depth_limit() const { return depth_limit_; }
  int32_t depth() const { return depth_; }
  int32_t max_depth() const { return max_depth_; }
  int32_t level_max_depth() const { return level_max_depth_; }
  bool overflow() const { return overflow_; }
  // Starts the per-level maximum at the current depth.
  void begin_level() { level_max_depth_ = depth_; }
  // Returns the previous setting; while off, nothing changes the depth.
  bool set_accounting(bool on);
  bool accounting() const { return accounting_; }
  void change_depth(int32_t n);

  // --- registers (flags 1..8: EAX EBX ECX EDX ESP EBP ESI EDI) ---------------------
  void mark_used(Reg r);
  // Bit 0 of the mask is EAX (flag 1), as in a function-table row.
  void mark_clobbers(uint32_t mask);
  // The second set of flags, for callers that need a register saved.
  void set_forced(Reg r, bool on);
  bool is_used(Reg r) const;
  uint32_t used_mask() const;
  int32_t used_count() const;
  // Where the prologue leaves r: [ESP + 4 * (saved count - position)]; -1 when not used.
  int32_t saved_displacement(Reg r) const;

  // --- bytes ------------------------------------------------------------------------
  std::span<const uint8_t> code() const { return code_; }
  std::size_t size() const { return code_.size(); }
  std::vector<uint8_t> take_code();
  // Empties the code and keeps its room for the next one, unless it grew large.
  void clear_code() {
    constexpr std::size_t kKeptRoom = 64 * 1024;
    if (code_.capacity() > kKeptRoom) code_ = {};
    code_.clear();
  }
  // A function row's inline sequence, copied as it is (no depth effect).
  void append(std::span<const uint8_t> bytes);
  // Writes a jump displacement at the offset a jump emitter returned.
  void patch_rel32(std::size_t at, int32_t rel);
  void patch_rel8(std::size_t at, int8_t rel);

  // --- constants --------------------------------------------------------------------
  // Applies the filter kind; in the generating mode appends a cell of the constant
  // precision (an int32 rounded to nearest when format 4 or 10 is asked for).
  ConstRef add_constant(long double value, int32_t format, int32_t kind);
  ConstCell* constants() const { return const_head_; }
  // Hands the list (head cell first) to the compiled function.
  ConstCell* take_constants();
  void free_constants();

  // --- x87, register operands --------------------------------------------------------
  void fchs() { emit_op(Op::kFchs); }
  void fabs_() { emit_op(Op::kFabs); }
  void fld1() { emit_op(Op::kFld1); }
  void fldz() { emit_op(Op::kFldz); }
  void fldln2() { emit_op(Op::kFldln2); }
  void fldlg2() { emit_op(Op::kFldlg2); }
  void fld_st0() { emit_op(Op::kFldSt0); }
  void fxch() { emit_op(Op::kFxch); }
  void fsquare() { emit_op(Op::kFsquare); }
  void faddp() { emit_op(Op::kFaddp); }
  void fsubp() { emit_op(Op::kFsubp); }
  void fsubrp() { emit_op(Op::kFsubrp); }
  void fmulp() { emit_op(Op::kFmulp); }
  void fdivp() { emit_op(Op::kFdivp); }
  void fdivrp() { emit_op(Op::kFdivrp); }
  // ST(1) := ST(1) op ST(0) and pop: faddp, fmulp, fsubp, fsubrp, fdivp, fdivrp.
  void arith_pop(ArithOp op);
  void fadd_st2() { emit_op(Op::kFaddSt2); }
  void fstp_st0() { emit_op(Op::kFstpSt0); }
  void fstp_st1() { emit_op(Op::kFstpSt1); }
  void fsin() { emit_op(Op::kFsin); }
  void fcos() { emit_op(Op::kFcos); }
  void fsincos() { emit_op(Op::kFsincos); }
  void fsqrt() { emit_op(Op::kFsqrt); }
  void frndint() { emit_op(Op::kFrndint); }
  void fptan() { emit_op(Op::kFptan); }
  void fpatan() { emit_op(Op::kFpatan); }
  void fyl2x() { emit_op(Op::kFyl2x); }
  void fscale() { emit_op(Op::kFscale); }
  // Compares ST(0) with ST(1), pops both, flags from the status word (writes EAX).
  void fcompp_fnstsw_sahf();
  // After FSIN, FCOS, FPTAN or FSINCOS: C2 says |x| >= 2^63 was left unreduced; then x
  // becomes an invalid operation, with `partners` copies above it as the in-range path
  // leaves them.
  void nan_when_unreduced(int partners);

  // --- x87, memory operands (format 1 float, 2 double, 3 extended, 4/10 int32) ------
  void fld_mem(int32_t format, uint32_t addr);
  void fstp_mem(int32_t format, uint32_t addr);
  // Formats 3 and 4 have no store without pop: duplicate, then store and pop.
  void fst_mem(int32_t format, uint32_t addr);
  // ST(0) := ST(0) op [addr]; formats 3 and 4 load the operand and use the popping form.
  void arith_mem(ArithOp op, int32_t format, uint32_t addr);
  void fld_const(const ConstRef& c) { fld_mem(c.format, c.address()); }
  void arith_const(ArithOp op, const ConstRef& c) { arith_mem(op, c.format, c.address()); }
  // Store and pop at [reg] (disp 0) or [reg + disp]; reg is EAX, EBX, ECX or EDX.
  void fstp_through(Reg reg, int32_t format, int32_t disp);
  void fstp_esp(int32_t format, int32_t disp);
  void fldcw(uint32_t addr) { emit_op(Op::kFldcw, addr); }

  // --- integer ----------------------------------------------------------------------
  void mov_mem_eax(uint32_t addr) { emit_op(Op::kMovMemEax, addr); }
  void mov_eax_mem(uint32_t addr);
  void mov_ebx_mem(uint32_t addr);
  void add_eax_mem(uint32_t addr);
  void sub_eax_mem(uint32_t addr);
  // EDX:EAX := EAX * [addr]. EDX is marked: a result stored through EDX must find the
  // caller's value there.
  void imul_mem(uint32_t addr);
  void neg_eax();
  void neg_ebx();
  void add_eax_ebx();
  void imul_ebx_mem(uint32_t addr);
  // reg := [ESP + disp8], a register the prologue saved.
  void reload_saved(Reg reg, int8_t disp);
  void and_eax_imm8(int8_t imm);
  void cmp_eax_imm32(uint32_t imm) { emit_op(Op::kCmpEaxImm32, imm); }

  // --- array elements and table loads --------------------------------------------------
  void mov_ebx_deref();  // EBX := [EBX], the array variable's data pointer
  void mov_eax_deref();  // EAX := [EAX]
  // Pushes element EAX of the array at EBX; the extended form scales EAX by 5 first.
  void fld_element(int32_t format);
  void lea_ecx_ecx_eax8();  // ECX := ECX + 8 * EAX
  void lea_eax_ecx_eax2();  // EAX := ECX + 2 * EAX
  void fld_ext_at_eax() { emit_op(Op::kFldXAtEax); }
  // Compares EAX with the dword at [EBX + disp]: an index with an array's count.
  void cmp_eax_ebx_disp8(int8_t disp) { emit_op(Op::kCmpEaxEbxDisp8, static_cast<uint8_t>(disp)); }

  // --- moves, stack, calls, jumps --------------------------------------------------------
  void mov_imm(Reg reg, uint32_t imm);  // EAX..EDX
  void push_imm(uint32_t imm) { emit_op(Op::kPushImm, imm); }
  void push_mem(uint32_t addr) { emit_op(Op::kPushMem, addr); }
  void add_esp(uint32_t imm);  // nothing when imm is 0
  void sub_esp(uint32_t imm);
  void call_reg(Reg reg);  // EAX, EBX or ECX
  // Jumps return the offset of their displacement for patch_rel32/patch_rel8.
  std::size_t jmp_rel32();
  std::size_t jcc_rel32(Cond cond);
  std::size_t jmp_rel8();
  std::size_t jcc_rel8(Cond cond);
  void push_reg(Reg reg) { emit_op(Op::kPushReg + index_of(reg)); }
  void pop_reg(Reg reg) { emit_op(Op::kPopReg + index_of(reg)); }
  void ret() { emit_op(Op::kRet); }

  // --- end of a function -----------------------------------------------------------------
  // Pushes of the used registers at the start (flag order) and pops in reverse at the
  // end; returns how many were saved.
  int32_t insert_register_saves();
  void emit_result_store(const ResultDescriptor& result);
  // Register saves, result store, C3.
  void finish(const ResultDescriptor& result);

 private:
  static int index_of(Reg r) { return static_cast<int>(r) - 1; }
  void emit_op(Op op, uint32_t operand = 0);

  std::vector<uint8_t> code_;
  int32_t mode_ = kModeGenerate;
  int32_t constant_precision_ = 3;
  int32_t depth_ = 0;
  int32_t max_depth_ = 0;
  int32_t level_max_depth_ = 0;
  int32_t depth_limit_ = kDefaultDepthLimit;
  bool overflow_ = false;
  bool accounting_ = true;
  bool used_[kRegisterCount] = {};
  bool forced_[kRegisterCount] = {};
  ConstCell* const_head_ = nullptr;
  ConstCell* const_tail_ = nullptr;
};

}  // namespace kvtf::engine
