// The names a formula can use: registered variables, named constants and the function
// table's names, with the look-up rules of the language (case folding, last match wins).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/frontend/text.h"
#include "engine/language/function_table.h"

namespace kvtf::engine {

enum VarType : int32_t {
  kVarFloat = 1,
  kVarDouble = 2,
  kVarExtended = 3,
  kVarInt = 4,
  kVarArrayFloat = 6,
  kVarArrayDouble = 7,
  kVarArrayExtended = 8,
  kVarArrayInt = 9,
};

inline bool is_real_scalar(int32_t type) { return type >= kVarFloat && type <= kVarExtended; }
inline bool is_array(int32_t type) { return type >= kVarArrayFloat && type <= kVarArrayInt; }

struct TVariable {
  std::string name;
  void* address;  // the caller's storage; for an array, the variable holding the element-0 pointer
  int32_t type;
};

struct TParamList {
  std::string name;
  long double value;
};

// Entries by case-folded name. Names longer than every registered one are rejected
// before folding: most texts looked up are whole operands, not names.
template <class Entry>
class FoldedIndex {
 public:
  void add(std::string_view name, Entry entry) {
    map_[lower(name)].push_back(entry);
    if (name.size() > longest_) longest_ = name.size();
  }
  const std::vector<Entry>* find(std::string_view name) const {
    if (name.size() > longest_) return nullptr;
    const auto it = map_.find(lower(name));
    return it == map_.end() ? nullptr : &it->second;
  }
  void clear() {
    map_.clear();
    longest_ = 0;
  }

 private:
  std::unordered_map<std::string, std::vector<Entry>> map_;
  size_t longest_ = 0;
};

class NameTables {
 public:
  NameTables();

  void register_variable(std::string_view name, void* address, int32_t type);
  void register_constant(std::string_view name, long double value);
  void remove_variables();
  void remove_constants();
  void zero_constants();
  void zero_variables();

  // The variable a name denotes: the first matching array entry, else the last
  // matching scalar entry.
  std::optional<int> find_variable(std::string_view name, bool case_sensitive) const;
  // The value of the first matching constant (entries from 1 on).
  std::optional<long double> find_constant(std::string_view name, bool case_sensitive) const;

  // The characters of formula syntax that a plain name never holds: until a variable or
  // constant with one of them is registered, no name reaches across them.
  static constexpr std::string_view kSyntaxChars = "()^!,<>=";
  bool syntax_in_names() const { return syntax_in_names_; }

  const std::vector<TVariable>& variables() const { return vars_; }
  const TVariable& variable(int index) const { return vars_[index]; }
  const std::vector<TParamList>& constants() const { return consts_; }

 private:
  void note_syntax(std::string_view name);

  std::vector<TVariable> vars_;
  std::vector<TParamList> consts_;  // entry 0 is a placeholder, never searched
  bool syntax_in_names_ = false;
  FoldedIndex<int> var_index_;
  FoldedIndex<int> const_index_;
};

// Name look-up in the function table; rebuilt when the table changes.
class FunctionIndex {
 public:
  // Row of the last row matching `name`, or -1. With `aliases` off only main names count.
  int find(const TArrayFuncList& table, std::string_view name, bool aliases, bool case_sensitive);
  // Forget the index; the next find rebuilds it.
  void invalidate() { built_ = false; }

 private:
  void build(const TArrayFuncList& table);
  bool built_ = false;
  size_t rows_ = 0;
  FoldedIndex<std::pair<int, int>> index_;  // (row, position)
};

// A decimal number: optional sign, digits with at most one ".", optional exponent
// "E"/"e" with optional sign and digits; "." is the separator whatever the locale.
std::optional<long double> parse_number(std::string_view text);

}  // namespace kvtf::engine
