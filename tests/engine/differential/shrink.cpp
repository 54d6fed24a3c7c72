// Shrinking a failing formula tree: every node replaced by one of its operands or by a
// leaf, operands dropped from chains and lists, notations reset; the first smaller tree that
// still fails is kept, until none does.
#include <cstdlib>
#include <tuple>

#include "tests/engine/differential/formula_tree.h"

namespace kvtf::engine::differential {
namespace {

void collect(Node& n, std::vector<Node*>& out) {
  out.push_back(&n);
  for (Node& k : n.kids) collect(k, out);
}

// The i-th node of a copy of `root` in pre-order, and the copy.
std::pair<Node, Node*> copy_at(const Node& root, size_t i) {
  std::pair<Node, Node*> r{root, nullptr};
  std::vector<Node*> nodes;
  collect(r.first, nodes);
  r.second = nodes[i];
  return r;
}

int styled(const Node& n) {
  int c = n.style != 0;
  for (const Node& k : n.kids) c += styled(k);
  return c;
}

// Shrinking only moves to strictly smaller trees: fewer nodes, then fewer written
// notations, then shorter texts.
std::tuple<int, int, size_t> measure(const Node& n) { return {node_count(n), styled(n), print(n).size()}; }

Node leaf_number(const char* text) {
  Node n;
  n.op = Op::Number;
  n.text = text;
  n.value = std::strtold(text, nullptr);
  return n;
}

}  // namespace

int node_count(const Node& node) {
  int c = 1;
  for (const Node& k : node.kids) c += node_count(k);
  return c;
}

std::vector<Node> shrink_candidates(const Node& root) {
  std::vector<Node> out;
  std::vector<Node*> nodes;
  Node scratch = root;
  collect(scratch, nodes);
  for (size_t i = 0; i < nodes.size(); ++i) {
    const Node& n = *nodes[i];
    auto variant = [&](auto&& change) {
      auto [copy, at] = copy_at(root, i);
      change(*at);
      out.push_back(std::move(copy));
    };
    for (size_t k = 0; k < n.kids.size(); ++k) variant([k](Node& at) { at = Node(at.kids[k]); });
    if (!n.kids.empty()) {
      variant([](Node& at) { at = leaf_number("1"); });
      variant([](Node& at) { at = leaf_number("2"); });
      variant([](Node& at) {
        Node x;
        x.op = Op::Var;
        x.id = kX;
        at = x;
      });
    }
    const bool list = n.op == Op::Add || n.op == Op::Mul || (n.op == Op::Aggregate && n.array < 0);
    if (list && n.kids.size() > (n.op == Op::Aggregate ? 1u : 2u)) {
      for (size_t k = 0; k < n.kids.size(); ++k)
        variant([k](Node& at) {
          at.kids.erase(at.kids.begin() + static_cast<long>(k));
          if (!at.signs.empty()) {
            at.signs.erase(at.signs.begin() + static_cast<long>(k));
            at.signs[0] = 1;
          }
        });
    }
    if (n.op == Op::If && n.kids.size() > 2) variant([](Node& at) { at.kids.pop_back(); });
    if (n.op == Op::Aggregate && n.array >= 0)
      variant([](Node& at) {
        at.array = -1;
        at.kids.push_back(leaf_number("1"));
      });
    if (n.style != 0) variant([](Node& at) { at.style = 0; });
  }
  return out;
}

Node shrink(Node root, const std::function<bool(const Node&)>& fails, int budget) {
  int attempts = 0;
  for (bool progress = true; progress;) {
    progress = false;
    const auto size = measure(root);
    for (Node& c : shrink_candidates(root)) {
      if (!(measure(c) < size)) continue;
      if (++attempts > budget) return root;
      if (fails(c)) {
        root = std::move(c);
        progress = true;
        break;
      }
    }
  }
  return root;
}

}  // namespace kvtf::engine::differential
