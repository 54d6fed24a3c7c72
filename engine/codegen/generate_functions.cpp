// Code for function levels: arguments brought into place (children on the stack or in
// their slots, short forms computed in place, integers in EAX), the row's inline code or
// routine call, aggregates over arrays and listed values, calls of functions defined by a
// formula, and array elements with their bounds check.
#include <stdexcept>

#include "engine/codegen/compiler.h"
#include "engine/codegen/routines.h"

namespace kvtf::engine {
namespace {

int32_t element_format(int32_t array_type) {
  switch (array_type) {
    case kVarArrayFloat: return kFormatFloat;
    case kVarArrayDouble: return kFormatDouble;
    case kVarArrayInt: return kFormatInt;
    default: return kFormatExtended;
  }
}

int32_t parameter_format(int32_t type) {
  return type == kVarFloat ? kFormatFloat
         : type == kVarDouble ? kFormatDouble
         : type == kVarInt ? kFormatInt
                           : kFormatExtended;
}

}  // namespace

void TCompiler::emit_row(int32_t row_index, int arguments) {
  const TFuncList& row = table_[row_index];
  const int32_t extra = row.extra_depth > 0 ? row.extra_depth : 0;
  buffer_.change_depth(extra);
  buffer_.change_depth(-extra - (arguments == 2 ? 1 : 0) + (arguments == 0 ? 1 : 0));
  if (row.inline_flag) {
    buffer_.append(row.code);
  } else {
    uint32_t routine = row.routine;
    if (settings_.alternative_powers) {
      if (row_index == kRowFPWR) routine = addr32(reinterpret_cast<const void*>(&kvtf_rt_fpwr_alt));
      if (row_index == kRowIPWR) routine = addr32(reinterpret_cast<const void*>(&kvtf_rt_ipwr_alt));
    }
    // EAX carries the integer argument of kind 1 and 3 rows, so they are called through EBX.
    const Reg through = row.kind == kKindRealInt || row.kind == kKindIntArg ? Reg::kEbx : Reg::kEax;
    buffer_.mov_imm(through, routine);
    buffer_.call_reg(through);
  }
  buffer_.mark_clobbers(row.clobbers);
}

void TCompiler::function_level(int i) {
  const TFunc& f = (*levels_)[i];
  const TFuncList& row = table_[f.func];
  const std::vector<int>& kids = children_[i];
  switch (row.kind) {
    case kKindReal:
      if (f.form == 1) {
        if (stored(kids.at(0))) load_child(kids[0]);
      } else {
        short_form_value(f.args[0]);
      }
      emit_row(f.func, 1);
      return;
    case kKindRealReal:
      two_argument_values(i);
      if (f.exchanged) buffer_.fxch();
      emit_row(f.func, 2);
      return;
    case kKindIntArg:
      if (f.form == 1) {
        if (stored(kids.at(0))) load_child(kids[0]);
        value_to_eax();
      } else {
        int_to_eax(f.args[0]);
      }
      emit_row(f.func, 0);
      return;
    case kKindRealInt: {
      const bool v_child = f.form >= 9;
      const bool u_child = f.form == 1 || f.form == 5 || f.form == 9;
      if (v_child) {
        // The integer is the last child: convert it first, then bring the real below it.
        const int v = kids.back();
        if (stored(v)) load_child(v);
        value_to_eax();
        if (u_child) {
          if (stored(kids.at(0))) load_child(kids[0]);
        } else {
          short_form_value(f.args[0]);
        }
      } else {
        if (u_child) {
          if (stored(kids.at(0))) load_child(kids[0]);
        } else {
          short_form_value(f.args[0]);
        }
        int_to_eax(f.args[1]);
      }
      emit_row(f.func, 1);
      return;
    }
    case kKindArray: aggregate_over_array(i); return;
    case kKindList: aggregate_over_list(i); return;
    case kKindFormulaDefined: formula_defined_call(i); return;
    default:
      throw std::logic_error("no code for row kind " + std::to_string(row.kind));
  }
}

// Leaves the first argument in ST(1) and the second in ST(0).
void TCompiler::two_argument_values(int i) {
  const TFunc& f = (*levels_)[i];
  const std::vector<int>& kids = children_[i];
  const bool u_child = f.form == 1 || f.form == 5 || f.form == 9 || f.form == 11;
  const bool v_child = f.form <= 4;
  if (u_child && v_child) {
    const bool su = stored(kids.at(0)), sv = stored(kids.at(1));
    if (su && !sv) {
      load_child(kids[0]);
      buffer_.fxch();
    } else if (!su && sv) {
      load_child(kids[1]);
    } else if (su && sv) {
      load_child(kids[0]);
      load_child(kids[1]);
    }
  } else if (v_child) {
    if (stored(kids.at(0))) load_child(kids[0]);
    short_form_value(f.args[0]);
    buffer_.fxch();
  } else if (u_child) {
    if (stored(kids.at(0))) load_child(kids[0]);
    short_form_value(f.args[1]);
  } else {
    short_form_value(f.args[0]);
    short_form_value(f.args[1]);
  }
}

void TCompiler::aggregate_over_array(int i) {
  const TFunc& f = (*levels_)[i];
  const TVariable& v = names_.variable(f.var);
  buffer_.mov_eax_mem(addr32(v.address));  // the array variable holds the element-0 pointer
  buffer_.mov_imm(Reg::kEcx, array_aggregate_routine(f.func, element_format(v.type)));
  buffer_.call_reg(Reg::kEcx);
  buffer_.change_depth(2);
  buffer_.change_depth(-1);
}

// The values go to consecutive slots in the row's format; the routine gets their count
// and the first slot's address and removes both from the CPU stack.
void TCompiler::aggregate_over_list(int i) {
  const TFunc& f = (*levels_)[i];
  const TFuncList& row = table_[f.func];
  const std::vector<int>& kids = children_[i];
  const int32_t format = row.arg_format == 0 ? kFormatExtended : row.arg_format;
  for (size_t k = kids.size(); k-- > 0;) {
    const int c = kids[k];
    if (stored(c)) {
      if (format == settings_.level_format) continue;
      load_child(c);
    }
    buffer_.fstp_mem(format, slot(f.depth + static_cast<int32_t>(k)));
  }
  buffer_.push_imm(static_cast<uint32_t>(kids.size()));
  buffer_.push_imm(slot(f.depth));
  buffer_.mov_imm(Reg::kEax, row.routine);
  buffer_.call_reg(Reg::kEax);
  buffer_.mark_clobbers(row.clobbers);
  buffer_.change_depth(row.extra_depth);
  buffer_.change_depth(1 - row.extra_depth);
}

// Each argument goes to the cell of its parameter, the last first; then the body runs.
void TCompiler::formula_defined_call(int i) {
  const TFunc& f = (*levels_)[i];
  const TFuncList& row = table_[f.func];
  const std::vector<int>& kids = children_[i];
  for (size_t k = kids.size(); k-- > 0;) {
    const int c = kids[k];
    if (stored(c)) load_child(c);
    const int32_t type = row.arg_format == kFormatPerArgument && k < row.arg_formats.size()
                             ? row.arg_formats[k]
                             : row.arg_format;
    buffer_.fstp_mem(parameter_format(type), static_cast<uint32_t>(row.internal_vars.at(k)));
  }
  buffer_.mov_imm(Reg::kEax, row.routine);
  buffer_.call_reg(Reg::kEax);
  for (Reg r : {Reg::kEax, Reg::kEbx, Reg::kEcx, Reg::kEdx}) buffer_.mark_used(r);
  const int32_t extra = row.extra_depth > 0 ? row.extra_depth : 0;
  buffer_.change_depth(extra + 1);
  buffer_.change_depth(-extra);
}

// An element of an array variable. An index outside the array reads nothing: the code
// raises an invalid operation instead.
void TCompiler::element_level(int i) {
  const TFunc& f = (*levels_)[i];
  switch (f.index_form) {
    case 1: buffer_.mov_imm(Reg::kEax, static_cast<uint32_t>(static_cast<int32_t>(f.args[0].c))); break;
    case 2: int_to_eax(f.args[0]); break;
    default: {
      const int index = children_[i].at(0);
      if (stored(index)) load_child(index);
      value_to_eax();
      break;
    }
  }
  const TVariable& v = names_.variable(f.var);
  buffer_.mov_imm(Reg::kEbx, addr32(v.address));
  buffer_.mov_ebx_deref();
  buffer_.cmp_eax_ebx_disp8(-4);
  const size_t inside = buffer_.jcc_rel8(Cond::kBelow);  // unsigned: negative indexes fail too
  const size_t fault_start = buffer_.size();
  buffer_.fld1();
  buffer_.fchs();
  buffer_.fsqrt();  // invalid operation
  const size_t done = buffer_.jmp_rel8();
  buffer_.change_depth(-1);  // the load below runs instead
  const size_t load_start = buffer_.size();
  buffer_.fld_element(element_format(v.type));
  if (buffer_.generating()) {
    buffer_.patch_rel8(inside, static_cast<int8_t>(load_start - fault_start));
    buffer_.patch_rel8(done, static_cast<int8_t>(buffer_.size() - load_start));
  }
}

}  // namespace kvtf::engine
