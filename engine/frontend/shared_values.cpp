// The shared-value pass: a chain of one-operand calls computed twice on the same argument
// is computed once. The first chain's top level requests a slot for the value (or for a
// related value its instruction gives along); the later chain's top level gets it from
// that slot and the levels below it disappear.
#include "engine/frontend/shared_values.h"

#include <algorithm>

namespace kvtf::engine {
namespace {

struct PairRow {
  int32_t earlier, later;
  SharedPair entry;
};

// Option 68. FSINCOS gives both values; fptan gives tan x on the way to 1/tan x; the
// arccotangent is pi/2 - arctan x; pi/2 minus either inverse sine or cosine is the other.
constexpr PairRow kCircular[] = {
    {kRowSin, kRowCos, {kKeyPartner, kCacheLoad, 1}},
    {kRowCos, kRowSin, {kKeyPartner, kCacheLoad, 1}},
    {kRowTan, kRowCotan, {kKeyOwnValue, kCacheDerive, 1}},
    {kRowCotan, kRowTan, {kKeyPartner, kCacheLoad, 1}},
    {kRowArctan, kRowArccotan, {kKeyOwnValue, kCacheDerive, 1}},
    {kRowArccotan, kRowArctan, {kKeyPartner, kCacheLoad, 1}},
    {kRowArcsin, kRowArccos, {kKeyOwnValue, kCacheDerive, 1}},
    {kRowArccos, kRowArcsin, {kKeyOwnValue, kCacheDerive, 1}},
};

// Option 69. sinh and cosh store the signed half of e^|x| - 1, from which all four follow
// without cancelling; tanh and cotanh are each other's reciprocal. Neither tanh nor
// cotanh stores that half, which overflows where they are still 1, and the exponential
// stays apart: e^x of a large negative x is 0 where the half overflows.
constexpr PairRow kHyperbolic[] = {
    {kRowSinh, kRowCosh, {kKeyHalfExpm1, kCacheFromHalfExpm1, 1}},
    {kRowSinh, kRowTanh, {kKeyHalfExpm1, kCacheFromHalfExpm1, 1}},
    {kRowSinh, kRowCotanh, {kKeyHalfExpm1, kCacheFromHalfExpm1, 1}},
    {kRowCosh, kRowSinh, {kKeyHalfExpm1, kCacheFromHalfExpm1, 1}},
    {kRowCosh, kRowTanh, {kKeyHalfExpm1, kCacheFromHalfExpm1, 1}},
    {kRowCosh, kRowCotanh, {kKeyHalfExpm1, kCacheFromHalfExpm1, 1}},
    {kRowTanh, kRowCotanh, {kKeyOwnValue, kCacheDerive, 1}},
    {kRowCotanh, kRowTanh, {kKeyOwnValue, kCacheDerive, 1}},
};

bool same_short_form(const ShortForm& a, const ShortForm& b) {
  if (a.cls != b.cls || a.a != b.a || a.c != b.c || a.terms.size() != b.terms.size()) return false;
  for (size_t k = 0; k < a.terms.size(); ++k)
    if (a.terms[k].var != b.terms[k].var || a.terms[k].coef != b.terms[k].coef) return false;
  return true;
}

bool same_arguments(const TFunc& a, const TFunc& b) {
  return a.form == b.form && a.var == b.var && same_short_form(a.args[0], b.args[0]) &&
         same_short_form(a.args[1], b.args[1]);
}

// Same call with the same sign, scale and offset, as an argument of the level above.
bool same_inner_level(const TFunc& a, const TFunc& b) {
  return a.func == b.func && a.kind == b.kind && a.negate == b.negate && a.scaled == b.scaled &&
         a.scale == b.scale && a.offset == b.offset;
}

class Planner {
 public:
  Planner(TArrayOfTFunc& levels, const TArrayFuncList& table, const SharedPairTable& pairs)
      : levels_(levels), table_(table), pairs_(pairs) {}

