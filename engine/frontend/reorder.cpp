// Operands ordered by their x87 stack need. The need of a level is what the code
// generator measures for its own code plus, over its children k = 1, 2, ..., the
// largest of (the child's need + k - 1); putting the needier operands first lowers it.
#include "engine/frontend/reorder.h"

#include <algorithm>

namespace kvtf::engine {
namespace {

using Children = std::vector<std::vector<int>>;

Children children_of(const TArrayOfTFunc& levels) {
  Children kids(levels.size());
  for (size_t i = 1; i < levels.size(); ++i)
    if (levels[i].parent > 0) kids[levels[i].parent].push_back(static_cast<int>(i));
  for (auto& c : kids)
    std::stable_sort(c.begin(), c.end(),
                     [&](int a, int b) { return levels[a].position < levels[b].position; });
  return kids;
}

bool is_divisor(const TFunc& f) { return f.kind == kOpDivide || f.kind == kOpReverseDivide; }

// Sums and products, and calls of two real arguments (which then take them exchanged).
// A product keeps its order when it has more than one divisor: only a single divisor can
// be turned around.
bool may_reorder(const TArrayOfTFunc& levels, const TArrayFuncList& table, int i,
                 const std::vector<int>& kids) {
  const TFunc& f = levels[i];
  if (kids.size() < 2) return false;
  if (f.func == kRowADD) return true;
  if (f.func == kRowMUL) {
    int divisors = 0;
    for (int c : kids) {
      if (levels[c].kind == kOpReverseDivide) return false;
      divisors += is_divisor(levels[c]) ? 1 : 0;
    }
    return divisors <= 1;
  }
  return f.func > 0 && static_cast<size_t>(f.func) < table.size() &&
         table[f.func].kind == kKindRealReal && kids.size() == 2;
}

// The new first operand of a sum takes its sign into its negate flag; the former first
// one now adds or subtracts.
void fix_sum(TArrayOfTFunc& levels, int new_first, int old_first) {
  TFunc& a = levels[new_first];
  a.negate = (a.kind == kOpSubtract) != (a.negate != 0) ? 1 : 0;
  a.kind = kOpFirst;
  TFunc& b = levels[old_first];
  b.kind = (b.kind == kOpSubtract) != (b.negate != 0) ? kOpSubtract : kOpAdd;
  b.negate = 0;
}

// The former first factor now multiplies. A divisor that comes first is the value the
// next operand is divided into reversed, so the quotient stays.
void fix_product(TArrayOfTFunc& levels, const std::vector<int>& sorted, int old_first) {
  TFunc& b = levels[old_first];
  if (b.kind == kOpFirst) b.kind = kOpMultiply;
  TFunc& a = levels[sorted[0]];
  if (a.kind == kOpDivide) levels[sorted[1]].kind = kOpReverseDivide;
  a.kind = kOpFirst;
}

// Post-order over the sorted children; positions, parents and stack positions renewed.
void flatten(Levels& l, const Children& kids) {
  TArrayOfTFunc& levels = l.levels;
  const int n = static_cast<int>(levels.size()) - 1;
  std::vector<int> order;
  order.reserve(n);
  std::vector<std::pair<int, size_t>> walk{{n, 0}};
  while (!walk.empty()) {
    auto& [node, next] = walk.back();
    if (next < kids[node].size()) {
      const int child = kids[node][next++];
      walk.push_back({child, 0});
    } else {
      order.push_back(node);
      walk.pop_back();
    }
  }
  std::vector<int> new_index(levels.size(), 0);
  for (size_t k = 0; k < order.size(); ++k) new_index[order[k]] = static_cast<int>(k + 1);

  // Per-operand fields of each parent follow its operands.
  for (int p = 1; p <= n; ++p) {
    TFunc& f = levels[p];
    const std::vector<int>& c = kids[p];
    if (c.empty() || f.operand_kinds.size() != c.size()) continue;
    std::vector<int32_t> locations(c.size(), kOnStack), adjust(c.size(), 0);
    for (size_t k = 0; k < c.size(); ++k) {
      const size_t was = static_cast<size_t>(levels[c[k]].position - 1);
      if (was < f.operand_locations.size()) locations[k] = f.operand_locations[was];
      if (was < f.operand_adjust.size()) adjust[k] = f.operand_adjust[was];
      f.operand_kinds[k] = levels[c[k]].kind;
    }
    f.operand_locations = std::move(locations);
    f.operand_adjust = std::move(adjust);
  }

  TArrayOfTFunc out(levels.size());
  for (int p = 1; p <= n; ++p)
    for (size_t k = 0; k < kids[p].size(); ++k) {
      TFunc& child = levels[kids[p][k]];
      child.parent = new_index[p];
      child.position = static_cast<int32_t>(k + 1);
    }
  for (int old = 1; old <= n; ++old) out[new_index[old]] = std::move(levels[old]);
  l.max_depth = 0;
  for (int i = n; i >= 1; --i) {
    TFunc& f = out[i];
    if (f.parent > 0) f.depth = out[f.parent].depth + f.position - 1;
    l.max_depth = std::max(l.max_depth, f.depth);
  }
  levels = std::move(out);
}

}  // namespace

ReorderStats reorder_operands(Levels& l, const TArrayFuncList& table, const MeasureLevels& measure,
                              int32_t mode, int32_t limit) {
  ReorderStats stats;
  TArrayOfTFunc& levels = l.levels;
  const int n = static_cast<int>(levels.size()) - 1;
  if (n < 1) return stats;
  const std::vector<LevelDepth> depths = measure(levels);
  Children kids = children_of(levels);

  // Children come before their parents, so one pass upwards sees every child's need.
  std::vector<int32_t> need(levels.size(), 0);
  for (int i = 1; i <= n; ++i) {
    int32_t below = 0;
    for (size_t k = 0; k < kids[i].size(); ++k)
      below = std::max(below, need[kids[i][k]] + static_cast<int32_t>(k));
    need[i] = std::max(0, depths[i].peak - depths[i].start) + below;
  }
  stats.need = need[n];
  if (mode == 2 && (limit <= 0 || stats.need <= limit)) return stats;

  for (int i = 1; i <= n; ++i) {
    std::vector<int>& c = kids[i];
    if (!may_reorder(levels, table, i, c)) continue;
    const int first = c[0];
    if (std::none_of(c.begin() + 1, c.end(), [&](int k) { return need[k] > need[first]; })) continue;
    std::stable_sort(c.begin(), c.end(), [&](int a, int b) { return need[a] > need[b]; });
    ++stats.reorderings;
    if (levels[i].func == kRowADD)
      fix_sum(levels, c[0], first);
    else if (levels[i].func == kRowMUL)
      fix_product(levels, c, first);
    else
      levels[i].exchanged = !levels[i].exchanged;
  }
  if (stats.reorderings > 0) flatten(l, kids);
  return stats;
}

}  // namespace kvtf::engine
