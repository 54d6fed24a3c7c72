// The memory keys A..G: store, recall right after an operator, and the parameter
// registers PA..PG under F.
#include "calc/display_format.h"
#include "calc/tform1.h"

namespace kvtf {

void TForm1::showMemory(int index) {
  const auto control = static_cast<PanelControl>(static_cast<int>(PanelControl::StA) + index);
  panel_.set(control, memory_[index] != 0 ? std::string(1, static_cast<char>('A' + index)) : " ");
}

void TForm1::memoryKey(int index, char shift) {
  if (!idle()) return;
  if (shift == 'F') {
    param_[index] = currentOperand();
    setShift(" ");
    startNewNumber();
    return;
  }
  if (shift == 'H') return;
  if (stack_.pendingOpName != "NOP" && newNumber_) {
    // Recall. An empty memory takes the value on the display, which is then the operand.
    if (memory_[index] == 0) {
      const long double shown = ToFloat(panel_.text(PanelControl::StV));
      if (shown != 0) memory_[index] = shown;
      showMemory(index);
    }
    currentOperand() = memory_[index];
    OutVar(memory_[index]);
    OutStack();
    startNewNumber();
    resultShown_ = true;
    opJustPressed_ = false;
    return;
  }
  memory_[index] = currentOperand();
  showMemory(index);
  startNewNumber();
}

}  // namespace kvtf
