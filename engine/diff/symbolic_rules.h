// The derivative rules: for each node of the tree, its derivative text built from the
// texts of its arguments and their derivatives, bottom-up.
#pragma once

#include <string>
#include <string_view>

#include "engine/diff/diff_names.h"
#include "engine/diff/diff_tree.h"

namespace kvtf::engine::diff {

struct RuleContext {
  std::string_view variable;
  bool case_sensitive_names = false;
  bool case_sensitive_functions = false;
  // Characters the derivative texts may still take, counted over every node; the chain
  // rule copies inner texts, so a deep or repeated derivative grows without bound.
  std::size_t* text_budget = nullptr;
};

// No one derivative text grows past this many characters.
inline constexpr std::size_t kMaxDerivativeText = std::size_t{1} << 20;

// Whether the rule of `op` with `arg_count` arguments reads the arguments' derivatives;
// where it does not, their subtrees are not differentiated at all.
bool rule_reads_argument_derivatives(DiffOp op, int arg_count);

struct TreeDerivative {
  std::string text;           // the root's stored derivative
  bool used_numeric = false;  // some node fell to the "@diff" rule
};

// Visits the nodes children first and stores each node's derivative; the tree's
// derivative texts are consumed. Raises DiffSyntaxError or DiffCalcError (text too large
// past kMaxDerivativeText or the context's budget).
TreeDerivative differentiate_tree(DiffTree& tree, const RuleContext& context);

}  // namespace kvtf::engine::diff
