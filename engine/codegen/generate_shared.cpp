// Code for shared values. In: a function level with requests or a cache state; out: the
// row's code that also leaves the requested values in shared slots (one FSINCOS for sine
// and cosine, one e^|x| - 1 for the hyperbolic functions), or a load or a derivation
// from what an earlier level stored there.
#include <stdexcept>

#include "engine/codegen/compiler.h"
#include "engine/codegen/routines.h"
#include "engine/codegen/row_code.h"

namespace kvtf::engine {
namespace {

bool is_hyperbolic(int32_t row) {
  return row == kRowSinh || row == kRowCosh || row == kRowTanh || row == kRowCotanh;
}

uint32_t half_pi() { return addr32(table_cells().half_pi); }

}  // namespace

int32_t TCompiler::requested_slot(const TFunc& f, int32_t key) const {
  for (const auto& [k, n] : f.shared_requests)
    if (k == key) return n;
  return 0;
}

void TCompiler::store_shared(int i, int32_t key, bool pop) {
  const int32_t n = requested_slot((*levels_)[i], key);
  if (n == 0) return;
  if (pop)
    buffer_.fstp_mem(settings_.level_format, shared_slot(n));
  else
    buffer_.fst_mem(settings_.level_format, shared_slot(n));
}

// The row's code with its argument(s) in place; what later levels asked for is stored on
// the way, the level's own value last and without pop.
void TCompiler::function_row(int i, int arguments) {
  const TFunc& f = (*levels_)[i];
  if (f.shared_requests.empty()) {
    emit_row(f.func, arguments);
    return;
  }
  const bool partner = requested_slot(f, kKeyPartner) != 0;
  const int32_t half_expm1 = requested_slot(f, kKeyHalfExpm1);
  if (partner && f.func == kRowSin) {
    buffer_.fsincos();  // cos x above sin x
    buffer_.nan_when_unreduced(1);
    store_shared(i, kKeyPartner, true);
  } else if (partner && f.func == kRowCos) {
    buffer_.fsincos();
    buffer_.nan_when_unreduced(1);
    buffer_.fxch();
    store_shared(i, kKeyPartner, true);
  } else if (partner && f.func == kRowCotan) {
    buffer_.fptan();  // 1 above tan x
    buffer_.nan_when_unreduced(1);
    buffer_.fxch();
    store_shared(i, kKeyPartner, false);
    buffer_.fdivp();  // 1 / tan x
  } else if (partner && f.func == kRowArccotan) {
    buffer_.fld1();
    buffer_.fpatan();  // arctan x
    store_shared(i, kKeyPartner, false);
    buffer_.fld_mem(kFormatExtended, half_pi());
    buffer_.fsubrp();  // pi/2 - arctan x
  } else if (half_expm1 != 0 && is_hyperbolic(f.func)) {
    // The routine stays within the two registers of the hyperbolic rows.
    buffer_.change_depth(table_[kRowSinh].extra_depth);
    buffer_.change_depth(-table_[kRowSinh].extra_depth);
    buffer_.mov_imm(Reg::kEax, addr32(reinterpret_cast<const void*>(&kvtf_rt_half_expm1)));
    buffer_.call_reg(Reg::kEax);
    store_shared(i, kKeyHalfExpm1, true);
    derive_from_half_expm1(f.func, shared_slot(half_expm1));
  } else if (partner || half_expm1 != 0) {
    throw std::logic_error("shared value requested from " + table_[f.func].name());
  } else {
    emit_row(f.func, arguments);
  }
  store_shared(i, kKeyOwnValue, false);
}

// A level whose value an earlier level left in a shared slot: neither its argument nor
// its row's code is needed.
void TCompiler::shared_value(int i) {
  const TFunc& f = (*levels_)[i];
  if (!f.shared_requests.empty()) throw std::logic_error("a shared level stores for others");
  const int32_t format = settings_.level_format;
  const uint32_t at = shared_slot(f.cache_slot);
  switch (f.cache_state) {
    case kCacheLoad:
      buffer_.fld_mem(format, at);
      break;
    case kCacheDerive:
      if (f.func == kRowCotan || f.func == kRowTanh || f.func == kRowCotanh) {
        buffer_.fld_mem(format, at);
        buffer_.fld1();
        buffer_.fdivrp();  // 1 / tan x, 1 / tanh x, 1 / cotanh x
      } else if (f.func == kRowArcsin || f.func == kRowArccos || f.func == kRowArccotan) {
        buffer_.fld_mem(kFormatExtended, half_pi());
        buffer_.arith_mem(ArithOp::kSub, format, at);  // pi/2 minus its partner
      } else {
        throw std::logic_error("no derivation for " + table_[f.func].name());
      }
      break;
    case kCacheFromHalfExpm1:
      derive_from_half_expm1(f.func, at);
      break;
    default:
      throw std::logic_error("cache state");
  }
}

// The hyperbolic functions from H = sign(x) (e^|x| - 1) / 2 in memory, with w = |H| + 1/2
// (that is e^|x| / 2): sinh = H + H / (2w), cosh = w + (1/4) / w, and tanh and cotanh
// their quotients. Each sum adds terms of one sign, so a small x keeps its digits; at
// most two registers.
void TCompiler::derive_from_half_expm1(int32_t row, uint32_t at) {
  const int32_t format = settings_.level_format;
  auto constant = [this](long double v) {
    return buffer_.add_constant(v, settings_.constant_precision, kConstAlways);
  };
  auto w = [&] {
    buffer_.fld_mem(format, at);
    buffer_.fabs_();
    buffer_.arith_const(ArithOp::kAdd, constant(0.5L));
  };
  auto sinh = [&] {
    w();
    buffer_.arith_const(ArithOp::kMul, constant(2));
    buffer_.arith_mem(ArithOp::kDivr, format, at);  // H / 2w
    buffer_.arith_mem(ArithOp::kAdd, format, at);
  };
  auto cosh = [&] {
    w();
    buffer_.fld_st0();
    buffer_.arith_const(ArithOp::kDivr, constant(0.25L));  // (1/4) / w, w
    buffer_.faddp();
  };
  switch (row) {
    case kRowSinh: sinh(); break;
    case kRowCosh: cosh(); break;
    case kRowTanh:
      cosh();
      sinh();
      buffer_.fdivrp();  // sinh / cosh
      break;
    case kRowCotanh:
      cosh();
      sinh();
      buffer_.fdivp();  // cosh / sinh: zero divide at x = 0
      break;
    default:
      throw std::logic_error("no derivation from e^|x| - 1 for " + table_[row].name());
  }
}

}  // namespace kvtf::engine
