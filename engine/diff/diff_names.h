// Operation names the differentiator understands: canonical names with their aliases.
// In: a name as written; out: the operation, under the case and alias settings.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kvtf::engine::diff {

// In the order of the canonical list; kLen is the one aggregate the list leaves out.
enum class DiffOp : int {
  kNone = -1,
  kAdd, kSub, kMul, kDiv, kPower, kLog, kNeg, kAbs,
  kSin, kCos, kTan, kCotan, kArccos, kArcsin, kArctan, kArccotan,
  kSinh, kCosh, kTanh, kCotanh, kArccosh, kArcsinh, kArctanh, kArccotanh,
  kLn, kExp, kSqr, kSqrt, kFact, kLog10, kLog2, kRoot, kTrunc, kFrac, kSign,
  kMax, kMin, kIf, kIfnop, kSum, kSumq, kProd, kAvr,
  kLen,
};

class DiffNames {
 public:
  DiffNames();  // canonical names and the built-in aliases

  // Appends `alias` to the names of the operation whose canonical name is `name`;
  // false (nothing added) when no canonical name matches.
  bool add_alias(std::string_view name, std::string_view alias, bool case_sensitive);
  // The operation a written name stands for, or kNone. With `alias_search` off only
  // canonical names are compared. The last matching operation wins, as in the engine.
  DiffOp find(std::string_view name, bool case_sensitive, bool alias_search) const;

  static std::string_view canonical(DiffOp op);

 private:
  std::vector<std::vector<std::string>> names_;  // per operation: canonical name, aliases
};

// The number of arguments a call of `op` must have: 1 or 2, or -1 when any number goes
// (aggregates, conditionals, calls without a rule).
int fixed_arity(DiffOp op);

}  // namespace kvtf::engine::diff