  SharedValueStats run(int32_t chain_length) {
    const int32_t longest = std::min<int32_t>(chain_length, static_cast<int32_t>(levels_.size()) - 1);
    for (int32_t e = longest; e >= 1; --e) plan_length(e);
    stats_.slots = next_slot_ - 1;
    return stats_;
  }

 private:
  bool applies_call(const TFunc& f) const {
    return f.func > 0 && static_cast<size_t>(f.func) < table_.size() &&
           static_cast<size_t>(f.func) < pairs_.rows() && table_[f.func].kind > 0 && f.count <= 1;
  }

  // Level `top` ends a chain of e calls, each the only operand of the one above, the
  // lowest with none, all at one stack position and none loading a shared value.
  bool ends_chain(int top, int32_t e) const {
    if (top - e + 1 < 1) return false;
    for (int j = 0; j < e; ++j) {
      const TFunc& f = levels_[top - j];
      if (!applies_call(f) || f.count != (j == e - 1 ? 0 : 1)) return false;
      if (j > 0 && (f.parent != top - j + 1 || f.depth != levels_[top].depth ||
                    f.cache_state != kCacheNone))
        return false;
    }
    return true;
  }

  // The levels below h disappear, so none of them may store a value for others.
  bool chains_match(int i, int h, int32_t e) const {
    for (int j = 0; j < e; ++j) {
      const TFunc& a = levels_[i - j];
      const TFunc& b = levels_[h - j];
      if (j > 0 && (!same_inner_level(a, b) || !b.shared_requests.empty())) return false;
      if (!same_arguments(a, b)) return false;
    }
    return true;
  }

  // Groups chains that may match: same calls below the top, same arguments.
  uint32_t signature(int top, int32_t e) const {
    // 32-bit FNV-1a: a 64-bit multiply per byte costs three on this target, and equal
    // signatures are only candidates that chains_match checks.
    uint32_t h = 2166136261u;
    auto mix = [&h](const void* p, size_t n) {
      const auto* bytes = static_cast<const unsigned char*>(p);
      for (size_t k = 0; k < n; ++k) h = (h ^ bytes[k]) * 16777619u;
    };
    auto mix_int = [&](int32_t v) { mix(&v, sizeof v); };
    auto mix_real = [&](long double v) {
      if (v == 0) v = 0;  // -0 and +0 compare equal
      mix(&v, 10);
    };
    auto mix_form = [&](const ShortForm& f) {
      mix_int(f.cls);
      mix_real(f.a);
      mix_real(f.c);
      for (const Term& t : f.terms) {
        mix_int(t.var);
        mix_real(t.coef);
      }
    };
    for (int j = 0; j < e; ++j) {
      const TFunc& f = levels_[top - j];
      if (j > 0) {
        mix_int(f.func);
        mix_int(f.negate);
        mix_real(f.scale);
        mix_real(f.offset);
      }
      mix_int(f.form);
      mix_int(f.var);
      mix_form(f.args[0]);
      mix_form(f.args[1]);
    }
    return h;
  }

  void plan_length(int32_t e) {
    const int n = static_cast<int>(levels_.size()) - 1;
    std::vector<int> ends;
    for (int top = 1; top <= n; ++top)
      if (ends_chain(top, e)) ends.push_back(top);
    if (ends.size() < 2) return;  // a chain shares only with a later one
    // (signature, top) in the order of the tops, and sorted: the chains of one signature
    // after a given top are a run of the sorted list.
    std::vector<std::pair<uint32_t, int>> tops;
    tops.reserve(ends.size());
    for (int top : ends) tops.push_back({signature(top, e), top});
    std::vector<std::pair<uint32_t, int>> sorted = tops;
    std::sort(sorted.begin(), sorted.end());
    for (const auto& [key, i] : tops) {
      if (levels_[i].cache_state != kCacheNone) continue;
      for (auto it = std::upper_bound(sorted.begin(), sorted.end(), std::pair{key, i});
           it != sorted.end() && it->first == key; ++it) {
        const int h = it->second;
        TFunc& later = levels_[h];
        if (later.func == kRowNOP) continue;
        const SharedPair pair = pairs_.at(levels_[i].func, later.func);
        if (pair.state == kCacheNone) continue;
        if (later.cache_state != kCacheNone && later.cache_state <= pair.state) continue;
        if (!chains_match(i, h, e)) continue;
        later.cache_state = pair.state;
        later.cache_slot = request(levels_[i], pair);
        for (int k = h - e + 1; k < h; ++k) drop(levels_[k]);
        ++stats_.reuses;
        if (e > stats_.longest_chain) stats_.longest_chain = e;
      }
    }
  }

