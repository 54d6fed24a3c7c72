// The differentiator's parser. In: a formula text without blanks; out: the expression
// tree, or DiffSyntaxError with the code and the fragment where parsing stopped.
#pragma once

#include <string>
#include <string_view>

#include "engine/diff/diff_names.h"
#include "engine/diff/diff_tree.h"

namespace kvtf::engine::diff {

struct ParseSettings {
  bool case_sensitive_functions = false;
  bool alias_search = true;
};

// The bracket notations as the engine reads them: |u| -> abs(u), [u] -> trunc(u) where
// "[" opens an integer part, {u} -> frac(u), any other [ ] -> ( ). An empty text is "0".
std::string rewrite_brackets(std::string_view text);

DiffTree parse_formula(std::string_view text, const DiffNames& names,
                       const ParseSettings& settings);

}  // namespace kvtf::engine::diff
