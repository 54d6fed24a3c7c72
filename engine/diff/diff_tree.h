// The differentiator's expression tree: nodes kept in one array, each naming its text
// by position in the parsed (bracket-normalised) formula, linked child/sibling/parent.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/diff/diff_names.h"

namespace kvtf::engine::diff {

enum class NodeKind { kLeaf, kFunction, kBinary };

// Operation numbers of binary and negation nodes.
enum NodeOperation : int {
  kOperationNone = -1,
  kOperationAdd = 0,
  kOperationSub = 1,
  kOperationMul = 2,
  kOperationDiv = 3,
  kOperationPower = 4,
  kOperationNegation = 5,
};

// Comparison kinds of a conditional, as the engine numbers its jumps.
enum ComparisonKind : int {
  kCompareNone = 0,
  kCompareNotEqual = 2,
  kCompareGreater = 3,
  kCompareLess = 4,
  kCompareLessEqual = 5,
  kCompareGreaterEqual = 6,
  kCompareEqual = 7,
};

struct DiffNode {
  int begin = 0;                  // the expression text is source[begin, end)
  int end = 0;
  std::string derivative;         // as stored: "(" D ")" or "(-(" D "))"
  NodeKind kind = NodeKind::kLeaf;
  int operation = kOperationNone;
  DiffOp op = DiffOp::kNone;      // the rule's operation; kNone for a call without a rule
  int name_end = 0;               // a call's name is source[begin, name_end)
  int arg_count = 0;
  int first_child = -1;
  int next_sibling = -1;
  int parent = -1;
  int comparison = kCompareNone;  // conditionals: compared values are children 1 and 2,
  int branches = 0;               // the branches follow
  bool negated = false;
  bool needed = true;             // false where no rule reads this node's derivative
};

// Parents come before their children in `nodes`, so walking the array backwards visits
// every node after its children. The root is node 0.
struct DiffTree {
  std::string source;
  std::vector<DiffNode> nodes;

  std::string_view text(int node) const {
    const DiffNode& n = nodes[node];
    return std::string_view(source).substr(n.begin, n.end - n.begin);
  }
  std::string_view name(int node) const {
    const DiffNode& n = nodes[node];
    return std::string_view(source).substr(n.begin, n.name_end - n.begin);
  }
};

}  // namespace kvtf::engine::diff
