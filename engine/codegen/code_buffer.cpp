// The code buffer: each named instruction looks its bytes and depth effect up in
// kEncodings and appends them (generating mode only); bookkeeping runs in every mode.
#include "engine/codegen/code_buffer.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

#include "platform/guarded_call.h"

namespace kvtf::engine {

namespace {

// A wrong operand is a bug of the caller; failing loudly beats emitting a neighbour row.
void require(bool ok, const char* what) {
  if (!ok) throw std::invalid_argument(what);
}

// Row of a format inside a float/double/extended/int family.
int format_index(int32_t format) {
  // Formats 1, 2 and 3 are rows 0, 1 and 2, and formats 4 and 10 share row 3. For example,
  // fld_mem(10, a) emits the same instruction as fld_mem(4, a).
  switch (format) {
    case 1: return 0;
    case 2: return 1;
    case 3: return 2;
    case 4: case 10: return 3;
  }
  throw std::invalid_argument("number format outside 1..4, 10");
}

// The range test relies on EAX, EBX, ECX and EDX being consecutive in Reg, as flags 1 to 4.
bool is_general(Reg r) { return r >= Reg::kEax && r <= Reg::kEdx; }

bool is_int_format(int32_t format) { return format == 4 || format == 10; }

// Rounded to nearest; what the x87 stores for a value out of range (integer indefinite).
int32_t to_int32_nearest(long double value) {
  // The negated test also catches NaN, which fails both comparisons. The bounds admit exactly the
  // values that round into int32: 2147483647.5 would round to 2147483648, so it is excluded.
  if (!(value >= -2147483648.5L && value < 2147483647.5L)) {
    return std::numeric_limits<int32_t>::min();
  }
  return static_cast<int32_t>(std::nearbyint(value));
}

}  // namespace

// std::exchange moves head to the next cell before the old one is deleted. A null head frees
// nothing.
void free_const_cells(ConstCell* head) {
  while (head != nullptr) delete std::exchange(head, head->next);
}

// A refused or measured constant has no cell, yet still gets a 4-byte operand (0), so the
// instruction keeps its length.
uint32_t ConstRef::address() const { return cell != nullptr ? addr32(cell) : 0; }

uint32_t addr32(const void* p) {
  static_assert(sizeof(void*) == 4, "generated code embeds 32-bit addresses");
  // The truncation is lossless only because the static_assert limits this to 4-byte pointers.
  return static_cast<uint32_t>(reinterpret_cast<std::uintptr_t>(p));
}

Cond cond_for_comparison(int32_t kind) {
  switch (kind) {
    case 2: return Cond::kEqual;
    case 3: return Cond::kNotBelow;
    case 4: return Cond::kBelowOrEqual;
    case 5: return Cond::kBelow;
    case 6: return Cond::kAbove;
    case 7: return Cond::kNotEqual;
  }
  throw std::invalid_argument("comparison kind outside 2..7");
}

CodeBuffer::CodeBuffer() { reset(); }

CodeBuffer::~CodeBuffer() { free_constants(); }

// The fresh head cell is an empty cell that stays first in the list. Every cell add_constant makes
// is linked after it.
void CodeBuffer::reset() {
  code_.clear();
  depth_ = max_depth_ = level_max_depth_ = 0;
  overflow_ = false;
  accounting_ = true;
  for (int i = 0; i < kRegisterCount; ++i) used_[i] = forced_[i] = false;
  free_constants();
  const_head_ = const_tail_ = new ConstCell{};
}

// --- depth ----------------------------------------------------------------------------

bool CodeBuffer::set_accounting(bool on) { return std::exchange(accounting_, on); }

// Overflow is sticky until reset(). For example, with limit 8 and depth 7, change_depth(2) makes
// depth 9, sets overflow and raises both maxima to 9.
void CodeBuffer::change_depth(int32_t n) {
  if (!accounting_) return;
  depth_ += n;
  if (depth_ > max_depth_) max_depth_ = depth_;
  if (depth_ > level_max_depth_) level_max_depth_ = depth_;
  if (depth_ > depth_limit_) overflow_ = true;
}

// --- registers ------------------------------------------------------------------------

void CodeBuffer::mark_used(Reg r) { used_[index_of(r)] = true; }

// Mask bit i sets flag i+1, so 0b101 marks EAX and ECX.
void CodeBuffer::mark_clobbers(uint32_t mask) {
  for (int i = 0; i < kRegisterCount; ++i) {
    if (mask & (1u << i)) used_[i] = true;
  }
}

void CodeBuffer::set_forced(Reg r, bool on) { forced_[index_of(r)] = on; }

bool CodeBuffer::is_used(Reg r) const { return used_[index_of(r)] || forced_[index_of(r)]; }

uint32_t CodeBuffer::used_mask() const {
  uint32_t mask = 0;
  for (int i = 0; i < kRegisterCount; ++i) {
    if (used_[i] || forced_[i]) mask |= 1u << i;
  }
  return mask;
}

int32_t CodeBuffer::used_count() const { return std::popcount(used_mask()); }

// Pushes go in flag order, so the highest used flag lies at [ESP]. With EAX, ECX and EDI used
// (count 3), ECX's mask (2u<<2)-1 = 7 keeps EAX and ECX, so 4*(3-2) = 4; EAX gives 4*(3-1) = 8.
int32_t CodeBuffer::saved_displacement(Reg r) const {
  if (!is_used(r)) return -1;
  const uint32_t up_to_r = used_mask() & ((2u << index_of(r)) - 1);
  return 4 * (used_count() - std::popcount(up_to_r));
}

// --- bytes ----------------------------------------------------------------------------

std::vector<uint8_t> CodeBuffer::take_code() { return std::exchange(code_, {}); }

// In other modes nothing is appended, so size() does not grow while measuring.
void CodeBuffer::append(std::span<const uint8_t> bytes) {
  if (generating()) code_.insert(code_.end(), bytes.begin(), bytes.end());
}

void CodeBuffer::patch_rel32(std::size_t at, int32_t rel) {
  if (at + 4 > code_.size()) throw std::out_of_range("jump patch outside the code");
  std::memcpy(code_.data() + at, &rel, 4);
}

void CodeBuffer::patch_rel8(std::size_t at, int8_t rel) {
  if (at + 1 > code_.size()) throw std::out_of_range("jump patch outside the code");
  code_[at] = static_cast<uint8_t>(rel);
}

// The operand follows the fixed bytes, low byte first, for as many bytes as the encoding's operand
// kind gives. For example, 0x12345678 with a 4-byte operand is 78 56 34 12. The depth effect
// applies in every mode.
void CodeBuffer::emit_op(Op op, uint32_t operand) {
  const Encoding& e = encoding(op);
  if (generating()) {
    code_.insert(code_.end(), e.bytes.begin(), e.bytes.begin() + e.length);
    const int n = operand_length(e.operand);
    for (int i = 0; i < n; ++i) code_.push_back(static_cast<uint8_t>(operand >> (8 * i)));
  }
  change_depth(e.depth);
}

// --- constants ------------------------------------------------------------------------

ConstRef CodeBuffer::add_constant(long double value, int32_t format, int32_t kind) {
  // -0 compares equal to 0, so it is refused too. NaN is never refused.
  if (kind == kConstNonZero && value == 0) return {};
  if (kind == kConstNotUnit && (value == 1 || value == -1)) return {};
  ConstRef ref;
  ref.present = true;
  // Only the int formats keep their own cell type. Any other request gets the buffer's constant
  // precision, so format 1 asked under precision 3 yields an extended cell.
  ref.format = is_int_format(format) ? 4 : constant_precision_;
  // Measuring returns present and format as generating would, with no cell, so the caller picks
  // the same instruction sequence in both modes.
  if (!generating()) return ref;

  // A constant beyond its cell's range would silently become infinity; the x87 store
  // would fault with overflow, so the compilation does.
  const float as_float = static_cast<float>(value);
  const double as_double = static_cast<double>(value);
  // Infinite inputs pass unchecked and stay infinite. Extended cells cannot overflow, and int
  // cells get INT32_MIN instead of faulting.
  if (std::isfinite(value) && ((ref.format == 1 && !std::isfinite(as_float)) ||
                               (ref.format == 2 && !std::isfinite(as_double))))
    throw_fault(FaultKind::Overflow);
  auto* cell = new ConstCell{};
  switch (ref.format) {
    case 1:
      std::memcpy(cell->value, &as_float, sizeof as_float);
      break;
    case 2:
      std::memcpy(cell->value, &as_double, sizeof as_double);
      break;
    case 4: {
      const int32_t i = to_int32_nearest(value);
      std::memcpy(cell->value, &i, sizeof i);
      break;
    }
    default:
      // The 10 bytes are the extended image that format 3 loads.
      std::memcpy(cell->value, &value, 10);
      break;
  }
  // Requires a live tail, so after take_constants or free_constants a reset() must come before the
  // next generating add_constant.
  const_tail_->next = cell;
  const_tail_ = cell;
  ref.cell = cell;
  return ref;
}

// The caller now owns the list. The buffer forgets it, so reset() and the destructor do not free
// it.
ConstCell* CodeBuffer::take_constants() {
  const_tail_ = nullptr;
  return std::exchange(const_head_, nullptr);
}

void CodeBuffer::free_constants() {
  free_const_cells(std::exchange(const_head_, nullptr));
  const_tail_ = nullptr;
}

// --- instructions with choices or register effects ------------------------------------

void CodeBuffer::arith_pop(ArithOp op) {
  // Indexed by the ArithOp value, so this order must match the enum's.
  static constexpr Op kPopping[] = {Op::kFaddp, Op::kFmulp, Op::kFsubp,
                                    Op::kFsubrp, Op::kFdivp, Op::kFdivrp};
  emit_op(kPopping[static_cast<int>(op)]);
}

// FNSTSW/SAHF puts C2 into PF, and JNP skips the fix when the argument was reduced. An unreduced
// FSINCOS leaves only x on the stack, one below the in-range path. The fix pops it, pushes
// sqrt(-1) (an invalid operation), and with partners 1 copies it, restoring the two values.
void CodeBuffer::nan_when_unreduced(int partners) {
  emit_op(Op::kFnstswAx);
  emit_op(Op::kSahf);
  mark_used(Reg::kEax);
  const std::size_t skip = jcc_rel8(Cond::kNotParity);
  const std::size_t start = size();
  const bool was = set_accounting(false);  // the in-range path already counted its depth
  fstp_st0();
  fld1();
  fchs();
  fsqrt();
  for (int i = 0; i < partners; ++i) fld_st0();
  set_accounting(was);
  // Without bytes there is no displacement to patch. The distance counts from the end of the jump
  // to the end of the fix.
  if (generating()) patch_rel8(skip, static_cast<int8_t>(size() - start));
}

void CodeBuffer::fcompp_fnstsw_sahf() {
  emit_op(Op::kFcompp);
  emit_op(Op::kFnstswAx);
  emit_op(Op::kSahf);
  mark_used(Reg::kEax);
}

void CodeBuffer::fld_mem(int32_t format, uint32_t addr) {
  emit_op(Op::kFldMemF + format_index(format), addr);
}

void CodeBuffer::fstp_mem(int32_t format, uint32_t addr) {
  emit_op(Op::kFstpMemF + format_index(format), addr);
}

// The duplicate-then-pop route leaves ST(0) and the depth as a plain store would.
void CodeBuffer::fst_mem(int32_t format, uint32_t addr) {
  if (format == 1 || format == 2) {
    emit_op(Op::kFstMemF + format_index(format), addr);
  } else {
    fld_st0();
    fstp_mem(format, addr);
  }
}

// Formats 3, 4 and 10 load the operand, then pop it with the result into ST(0). The net depth
// matches the memory forms.
void CodeBuffer::arith_mem(ArithOp op, int32_t format, uint32_t addr) {
  const int k = static_cast<int>(op);
  if (format == 1) {
    emit_op(Op::kArithMemF + k, addr);
  } else if (format == 2) {
    emit_op(Op::kArithMemD + k, addr);
  } else {
    fld_mem(format, addr);
    arith_pop(op);
  }
}

void CodeBuffer::fstp_through(Reg reg, int32_t format, int32_t disp) {
  require(is_general(reg), "fstp_through: EAX, EBX, ECX or EDX");
  // Eight rows per register, two per format, the odd one with a displacement. For example, EBX,
  // double, disp 8 is 1*8 + 1*2 + 1 = 11.
  const int row = index_of(reg) * 8 + format_index(format) * 2 + (disp != 0 ? 1 : 0);
  emit_op(Op::kFstpThrough + row, static_cast<uint32_t>(disp));
}

void CodeBuffer::fstp_esp(int32_t format, int32_t disp) {
  emit_op(Op::kFstpEsp + format_index(format) * 2 + (disp != 0 ? 1 : 0), static_cast<uint32_t>(disp));
}

void CodeBuffer::mov_eax_mem(uint32_t addr) {
  emit_op(Op::kMovEaxMem, addr);
  mark_used(Reg::kEax);
}

void CodeBuffer::mov_ebx_mem(uint32_t addr) {
  emit_op(Op::kMovEbxMem, addr);
  mark_used(Reg::kEbx);
}

void CodeBuffer::add_eax_mem(uint32_t addr) {
  emit_op(Op::kAddEaxMem, addr);
  mark_used(Reg::kEax);
}

void CodeBuffer::sub_eax_mem(uint32_t addr) {
  emit_op(Op::kSubEaxMem, addr);
  mark_used(Reg::kEax);
}

void CodeBuffer::imul_mem(uint32_t addr) {
  emit_op(Op::kImulMem, addr);
  mark_used(Reg::kEax);
  mark_used(Reg::kEdx);
}

void CodeBuffer::neg_eax() {
  emit_op(Op::kNegEax);
  mark_used(Reg::kEax);
}

void CodeBuffer::neg_ebx() {
  emit_op(Op::kNegEbx);
  mark_used(Reg::kEbx);
}

void CodeBuffer::add_eax_ebx() {
  emit_op(Op::kAddEaxEbx);
  mark_used(Reg::kEax);
}

void CodeBuffer::imul_ebx_mem(uint32_t addr) {
  emit_op(Op::kImulEbxMem, addr);
  mark_used(Reg::kEbx);
}

void CodeBuffer::reload_saved(Reg reg, int8_t disp) {
  require(is_general(reg), "reload_saved: EAX, EBX, ECX or EDX");
  emit_op(Op::kReloadEax + index_of(reg), static_cast<uint8_t>(disp));
  mark_used(reg);
}

void CodeBuffer::and_eax_imm8(int8_t imm) {
  emit_op(Op::kAndEaxImm8, static_cast<uint8_t>(imm));
  mark_used(Reg::kEax);
}

void CodeBuffer::mov_ebx_deref() {
  emit_op(Op::kMovEbxDeref);
  mark_used(Reg::kEbx);
}

void CodeBuffer::mov_eax_deref() {
  emit_op(Op::kMovEaxDeref);
  mark_used(Reg::kEax);
}

// Only the extended form writes EAX (through the lea), so only it marks EAX.
void CodeBuffer::fld_element(int32_t format) {
  switch (format_index(format)) {
    case 0: emit_op(Op::kFldElemF); break;
    case 1: emit_op(Op::kFldElemD); break;
    case 2:
      emit_op(Op::kLeaEaxTimes5);
      emit_op(Op::kFldElemX);
      mark_used(Reg::kEax);
      break;
    default: emit_op(Op::kFldElemI); break;
  }
}

void CodeBuffer::lea_ecx_ecx_eax8() {
  emit_op(Op::kLeaEcxEcxEax8);
  mark_used(Reg::kEcx);
}

void CodeBuffer::lea_eax_ecx_eax2() {
  emit_op(Op::kLeaEaxEcxEax2);
  mark_used(Reg::kEax);
}

void CodeBuffer::mov_imm(Reg reg, uint32_t imm) {
  require(is_general(reg), "mov_imm: EAX, EBX, ECX or EDX");
  emit_op(Op::kMovImmEax + index_of(reg), imm);
  mark_used(reg);
}

void CodeBuffer::add_esp(uint32_t imm) {
  if (imm != 0) emit_op(Op::kAddEsp, imm);
}

void CodeBuffer::sub_esp(uint32_t imm) {
  if (imm != 0) emit_op(Op::kSubEsp, imm);
}

void CodeBuffer::call_reg(Reg reg) {
  // Narrower than the other register emitters: EDX is refused.
  require(reg >= Reg::kEax && reg <= Reg::kEcx, "call_reg: EAX, EBX or ECX");
  emit_op(Op::kCallEax + index_of(reg));
  mark_used(reg);
}

// The displacement is the last four bytes. For example, size 10 before gives 15 after, returning
// 11. While measuring, the current size is returned, which patch_rel32 would reject.
std::size_t CodeBuffer::jmp_rel32() {
  emit_op(Op::kJmpRel32);
  return code_.size() - (generating() ? 4 : 0);
}

std::size_t CodeBuffer::jcc_rel32(Cond cond) {
  emit_op(Op::kJccRel32 + static_cast<int>(cond));
  return code_.size() - (generating() ? 4 : 0);
}

std::size_t CodeBuffer::jmp_rel8() {
  emit_op(Op::kJmpRel8);
  return code_.size() - (generating() ? 1 : 0);
}

std::size_t CodeBuffer::jcc_rel8(Cond cond) {
  emit_op(Op::kJccRel8 + static_cast<int>(cond));
  return code_.size() - (generating() ? 1 : 0);
}

// --- end of a function ------------------------------------------------------------------

int32_t CodeBuffer::insert_register_saves() {
  uint8_t pushes[kRegisterCount];
  uint8_t pops[kRegisterCount];
  int32_t n = 0;
  for (int i = 0; i < kRegisterCount; ++i) {
    if (!(used_[i] || forced_[i])) continue;
    // Only the first byte of each encoding is taken, so each push and pop counts as one byte, as
    // the resize by 2*n assumes.
    pushes[n] = encoding(Op::kPushReg + i).bytes[0];
    pops[n] = encoding(Op::kPopReg + i).bytes[0];
    ++n;
  }
  // Measuring still reports the count but leaves the (empty) code alone.
  if (n == 0 || !generating()) return n;
  const std::size_t old_size = code_.size();
  code_.resize(old_size + 2 * n);
  // The whole body moves up by n bytes. Relative jumps inside it stay valid, but offsets returned
  // earlier no longer point at their bytes, so patching must happen before this. With EAX and EBX
  // used: push eax, push ebx, body, pop ebx, pop eax.
  std::memmove(code_.data() + n, code_.data(), old_size);
  for (int32_t i = 0; i < n; ++i) {
    code_[i] = pushes[i];
    code_[n + old_size + i] = pops[n - 1 - i];
  }
  return n;
}

void CodeBuffer::emit_result_store(const ResultDescriptor& result) {
  // Either zero leaves the result in ST(0).
  if (result.location == 0 || result.format == 0) return;
  if (result.location <= 4) {
    // Locations 1 to 4 are the Reg flags of EAX to EDX, so the cast picks the register directly.
    fstp_through(static_cast<Reg>(result.location), result.format, result.displacement);
  } else if (result.location == 5) {
    fstp_esp(result.format, result.displacement);
  } else {
    // Any location above 5 is the absolute address of the result.
    fstp_mem(result.format, result.location);
  }
}

void CodeBuffer::finish(const ResultDescriptor& result) {
  // The pops come before the store, so a result stored through a register uses the caller's value,
  // not one this code left there.
  insert_register_saves();
  emit_result_store(result);
  ret();
}

}  // namespace kvtf::engine
