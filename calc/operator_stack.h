// The operator stack of keyed arithmetic: levels holding an operand, the operator that
// joins it to the level below with its precedence, and the brackets opened at it.
#pragma once

#include <array>
#include <string>

namespace kvtf {

struct StackLevel {
  long double value = 0;
  int op = 0;       // operator code joining the level below with this one, 0 for none
  int prio = 0;     // precedence of op
  int brackets = 0; // brackets opened at this level and not yet closed
};

struct OperatorStack {
  static constexpr int kLevels = 100;
  static constexpr int kMaxBrackets = 99;

  std::array<StackLevel, kLevels + 1> levels{};  // levels[1] is the bottom
  int level = 1;
  std::string pendingOpName = "NOP";
  int bracketCount = 0;
  std::array<std::string, kMaxBrackets + 1> bracketOpName{};

  StackLevel& top() { return levels[level]; }
  StackLevel& below() { return levels[level - 1]; }
  void InitStack() {
    level = 1;
    levels.fill(StackLevel{});
  }
};

// Operator codes and names of the binary operator keys.
enum OpCode { kOpNone = 0, kOpAdd = 1, kOpSub, kOpMul, kOpDiv, kOpPow, kOpRoot, kOpLog, kOpCnm, kOpPercent };

int op_prio(int code);
const char* op_name(int code);  // "+", "-", "*", "/", "xy", "xRy", "logxy", "Cnm", "%"

// A op B for the operator codes; throws a Fault when the operation faults.
long double apply_op(int code, long double a, long double b);

}  // namespace kvtf
