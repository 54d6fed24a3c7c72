// The canonical operation names of the differentiator and their aliases.
#include "engine/diff/diff_names.h"

#include "engine/frontend/text.h"

namespace kvtf::engine::diff {
namespace {

// Position i holds the name of DiffOp value i; the constructor and canonical() both index this
// list by the enum value, so the two must keep the same order.
constexpr std::string_view kCanonical[] = {
    "add", "sub", "mul", "div", "power", "log", "neg", "abs",
    "sin", "cos", "tan", "cotan", "arccos", "arcsin", "arctan", "arccotan",
    "sinh", "cosh", "tanh", "cotanh", "arccosh", "arcsinh", "arctanh", "arccotanh",
    "ln", "exp", "sqr", "sqrt", "fact", "log10", "log2", "root", "trunc", "frac", "sign",
    "max", "min", "if", "ifnop", "sum", "sumq", "prod", "avr",
    "len",
};

struct Alias {
  std::string_view alias;
  DiffOp op;
};

constexpr Alias kBuiltInAliases[] = {
    {"tg", DiffOp::kTan},          {"ctg", DiffOp::kCotan},      {"cot", DiffOp::kCotan},
    {"asin", DiffOp::kArcsin},     {"acos", DiffOp::kArccos},    {"atan", DiffOp::kArctan},
    {"arctg", DiffOp::kArctan},    {"arcctg", DiffOp::kArccotan}, {"acot", DiffOp::kArccotan},
    {"cth", DiffOp::kCotanh},      {"coth", DiffOp::kCotanh},    {"sh", DiffOp::kSinh},
    {"ch", DiffOp::kCosh},         {"th", DiffOp::kTanh},        {"arcsh", DiffOp::kArcsinh},
    {"asinh", DiffOp::kArcsinh},   {"arcch", DiffOp::kArccosh},  {"acosh", DiffOp::kArccosh},
    {"arcth", DiffOp::kArctanh},   {"atanh", DiffOp::kArctanh},  {"arccth", DiffOp::kArccotanh},
    {"acoth", DiffOp::kArccotanh}, {"lg", DiffOp::kLog10},       {"lg2", DiffOp::kLog2},
    {"sgn", DiffOp::kSign},
};

}  // namespace

// Builds one row per canonical name with that name first, then appends each built-in alias to its
// operation's row in kBuiltInAliases order.
DiffNames::DiffNames() {
  names_.reserve(std::size(kCanonical));
  for (std::string_view name : kCanonical) names_.push_back({std::string(name)});
  for (const Alias& a : kBuiltInAliases) {
    // Indexing by the enum value puts, e.g., both "ctg" and "cot" in the kCotan row behind
    // "cotan".
    names_[static_cast<int>(a.op)].emplace_back(a.alias);
  }
}

// Only canonical names (row fronts) are matched, and the first match wins. An alias already
// present is appended again; find still resolves it to the same operation.
bool DiffNames::add_alias(std::string_view name, std::string_view alias, bool case_sensitive) {
  for (auto& row : names_) {
    if (same_name(row.front(), name, case_sensitive)) {
      row.emplace_back(alias);
      return true;
    }
  }
  return false;
}

// Every row is scanned with no early exit; the break leaves only the current row, so a later row
// overwrites `found`. Example: after add_alias("len", "sh"), "sh" matches both kSinh (16) and kLen
// (43) and yields kLen.
DiffOp DiffNames::find(std::string_view name, bool case_sensitive, bool alias_search) const {
  DiffOp found = DiffOp::kNone;
  for (std::size_t op = 0; op < names_.size(); ++op) {
    const auto& row = names_[op];
    // With alias search off, only row[0], the canonical name, is compared.
    const std::size_t searched = alias_search ? row.size() : 1;
    for (std::size_t k = 0; k < searched; ++k) {
      if (same_name(row[k], name, case_sensitive)) {
        found = static_cast<DiffOp>(op);
        break;
      }
    }
  }
  return found;
}

std::string_view DiffNames::canonical(DiffOp op) {
  const int i = static_cast<int>(op);
  // Covers kNone (-1) and anything past the list, giving an empty view.
  if (i < 0 || i >= static_cast<int>(std::size(kCanonical))) return {};
  return kCanonical[i];
}

int fixed_arity(DiffOp op) {
  switch (op) {
    case DiffOp::kNone:
    case DiffOp::kMax: case DiffOp::kMin: case DiffOp::kSum: case DiffOp::kSumq:
    case DiffOp::kProd: case DiffOp::kAvr: case DiffOp::kLen:
    case DiffOp::kIf: case DiffOp::kIfnop:
      // kNone is here too, so a call to an unknown name passes any argument count.
      return -1;
    case DiffOp::kAdd: case DiffOp::kSub: case DiffOp::kMul: case DiffOp::kDiv:
    case DiffOp::kPower: case DiffOp::kLog: case DiffOp::kRoot:
      return 2;
    default:
      // Every remaining operation takes exactly one argument.
      return 1;
  }
}

}  // namespace kvtf::engine::diff
