// Code for loads and short forms: constants, variables in their own formats, linear forms
// over real variables, products of variables, integer forms in EAX, scale and offset.
#include <cmath>

#include "engine/codegen/compiler.h"
#include "engine/codegen/row_code.h"

namespace kvtf::engine {
namespace {

int32_t variable_format(int32_t type) {
  switch (type) {
    case kVarFloat: return kFormatFloat;
    case kVarDouble: return kFormatDouble;
    case kVarInt: return kFormatInt;
    default: return kFormatExtended;
  }
}

}  // namespace

void TCompiler::load_variable(int var) {
  const TVariable& v = names_.variable(var);
  buffer_.fld_mem(variable_format(v.type), addr32(v.address));
}

void TCompiler::arith_variable(ArithOp op, int var) {
  const TVariable& v = names_.variable(var);
  buffer_.arith_mem(op, variable_format(v.type), addr32(v.address));
}

void TCompiler::load_constant(long double value) {
  buffer_.fld_const(buffer_.add_constant(value, settings_.constant_precision, kConstAlways));
}

// value * a + b, with the factors 1, -1 and 0 folded away.
void TCompiler::scale_offset(long double a, long double b) {
  if (a == -1) {
    buffer_.fchs();
  } else if (const ConstRef c = buffer_.add_constant(a, settings_.constant_precision, kConstNotUnit)) {
    buffer_.arith_const(ArithOp::kMul, c);
  }
  if (const ConstRef c = buffer_.add_constant(b, settings_.constant_precision, kConstNonZero))
    buffer_.arith_const(ArithOp::kAdd, c);
}

// a1*x1 + ... + ak*xk + c; a lone -x + c is one reverse subtraction c - x.
void TCompiler::linear(const ShortForm& f) {
  if (f.terms.empty()) {
    load_constant(f.c);
    return;
  }
  const Term& first = f.terms[0];
  load_variable(first.var);
  if (first.coef == -1 && f.c != 0) {
    buffer_.arith_const(ArithOp::kSubr,
                        buffer_.add_constant(f.c, settings_.constant_precision, kConstAlways));
  } else {
    scale_offset(first.coef, f.c);
  }
  for (size_t k = 1; k < f.terms.size(); ++k) add_term(f.terms[k]);
}

// value + a*x: a variable of coefficient 1 or -1 straight from memory.
void TCompiler::add_term(const Term& t) {
  if (t.coef == 1) {
    arith_variable(ArithOp::kAdd, t.var);
  } else if (t.coef == -1) {
    arith_variable(ArithOp::kSub, t.var);
  } else {
    load_variable(t.var);
    scale_offset(t.coef, 0);
    buffer_.faddp();
  }
}

void TCompiler::product(const ShortForm& f) {
  load_variable(f.terms[0].var);
  for (size_t k = 1; k < f.terms.size(); ++k) arith_variable(ArithOp::kMul, f.terms[k].var);
  scale_offset(f.a, f.c);
}

// a * x * n + c: the integer loaded, the real multiplied in from memory.
void TCompiler::mixed(const ShortForm& f) {
  load_variable(f.terms[1].var);
  arith_variable(ArithOp::kMul, f.terms[0].var);
  scale_offset(f.a, f.c);
}

void TCompiler::int_float_sum(const ShortForm& f) {
  for (size_t k = 0; k < f.terms.size(); ++k) {
    load_variable(f.terms[k].var);
    scale_offset(f.terms[k].coef, 0);
    if (k > 0) buffer_.faddp();
  }
  scale_offset(1, f.c);
}

void TCompiler::short_form_value(const ShortForm& f) {
  switch (f.cls) {
    case kClassLinear: case kClassRealSum: linear(f); break;
    case kClassProduct: product(f); break;
    case kClassMixed: mixed(f); break;
    case kClassIntFloat: int_float_sum(f); break;
    case kClassIntLinear: case kClassIntSum: int_short_level(f); break;
    default: break;
  }
}

// An integer constant, a*n + c or a sum of integer terms, computed in EAX.
void TCompiler::int_to_eax(const ShortForm& f) {
  if (f.terms.empty()) {
    buffer_.mov_imm(Reg::kEax, static_cast<uint32_t>(static_cast<int32_t>(f.c)));
    return;
  }
  const auto int_cell = [&](long double v) { return buffer_.add_constant(v, kFormatInt, kConstAlways); };
  const Term& first = f.terms[0];
  buffer_.mov_eax_mem(addr32(names_.variable(first.var).address));
  if (first.coef == -1)
    buffer_.neg_eax();
  else if (first.coef != 1)
    buffer_.imul_mem(int_cell(first.coef).address());
  for (size_t k = 1; k < f.terms.size(); ++k) {
    const Term& t = f.terms[k];
    const uint32_t addr = addr32(names_.variable(t.var).address);
    if (t.coef == 1) {
      buffer_.add_eax_mem(addr);
    } else if (t.coef == -1) {
      buffer_.sub_eax_mem(addr);
    } else {
      buffer_.mov_ebx_mem(addr);
      buffer_.imul_ebx_mem(int_cell(t.coef).address());
      buffer_.add_eax_ebx();
    }
  }
  if (f.c != 0) buffer_.add_eax_mem(int_cell(f.c).address());
}

// An integer short form as a value: computed in EAX, stored in an integer cell, loaded.
void TCompiler::int_short_level(const ShortForm& f) {
  int_to_eax(f);
  const ConstRef cell = buffer_.add_constant(0, kFormatInt, kConstAlways);
  buffer_.mov_mem_eax(cell.address());
  buffer_.fld_const(cell);
}

// The value on top, truncated toward zero, into EAX (popped).
void TCompiler::value_to_eax() {
  const TableCells& cells = table_cells();
  const ConstRef cell = buffer_.add_constant(0, kFormatInt, kConstAlways);
  buffer_.fldcw(addr32(cells.truncating_control_word));
  buffer_.fstp_mem(kFormatInt, cell.address());
  buffer_.fldcw(addr32(cells.normal_control_word));
  buffer_.mov_eax_mem(cell.address());
}

}  // namespace kvtf::engine
