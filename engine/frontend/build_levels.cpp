// The parse tree of a formula: nodes in one vector linked by first child, next sibling
// and parent, parsed depth-first with an explicit stack, then flattened in post-order.
#include "engine/frontend/build_levels.h"

#include <algorithm>
#include <string>

#include "engine/frontend/engine_errors.h"
#include "engine/frontend/parse_level.h"

namespace kvtf::engine {
namespace {

struct Node {
  TFunc f;
  int parent = -1;
  int first_child = -1;
  int next_sibling = -1;
  std::string if_fragment;  // errors below a conditional report its text
  int context = -1;         // the node of the nearest enclosing conditional, if any
  bool marker = false;      // a jump or load its conditional placed
};

}  // namespace

Levels build_levels(std::string_view normalised, const FrontEnd& fe,
                    const PackageDescriptors* package) {
  LevelParser parser(fe, package != nullptr);
  std::vector<Node> nodes;
  nodes.reserve(32);  // growing moves every node, and short formulas have fewer levels
  nodes.emplace_back();
  nodes[0].f.text = std::string(normalised);

  std::vector<int> todo;
  if (package) {
    // The root lists the members; each member is stored through its own descriptor.
    nodes[0].f.func = kRowNOP;
    size_t start = 0;
    int previous = -1;
    for (size_t member = 0;; ++member) {
      const size_t amp = normalised.find('&', start);
      const std::string_view piece = normalised.substr(start, amp == std::string_view::npos ? amp : amp - start);
      Node n;
      n.f.text = "@@PACKAGE(" + std::string(piece) + ")";
      n.f.depth = static_cast<int32_t>(member);
      if (member < package->size()) n.f.package = (*package)[member];
      n.parent = 0;
      nodes.push_back(std::move(n));
      const int index = static_cast<int>(nodes.size() - 1);
      (previous < 0 ? nodes[0].first_child : nodes[previous].next_sibling) = index;
      previous = index;
      nodes[0].f.operand_kinds.push_back(kOpFirst);
      if (amp == std::string_view::npos) break;
      start = amp + 1;
    }
    nodes[0].f.count = static_cast<int32_t>(nodes.size() - 1);
    for (int i = static_cast<int>(nodes.size()) - 1; i >= 1; --i) todo.push_back(i);
  } else {
    todo.push_back(0);
  }

  // Every level holds the text of its subexpression, so deeply nested calls would cost
  // the square of the formula's length; past a generous budget the compile gives up.
  size_t budget = std::max<size_t>(size_t{1} << 24, 32 * normalised.size());
  while (!todo.empty()) {
    const int i = todo.back();
    todo.pop_back();
    const size_t length = nodes[i].f.text.size();
    if (length > budget) syntax_error(kErrTooComplex);
    budget -= length;
    ParsedLevel parsed = [&] {
      try {
        return nodes[i].marker ? parser.marker(nodes[i].f.text) : parser.parse(nodes[i].f.text);
      } catch (const ESyntaxError& e) {
        if (nodes[i].context < 0) throw;
        throw ESyntaxError(e.code(), nodes[nodes[i].context].if_fragment);
      }
    }();
    Node& node = nodes[i];
    // What the parent placed stays: the operand kind, the slot, the package member and
    // the text as the parent cut it.
    const int32_t kind = node.f.kind;
    const int32_t depth = node.f.depth;
    const std::array<int32_t, 3> package_member = node.f.package;
    std::string text = std::move(node.f.text);
    node.f = std::move(parsed.f);
    node.f.kind = kind;
    node.f.depth = depth;
    node.f.package = package_member;
    node.f.text = std::move(text);
    node.if_fragment = std::move(parsed.if_fragment);
    node.f.count = static_cast<int32_t>(parsed.children.size());

    const int context = node.if_fragment.empty() ? node.context : i;
    int previous = -1;
    const int first_new = static_cast<int>(nodes.size());
    for (size_t k = 0; k < parsed.children.size(); ++k) {
      Node& child = nodes.emplace_back();
      child.f.text = std::move(parsed.children[k].text);
      child.f.kind = parsed.children[k].kind;
      child.marker = parsed.children[k].marker;
      child.f.depth = depth + static_cast<int32_t>(k);
      child.parent = i;
      child.context = context;
      const int index = static_cast<int>(nodes.size() - 1);
      (previous < 0 ? nodes[i].first_child : nodes[previous].next_sibling) = index;
      previous = index;
    }
    for (int c = static_cast<int>(nodes.size()) - 1; c >= first_new; --c) todo.push_back(c);
  }

  // Post-order: every node's children (each with its subtree) before the node itself.
  Levels out;
  out.levels.reserve(nodes.size() + 1);
  out.levels.emplace_back();
  std::vector<int32_t> level_of(nodes.size(), 0);
  int n = 0;
  while (nodes[n].first_child >= 0) n = nodes[n].first_child;
  for (;;) {
    level_of[n] = static_cast<int32_t>(out.levels.size());
    out.levels.push_back(std::move(nodes[n].f));
    out.max_depth = std::max(out.max_depth, out.levels.back().depth);
    if (nodes[n].parent < 0) break;
    if (nodes[n].next_sibling >= 0) {
      n = nodes[n].next_sibling;
      while (nodes[n].first_child >= 0) n = nodes[n].first_child;
    } else {
      n = nodes[n].parent;
    }
  }
  // Positions among siblings and parent levels.
  for (size_t i = 0; i < nodes.size(); ++i) {
    int position = 1;
    for (int c = nodes[i].first_child; c >= 0; c = nodes[c].next_sibling, ++position) {
      TFunc& child = out.levels[level_of[c]];
      child.position = position;
      child.parent = level_of[i];
    }
  }
  for (TFunc& f : out.levels) {
    f.operand_locations.assign(f.operand_kinds.size(), kOnStack);
    f.operand_adjust.assign(f.operand_kinds.size(), 0);
  }
  return out;
}

}  // namespace kvtf::engine
