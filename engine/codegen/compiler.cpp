// The driver of code generation: the two strategies, the combination of each level's
// value with the values before it, the slots, the jump fix-ups and the final placement.
#include "engine/codegen/compiler.h"

#include <algorithm>
#include <stdexcept>

namespace kvtf::engine {
namespace {

bool is_chain(int32_t row) { return row == kRowADD || row == kRowMUL; }

bool is_divisor(int32_t kind) { return kind == kOpDivide || kind == kOpReverseDivide; }

bool produces_no_value(int32_t row) {
  return row == kRowJMP || row == kRowPACKAGE || row == kRowNOP;
}

}  // namespace

uint32_t TCompiler::compile(TArrayOfTFunc& levels, int32_t max_depth,
                            const CompileSettings& settings, TFunction& out, CompileStats* stats) {
  settings_ = settings;
  out.level_values = TArrayF(static_cast<size_t>(max_depth) + 2);
  const uint32_t slots = addr32(out.level_values.data());
  // Shared slots are numbered from 1; the area has one slot more than the highest.
  int32_t shared_slots = 0;
  for (size_t i = 1; i < levels.size(); ++i) {
    for (const auto& request : levels[i].shared_requests) shared_slots = std::max(shared_slots, request[1]);
    shared_slots = std::max(shared_slots, levels[i].cache_slot);
  }
  out.shared_values = shared_slots > 0 ? TArrayF(static_cast<size_t>(shared_slots) + 1) : TArrayF();
  shared_ = shared_slots > 0 ? addr32(out.shared_values.data()) : 0;

  bool force_safe = false;
  for (size_t i = 1; i < levels.size(); ++i)
    force_safe = force_safe || table_[levels[i].func].extra_depth < 0;

  buffer_.set_mode(kModeGenerate);
  generate(levels, force_safe ? Strategy::Safe : Strategy::Fast, slots);
  const bool overflow = buffer_.overflow();
  if (strategy_ == Strategy::Fast && overflow) generate(levels, Strategy::Safe, slots);
  if (stats) {
    stats->depth_reached = buffer_.max_depth();
    stats->overflow = overflow || force_safe;
    stats->safe = strategy_ == Strategy::Safe;
    stats->saved_registers = buffer_.used_mask();
    stats->code_length = static_cast<uint32_t>(buffer_.size());
  }
  return place_code(out, buffer_);
}

int32_t TCompiler::measure(TArrayOfTFunc& levels, int32_t max_depth, const CompileSettings& settings) {
  settings_ = settings;
  shared_ = 0;
  buffer_.set_mode(kModeMeasure);
  generate(levels, Strategy::Fast, 0);
  const int32_t depth = buffer_.max_depth();
  buffer_.set_mode(kModeGenerate);
  buffer_.reset();
  return depth;
}

std::vector<LevelDepth> TCompiler::measure_levels(TArrayOfTFunc& levels, const CompileSettings& settings) {
  measure(levels, 0, settings);
  return std::move(depths_);
}

void TCompiler::generate(TArrayOfTFunc& levels, Strategy strategy, uint32_t slots_address) {
  levels_ = &levels;
  strategy_ = strategy;
  slots_ = slots_address;
  buffer_.reset();
  buffer_.set_constant_precision(settings_.constant_precision);
  // Not in force, the limit leaves the planning passes alone; the code still never needs
  // more than the x87 unit's eight registers, and the safe strategy takes over beyond them.
  buffer_.set_depth_limit(settings_.limit_in_force ? std::min(settings_.depth_limit, kX87Registers)
                                                   : kX87Registers);
  for (int r = 0; r < 8; ++r) buffer_.set_forced(static_cast<Reg>(r + 1), settings_.save_register[r]);
  if (settings_.package) {
    // Members reload their base registers from the saves, so the saved set is fixed first.
    for (Reg r : {Reg::kEax, Reg::kEbx, Reg::kEcx, Reg::kEdx}) buffer_.set_forced(r, true);
  }

  const int n = static_cast<int>(levels.size()) - 1;
  // Cleared, not reassigned: the lists keep their room from the last compile.
  children_.resize(levels.size());
  for (auto& c : children_) c.clear();
  for (int i = 1; i <= n; ++i)
    if (levels[i].parent > 0) children_[levels[i].parent].push_back(i);
  for (auto& c : children_)
    std::sort(c.begin(), c.end(), [&](int a, int b) { return levels[a].position < levels[b].position; });
  on_stack_.assign(levels.size(), 0);
  jump_at_.assign(levels.size(), 0);
  folded_.assign(levels.size(), 0);
  depths_.assign(levels.size(), LevelDepth{});

  for (int i = 1; i <= n; ++i) {
    TFunc& f = levels[i];
    if (f.func == kRowNOP) continue;
    const size_t start = buffer_.size();
    buffer_.begin_level();
    depths_[i].start = buffer_.depth();
    generate_level(i);
    combine(i);
    depths_[i].peak = buffer_.level_max_depth();
    int32_t length = static_cast<int32_t>(buffer_.size() - start);
    for (int c : children_[i]) length += levels[c].code_length;
    f.code_offset = static_cast<int32_t>(start);
    f.code_length = length;
  }
  patch_jumps();
  if (levels[n].func == kRowNOP) buffer_.fldz();  // a package returns 0
  buffer_.finish(settings_.result);
}

std::vector<int> TCompiler::children(int i) const { return children_[i]; }

bool TCompiler::stored(int child) const {
  const TFunc& f = (*levels_)[child];
  const TFunc& parent = (*levels_)[f.parent];
  if (parent.func == kRowIFNOP && (f.position == 4 || f.position == 6)) return false;
  return strategy_ == Strategy::Safe || f.result_location == kInSlot;
}

// The first value at its depth only gets its sign; in a product a first divisor becomes
// its reciprocal.
void TCompiler::settle_sign(const TFunc& f, bool in_product) {
  if ((f.kind == kOpSubtract) != (f.negate != 0)) buffer_.fchs();
  if (in_product && f.kind == kOpDivide) {
    buffer_.fld1();
    buffer_.fdivrp();  // 1 / value
  }
}

void TCompiler::combine(int i) {
  TFunc& f = (*levels_)[i];
  if (produces_no_value(f.func)) return;
  const bool root = i == static_cast<int>(levels_->size()) - 1;
  if (root) {
    settle_sign(f, false);
    return;
  }
  const int p = f.parent;
  const TFunc& parent = (*levels_)[p];
  if (stored(i)) {
    if (f.negate) buffer_.fchs();
    buffer_.fstp_mem(settings_.level_format, slot(f.depth));
    return;
  }
  if (!is_chain(parent.func)) {
    settle_sign(f, false);
    ++on_stack_[p];
    return;
  }
  // Stored operands before this one join the accumulated value first, so the chain is
  // evaluated in its order whichever operands were spilled.
  const bool in_product = parent.func == kRowMUL;
  const std::vector<int> waiting = stored_before(p, f.position);
  folded_[p] = f.position;
  if (on_stack_[p] > 0) {
    if (!waiting.empty()) {
      buffer_.fxch();
      for (int c : waiting) fold_operand(c, in_product);
      buffer_.fxch();
    }
    combine_operand(f, in_product, false);
  } else if (waiting.size() == 1 && !is_divisor((*levels_)[waiting[0]].kind)) {
    combine_with_stored(f, waiting[0], in_product);
    on_stack_[p] = 1;
  } else if (!waiting.empty()) {
    if (in_product && f.negate) buffer_.fchs();
    load_first_operand(waiting[0], in_product);
    for (size_t k = 1; k < waiting.size(); ++k) fold_operand(waiting[k], in_product);
    combine_operand(f, in_product, true);
    on_stack_[p] = 1;
  } else {
    settle_sign(f, in_product);
    ++on_stack_[p];
  }
}

// The operand's value in ST(0) joins the accumulated value in ST(1); reversed, the two
// stand the other way round (a product operand's sign is then already settled).
void TCompiler::combine_operand(const TFunc& f, bool in_product, bool reversed) {
  if (in_product) {
    if (f.negate && !reversed) buffer_.fchs();
    switch (f.kind) {
      case kOpDivide: reversed ? buffer_.fdivrp() : buffer_.fdivp(); break;
      case kOpReverseDivide: reversed ? buffer_.fdivp() : buffer_.fdivrp(); break;
      case kOpMultiply: case kOpFirst: buffer_.fmulp(); break;
      default: throw std::logic_error("operand kind in a product");
    }
    return;
  }
  const bool minus = (f.kind == kOpSubtract) != (f.negate != 0);
  if (f.kind != kOpSubtract && f.kind != kOpAdd && f.kind != kOpFirst)
    throw std::logic_error("operand kind in a sum");
  if (!minus)
    buffer_.faddp();
  else
    reversed ? buffer_.fsubrp() : buffer_.fsubp();
}

// The first operand s was stored, this one (v) is in ST(0): s op v straight from memory,
// the same operation as when both are on the stack.
void TCompiler::combine_with_stored(const TFunc& f, int first, bool in_product) {
  const uint32_t at = slot((*levels_)[first].depth);
  const int32_t format = settings_.level_format;
  if (in_product) {
    if (f.negate) buffer_.fchs();
    const ArithOp op = f.kind == kOpDivide ? ArithOp::kDivr          // s / v
                       : f.kind == kOpReverseDivide ? ArithOp::kDiv  // v / s
                                                    : ArithOp::kMul;
    buffer_.arith_mem(op, format, at);
    return;
  }
  const bool minus = (f.kind == kOpSubtract) != (f.negate != 0);
  if ((*levels_)[first].kind != kOpSubtract) {
    buffer_.arith_mem(minus ? ArithOp::kSubr : ArithOp::kAdd, format, at);  // s - v, s + v
  } else if (!minus) {
    buffer_.arith_mem(ArithOp::kSub, format, at);  // -s + v
  } else {
    buffer_.arith_mem(ArithOp::kAdd, format, at);  // -s - v = -(s + v)
    buffer_.fchs();
  }
}

// A stored operand that starts the accumulated value; its sign is in the stored value.
void TCompiler::load_first_operand(int child, bool in_product) {
  load_child(child);
  const int32_t kind = (*levels_)[child].kind;
  if (in_product && kind == kOpDivide) {
    buffer_.fld1();
    buffer_.fdivrp();
  } else if (!in_product && kind == kOpSubtract) {
    buffer_.fchs();
  }
}

// ST(0) := ST(0) op the stored operand.
void TCompiler::fold_operand(int child, bool in_product) {
  const int32_t kind = (*levels_)[child].kind;
  const ArithOp op = in_product ? (kind == kOpDivide ? ArithOp::kDiv
                                   : kind == kOpReverseDivide ? ArithOp::kDivr
                                                              : ArithOp::kMul)
                                : (kind == kOpSubtract ? ArithOp::kSub : ArithOp::kAdd);
  buffer_.arith_mem(op, settings_.level_format, slot((*levels_)[child].depth));
}

// Operands of chain p from the first not yet in its accumulated value up to, not
// including, `position` (all of them when position is past the last).
std::vector<int> TCompiler::stored_before(int p, int32_t position) {
  const std::vector<int>& kids = children_[p];
  const size_t end = std::min(kids.size(), static_cast<size_t>(std::max(position - 1, 0)));
  std::vector<int> waiting;
  for (size_t k = static_cast<size_t>(folded_[p]); k < end; ++k) waiting.push_back(kids[k]);
  return waiting;
}

void TCompiler::patch_jumps() {
  if (!buffer_.generating()) return;
  const TArrayOfTFunc& levels = *levels_;
  for (size_t i = 1; i < levels.size(); ++i) {
    const TFunc& f = levels[i];
    if (f.func != kRowJMP) continue;
    // The conditional jump skips the first branch and the jump after it; the
    // unconditional one skips the second branch.
    const std::vector<int>& siblings = children_[f.parent];
    const int skipped = siblings.at(f.position);  // the sibling after this jump
    int32_t rel = levels[skipped].code_length;
    if (f.form != 1) rel += 5;
    buffer_.patch_rel32(jump_at_[i], rel);
  }
}

void TCompiler::generate_level(int i) {
  TFunc& f = (*levels_)[i];
  switch (f.func) {
    case kRowLDSC: load_constant(f.sf.c); break;
    case kRowLDSF: case kRowLDSI: load_variable(f.var); break;
    case kRowFAVB: case kRowAAF: linear(f.sf); break;
    case kRowIAVB: case kRowAAI: int_short_level(f.sf); break;
    case kRowAIFB: mixed(f.sf); break;
    case kRowAFI: int_float_sum(f.sf); break;
    case kRowMAF: product(f.sf); break;
    case kRowMUL: mul_level(i); break;
    case kRowADD: add_level(i); break;
    case kRowLDSV: element_level(i); break;
    case kRowJMP: jump_level(i); return;
    case kRowFLD: f.form == 1 ? buffer_.fld1() : buffer_.fldz(); break;
    case kRowPACKAGE: package_level(i); return;
    case kRowIFNOP: break;  // the value is the branch's
    case kRowCOMPILE: compile_level(i); break;
    case kRowLDA: {
      const uint32_t address = f.form == 1 ? addr32(names_.variable(f.var).address) : f.address;
      buffer_.fld_const(buffer_.add_constant(static_cast<int32_t>(address), kFormatInt, kConstAlways));
      break;
    }
    default: function_level(i); break;
  }
  if (f.scaled) scale_offset(f.scale, f.offset);
}

void TCompiler::mul_level(int i) {
  const TFunc& f = (*levels_)[i];
  bool acc = on_stack_[i] > 0;
  for (int c : stored_before(i, static_cast<int32_t>(children_[i].size()) + 1)) {
    acc ? fold_operand(c, true) : load_first_operand(c, true);
    acc = true;
  }
  for (const ShortForm& factor : f.factors) {
    const Term& x = factor.terms[0];
    if (factor.c == 0) {
      if (!acc)
        load_variable(x.var);
      else
        arith_variable(ArithOp::kMul, x.var);
      acc = true;
      scale_offset(x.coef, 0);
    } else {
      linear(factor);
      if (acc) buffer_.fmulp();
      acc = true;
    }
  }
  if (f.divisor.cls != kClassNone) {
    const ShortForm& d = f.divisor;
    if (!acc) buffer_.fld1();
    acc = true;
    if (d.cls == kClassRealSum && d.terms.size() == 1 && d.terms[0].coef == 1 && d.c == 0) {
      arith_variable(ArithOp::kDiv, d.terms[0].var);
    } else {
      short_form_value(d);
      buffer_.fdivp();
    }
  }
  if (!acc) buffer_.fld1();  // an empty product
}

void TCompiler::add_level(int i) {
  const TFunc& f = (*levels_)[i];
  bool acc = on_stack_[i] > 0;
  for (int c : stored_before(i, static_cast<int32_t>(children_[i].size()) + 1)) {
    acc ? fold_operand(c, false) : load_first_operand(c, false);
    acc = true;
  }
  for (const Term& t : f.sf.terms) {
    if (!acc) {
      load_variable(t.var);
      scale_offset(t.coef, 0);
      acc = true;
    } else {
      add_term(t);
    }
  }
  if (!acc)
    load_constant(f.sf.c);
  else
    scale_offset(1, f.sf.c);
}

void TCompiler::jump_level(int i) {
  const TFunc& f = (*levels_)[i];
  const int p = f.parent;
  if (f.form == 1) {
    jump_at_[i] = buffer_.jmp_rel32();
    --on_stack_[p];
    buffer_.change_depth(-1);  // the first branch's value is not there when the second runs
    return;
  }
  const std::vector<int>& kids = children_[p];
  const int left = kids.at(0), right = kids.at(1);
  const bool left_stored = stored(left), right_stored = stored(right);
  if (left_stored && !right_stored) {
    load_child(left);
    buffer_.fxch();
  } else if (!left_stored && right_stored) {
    load_child(right);
  } else if (left_stored && right_stored) {
    load_child(left);
    load_child(right);
  }
  on_stack_[p] -= (left_stored ? 0 : 1) + (right_stored ? 0 : 1);
  buffer_.fcompp_fnstsw_sahf();
  jump_at_[i] = buffer_.jcc_rel32(cond_for_comparison(f.form));
}

void TCompiler::package_level(int i) {
  const TFunc& f = (*levels_)[i];
  const int member = children_[i].at(0);
  if (stored(member)) load_child(member);
  const uint32_t location = static_cast<uint32_t>(f.package[0]);
  const int32_t format = f.package[1];
  const int32_t disp = f.package[2];
  if (location == 0 || format == 0) {
    buffer_.fstp_st0();
  } else if (location <= 4) {
    const Reg reg = static_cast<Reg>(location);
    const int32_t saved = buffer_.saved_displacement(reg);
    if (saved >= 0) buffer_.reload_saved(reg, static_cast<int8_t>(saved));
    buffer_.fstp_through(reg, format, disp);
  } else if (location == 5) {
    // [ESP + disp] as the caller sees it: above the registers the prologue pushed.
    buffer_.fstp_esp(format, disp + 4 * buffer_.used_count());
  } else {
    buffer_.fstp_mem(format, location);
  }
}

void TCompiler::compile_level(int i) {
  const std::vector<int>& kids = children_[i];
  int32_t on_stack = on_stack_[i];
  if (kids.empty()) {
    buffer_.fldz();
    return;
  }
  const int last = kids.back();
  if (stored(last)) {
    for (; on_stack > 0; --on_stack) buffer_.fstp_st0();
    load_child(last);
  } else {
    for (; on_stack > 1; --on_stack) buffer_.fstp_st1();  // keep the last argument's value
  }
}

}  // namespace kvtf::engine