  // The slot of the earlier level's value for this key; a key asked for again reuses it.
  int32_t request(TFunc& earlier, const SharedPair& pair) {
    for (const auto& [key, slot] : earlier.shared_requests)
      if (key == pair.key) return slot;
    const int32_t slot = next_slot_;
    next_slot_ += pair.slots;
    earlier.shared_requests.push_back({pair.key, slot});
    return slot;
  }

  static void drop(TFunc& f) {
    f.func = kRowNOP;
    f.count = 0;
    f.form = 0;
    f.args = {};
    f.scaled = false;
    f.scale = 1;
    f.offset = 0;
    f.operand_kinds.clear();
    f.operand_locations.clear();
    f.operand_adjust.clear();
    f.code_offset = f.code_length = 0;
  }

  TArrayOfTFunc& levels_;
  const TArrayFuncList& table_;
  const SharedPairTable& pairs_;
  SharedValueStats stats_;
  int32_t next_slot_ = 1;
};

}  // namespace

void SharedPairTable::fit(const TArrayFuncList& table) {
  prepared_options_ = -1;
  const std::size_t rows = table.size();
  if (rows != rows_) {
    std::vector<SharedPair> grown(rows * rows);
    const std::size_t kept = std::min(rows, rows_);
    for (std::size_t a = 0; a < kept; ++a)
      for (std::size_t b = 0; b < kept; ++b) grown[a * rows + b] = entries_[a * rows_ + b];
    entries_ = std::move(grown);
    rows_ = rows;
  }
  // Rows are replaced and their kinds changed in place, so the diagonal follows the table.
  for (std::size_t r = 0; r < rows; ++r)
    entries_[r * rows + r] = table[r].kind > 0 ? SharedPair{kKeyOwnValue, kCacheLoad, 1} : SharedPair{};
}

void SharedPairTable::set_circular(bool on) {
  prepared_options_ = -1;
  if (rows_ <= static_cast<std::size_t>(kRowCotanh)) return;
  for (const PairRow& r : kCircular) entry(r.earlier, r.later) = on ? r.entry : SharedPair{};
}

void SharedPairTable::set_hyperbolic(bool on) {
  prepared_options_ = -1;
  if (rows_ <= static_cast<std::size_t>(kRowCotanh)) return;
  for (const PairRow& r : kHyperbolic) entry(r.earlier, r.later) = on ? r.entry : SharedPair{};
}

void SharedPairTable::prepare(const TArrayFuncList& table, bool circular, bool hyperbolic) {
  const int options = (circular ? 1 : 0) + (hyperbolic ? 2 : 0);
  bool same = options == prepared_options_ && prepared_kinds_.size() == table.size();
  for (std::size_t r = 0; same && r < table.size(); ++r) same = prepared_kinds_[r] == table[r].kind;
  if (same) return;
  fit(table);
  set_circular(circular);
  set_hyperbolic(hyperbolic);
  prepared_kinds_.resize(table.size());
  for (std::size_t r = 0; r < table.size(); ++r) prepared_kinds_[r] = table[r].kind;
  prepared_options_ = options;
}

SharedPair SharedPairTable::at(int32_t earlier, int32_t later) const {
  if (earlier < 0 || later < 0 || static_cast<std::size_t>(earlier) >= rows_ ||
      static_cast<std::size_t>(later) >= rows_)
    return {};
  return entries_[earlier * rows_ + later];
}

SharedValueStats plan_shared_values(TArrayOfTFunc& levels, const TArrayFuncList& table,
                                    const SharedPairTable& pairs, int32_t chain_length) {
  return Planner(levels, table, pairs).run(chain_length);
}

}  // namespace kvtf::engine
