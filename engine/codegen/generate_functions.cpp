// Code for function levels: arguments brought into place (children on the stack or in
// their slots, short forms computed in place, integers in EAX), the row's inline code or
// routine call, aggregates over arrays and listed values, calls of functions defined by a
// formula, and array elements with their bounds check.
#include <stdexcept>

#include "engine/codegen/compiler.h"
#include "engine/codegen/routines.h"
#include "engine/codegen/row_code.h"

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
  if (row.kind > 0 && f.cache_state != kCacheNone) {
    shared_value(i);  // an earlier level stored what this one needs: no argument, no call
    return;
  }
  switch (row.kind) {
    case kKindReal:
      if (f.form == 1) {
        if (stored(kids.at(0))) load_child(kids[0]);
      } else {
        short_form_value(f.args[0]);
      }
      function_row(i, 1);
      return;
    case kKindRealReal:
      two_argument_values(i);
      if (f.exchanged) buffer_.fxch();
      function_row(i, 2);
      return;
    case kKindIntArg:
      if (f.form == 1) {
        if (stored(kids.at(0))) load_child(kids[0]);
        value_to_eax();
      } else {
        int_to_eax(f.args[0]);
      }
      function_row(i, 0);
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
      function_row(i, 1);
      return;
    }
    case kKindArray:
      aggregate_over_array(i);
      store_shared(i, kKeyOwnValue, false);
      return;
    case kKindList: aggregate_over_list(i); return;
    case kKindFormulaDefined: formula_defined_call(i); return;
    default:
      if (row.kind < 0 && row.kind >= -15) {
        added_function_call(i);
        return;
      }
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
// An array argument arrives as the address of its variable, and its cell gets the
// variable's element-0 pointer.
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
    const auto cell = static_cast<uint32_t>(row.internal_vars.at(k));
    if (type == kFormatInt2) {
      buffer_.fstp_mem(kFormatInt, cell);
      buffer_.mov_eax_mem(cell);
      buffer_.mov_eax_deref();
      buffer_.mov_mem_eax(cell);
      continue;
    }
    buffer_.fstp_mem(parameter_format(type), cell);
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

namespace kvtf::engine {
namespace {

int32_t argument_format(const TFuncList& row, size_t k) {
  const int32_t format = row.arg_format == kFormatPerArgument && k < row.arg_formats.size()
                             ? row.arg_formats[k]
                             : row.arg_format;
  return format == 0 ? kFormatExtended : format;
}

uint32_t stack_bytes(int32_t format) {
  return format == kFormatDouble ? 8 : format == kFormatExtended ? 12 : 4;
}

}  // namespace

// A call of an added function by its kind's convention. The arguments go to consecutive
// slots in their own formats (the last first); the routine gets them by address, count,
// value or copy as its kind says.
void TCompiler::added_function_call(int i) {
  const TFunc& f = (*levels_)[i];
  const TFuncList& row = table_[f.func];
  const std::vector<int>& kids = children_[i];
  const uint32_t count = static_cast<uint32_t>(kids.size());
  const uint32_t first = slot(f.depth);
  uint32_t pushed = 0;
  auto push = [&](uint32_t value) {
    buffer_.push_imm(value);
    pushed += 4;
  };
  auto push_extra = [&] {
    if (row.push_extra_arg) push(static_cast<uint32_t>(row.extra_arg));
  };

  if (row.kind == -8) {
    // The values stay on the x87 stack for the routine.
    for (int c : kids)
      if (stored(c)) load_child(c);
  } else {
    for (size_t k = kids.size(); k-- > 0;) {
      const int c = kids[k];
      const int32_t format = argument_format(row, k);
      if (stored(c)) {
        if (format == settings_.level_format) continue;
        load_child(c);
      }
      buffer_.fstp_mem(format, slot(f.depth + static_cast<int32_t>(k)));
    }
  }

  Reg call_through = Reg::kEax;
  switch (row.kind) {
    case -3:
      buffer_.mov_imm(Reg::kEax, first);
      call_through = Reg::kEbx;
      break;
    case -4: buffer_.mov_imm(Reg::kEbx, first); break;
    case -5: buffer_.mov_imm(Reg::kEcx, first); break;
    case -6: buffer_.mov_imm(Reg::kEdx, first); break;
    case -7:
      if (row.arg_order == 0) push_extra();
      push(first);
      if (row.arg_order != 0) push_extra();
      break;
    case -8: break;
    case -10: {
      // Copies of the values on the CPU stack, in the row's argument order.
      push_extra();
      for (size_t n = 0; n < kids.size(); ++n) {
        const size_t k = row.arg_order == 1 ? n : kids.size() - 1 - n;
        const int32_t format = argument_format(row, k);
        const uint32_t bytes = stack_bytes(format);
        buffer_.fld_mem(format, slot(f.depth + static_cast<int32_t>(k)));
        buffer_.sub_esp(bytes);
        buffer_.fstp_esp(format == kFormatInt2 ? kFormatInt : format, 0);
        pushed += bytes;
      }
      break;
    }
    case -11:
      buffer_.mov_imm(Reg::kEax, first);
      buffer_.mov_imm(Reg::kEbx, count);
      call_through = Reg::kEcx;
      break;
    case -12:
      buffer_.mov_imm(Reg::kEbx, first);
      buffer_.mov_imm(Reg::kEcx, count);
      break;
    case -13:
      buffer_.mov_imm(Reg::kEcx, first);
      buffer_.mov_imm(Reg::kEdx, count);
      break;
    case -14:
      if (row.arg_order == 0) {
        push_extra();
        push(count);
        push(first);
      } else {
        push(first);
        push(count);
        push_extra();
      }
      break;
    case -15:
      if (row.arg_order == 0) push_extra();
      for (size_t n = 0; n < kids.size(); ++n) {
        const size_t k = row.arg_order == 1 ? n : kids.size() - 1 - n;
        push(slot(f.depth + static_cast<int32_t>(k)));
      }
      if (row.arg_order != 0) push_extra();
      break;
    default: break;
  }
  buffer_.mov_imm(call_through, row.routine);
  buffer_.call_reg(call_through);
  if (row.caller_cleans) buffer_.add_esp(pushed);
  for (Reg r : {Reg::kEax, Reg::kEbx, Reg::kEcx, Reg::kEdx}) buffer_.mark_used(r);
  buffer_.mark_clobbers(row.clobbers);
  const int32_t extra = row.extra_depth > 0 ? row.extra_depth : 0;
  const int32_t consumed = row.kind == -8 ? static_cast<int32_t>(count) : 0;
  buffer_.change_depth(extra);
  buffer_.change_depth(1 - extra - consumed);
}

}  // namespace kvtf::engine
