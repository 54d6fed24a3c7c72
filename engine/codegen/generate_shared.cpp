// Code for shared values. In: a function level with requests or a cache state; out: the
// row's code that also leaves the requested values in shared slots (one FSINCOS for sine
// and cosine, one exponential for the hyperbolic functions), or a load or a derivation
// from what an earlier level stored there.
#include <stdexcept>

#include "engine/codegen/compiler.h"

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
  const int32_t exponential = requested_slot(f, kKeyExponential);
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
  } else if (exponential != 0 && is_hyperbolic(f.func)) {
    emit_row(kRowExp, 1);
    store_shared(i, kKeyExponential, true);
    derive_from_exponential(f.func, shared_slot(exponential));
  } else if (partner || exponential != 0) {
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
      if (f.func == kRowCotan) {
        buffer_.fld_mem(format, at);
        buffer_.fld1();
        buffer_.fdivrp();  // 1 / tan x
      } else if (f.func == kRowArcsin || f.func == kRowArccos || f.func == kRowArccotan) {
        buffer_.fld_mem(kFormatExtended, half_pi());
        buffer_.arith_mem(ArithOp::kSub, format, at);  // pi/2 minus its partner
      } else {
        throw std::logic_error("no derivation for " + table_[f.func].name());
      }
      break;
    case kCacheFromExponential:
      derive_from_exponential(f.func, at);
      break;
    default:
      throw std::logic_error("cache state");
  }
}

// The hyperbolic functions from e = e^x in memory, as their routines compute them from
// their own exponential (tanh and cotanh from e^2x, here e * e).
void TCompiler::derive_from_exponential(int32_t row, uint32_t at) {
  const int32_t format = settings_.level_format;
  switch (row) {
    case kRowSinh:
    case kRowCosh:
      buffer_.fld1();
      buffer_.arith_mem(ArithOp::kDiv, format, at);                                    // 1/e
      buffer_.arith_mem(row == kRowSinh ? ArithOp::kSubr : ArithOp::kAdd, format, at);  // e -+ 1/e
      buffer_.arith_const(ArithOp::kMul,
                          buffer_.add_constant(0.5L, settings_.constant_precision, kConstAlways));
      break;
    case kRowTanh:
    case kRowCotanh:
      buffer_.fld_mem(format, at);
      buffer_.arith_mem(ArithOp::kMul, format, at);  // e^2x
      buffer_.fld_st0();
      buffer_.fld1();
      buffer_.fsubp();  // e^2x - 1, e^2x
      buffer_.fxch();
      buffer_.fld1();
      buffer_.faddp();  // e^2x + 1, e^2x - 1
      if (row == kRowTanh)
        buffer_.fdivp();
      else
        buffer_.fdivrp();
      break;
    default:
      throw std::logic_error("no derivation from e^x for " + table_[row].name());
  }
}

}  // namespace kvtf::engine
