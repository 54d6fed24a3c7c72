// Registration and look-up of variables, named constants and function names.
#include "engine/frontend/name_tables.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale.h>

#include "engine/frontend/text.h"

namespace kvtf::engine {

// Entry 0 is a placeholder, so real constants start at index 1. The constant searches skip it, and
// remove_constants keeps it.
NameTables::NameTables() { consts_.push_back({"", 0}); }

void NameTables::register_variable(std::string_view name, void* address, int32_t type) {
  for (TVariable& v : vars_) {
    // Only an exact name counts as the same variable. A name that differs only in case becomes a
    // new entry under the same folded key.
    if (v.name == name) {  // registrations compare exactly; the type stays
      v.address = address;
      return;
    }
  }
  vars_.push_back({std::string(name), address, type});
  note_syntax(name);
  // The index stores the new entry's position, which is why the push comes first.
  var_index_.add(name, static_cast<int>(vars_.size() - 1));
}

void NameTables::register_constant(std::string_view name, long double value) {
  for (size_t i = 1; i < consts_.size(); ++i) {
    // As with variables, an exact match only replaces the value.
    if (consts_[i].name == name) {
      consts_[i].value = value;
      return;
    }
  }
  consts_.push_back({std::string(name), value});
  note_syntax(name);
  const_index_.add(name, static_cast<int>(consts_.size() - 1));
}

void NameTables::note_syntax(std::string_view name) {
  if (name.find_first_of(kSyntaxChars) != std::string_view::npos) syntax_in_names_ = true;
}

void NameTables::remove_variables() {
  vars_.clear();
  var_index_.clear();
}

void NameTables::remove_constants() {
  // Shrinks back to the placeholder alone. The index is cleared as well, so its longest-name limit
  // resets to 0.
  consts_.resize(1);
  const_index_.clear();
}

void NameTables::zero_constants() {
  for (size_t i = 1; i < consts_.size(); ++i) consts_[i].value = 0;
}

// Writes zeros through the caller's storage by type size: 4 bytes for float and int, 8 for double,
// 10 for extended. Array variables are left untouched.
void NameTables::zero_variables() {
  for (const TVariable& v : vars_) {
    switch (v.type) {
      case kVarFloat: case kVarInt: std::memset(v.address, 0, 4); break;
      case kVarDouble: std::memset(v.address, 0, 8); break;
      case kVarExtended: std::memset(v.address, 0, 10); break;
      default: break;
    }
  }
}

// Entries come in registration order. If scalar "X" and then array "x" are registered, a
// case-insensitive look-up of "x" returns the array, because an array match returns at once while
// scalar matches keep overwriting.
std::optional<int> NameTables::find_variable(std::string_view name, bool case_sensitive) const {
  const std::vector<int>* entries = var_index_.find(name);
  if (!entries) return std::nullopt;
  std::optional<int> scalar;
  for (int i : *entries) {
    if (case_sensitive && vars_[i].name != name) continue;
    if (is_array(vars_[i].type)) return i;
    scalar = i;
  }
  return scalar;
}

std::optional<long double> NameTables::find_constant(std::string_view name,
                                                     bool case_sensitive) const {
  const std::vector<int>* entries = const_index_.find(name);
  if (!entries) return std::nullopt;
  for (int i : *entries)
    if (!case_sensitive || consts_[i].name == name) return consts_[i].value;
  return std::nullopt;
}

void FunctionIndex::build(const TArrayFuncList& table) {
  index_.clear();
  // Row 0 and position 0 of each row's names are never indexed, and neither are empty names.
  for (size_t row = 1; row < table.size(); ++row) {
    const auto& names = table[row].names;
    for (size_t pos = 1; pos < names.size(); ++pos)
      if (!names[pos].empty())
        index_.add(names[pos], {static_cast<int>(row), static_cast<int>(pos)});
  }
  rows_ = table.size();
  built_ = true;
}

int FunctionIndex::find(const TArrayFuncList& table, std::string_view name, bool aliases,
                        bool case_sensitive) {
  // The index is rebuilt only when it was never built or the row count changed. A change that
  // keeps the size needs invalidate() first.
  if (!built_ || rows_ != table.size()) build(table);
  const auto* entries = index_.find(name);
  if (!entries) return -1;
  int found = -1;
  for (const auto& [row, pos] : *entries) {
    if (!aliases && pos != 1) continue;
    if (case_sensitive && table[row].names[pos] != name) continue;
    // Of all matches the highest row wins, so a later row shadows an earlier row's name.
    if (row > found) found = row;
  }
  return found;
}

// The grammar is checked in full before any conversion. "1.5e3" gives 1500, while ".", "+", "1e"
// and "1x" each give nullopt.
std::optional<long double> parse_number(std::string_view text) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (i < text.size() && is_digit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && is_digit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t exp_digits = 0;
    while (i < text.size() && is_digit(text[i])) ++i, ++exp_digits;
    if (exp_digits == 0) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;
  // A C numeric locale is created once and used by strtold_l, so "." stays the separator whatever
  // the process locale is.
  static const locale_t c_locale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
  // The copy supplies the terminating null that strtold_l needs, which the view does not have.
  const std::string s(text);
  return strtold_l(s.c_str(), nullptr, c_locale);
}

}  // namespace kvtf::engine
