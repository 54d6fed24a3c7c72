// The memory keys A..G (store, recall right after an operator, the parameter registers
// PA..PG under F) and the M keys x>M, M>x, M<>x, x+M outside sigma mode.
#include "calc/display_format.h"
#include "calc/tform1.h"
#include "platform/guarded_call.h"

namespace kvtf {

void TForm1::showMemory(int index) {
  const auto control = static_cast<PanelControl>(static_cast<int>(PanelControl::StA) + index);
  panel_.set(control, cells_.memory[index] != 0 ? std::string(1, static_cast<char>('A' + index)) : " ");
}

void TForm1::memoryKey(int index, char shift) {
  if (!idle()) return;
  if (shift == 'F') {
    param_[index] = currentOperand();
    setShift(" ");
    keepStoredOperand();
    StartFlash();
    return;
  }
  if (shift == 'H') return;
  if (stack_.pendingOpName != "NOP" && newNumber_) {
    // Recall. An empty memory takes the value on the display, which is then the operand.
    if (cells_.memory[index] == 0) {
      const long double shown = ToFloat(panel_.text(PanelControl::StV));
      if (shown != 0) cells_.memory[index] = shown;
      showMemory(index);
    }
    currentOperand() = cells_.memory[index];
    OutVar(cells_.memory[index]);
    OutStack();
    startNewNumber();
    resultShown_ = true;
    opJustPressed_ = false;
    return;
  }
  cells_.memory[index] = currentOperand();
  showMemory(index);
  keepStoredOperand();
}

void TForm1::showMemoryM() { panel_.set(PanelControl::StM, memoryM_ != 0 ? "M" : " "); }

void TForm1::mKey(KeyId key) {
  using K = KeyId;
  switch (key) {
    case K::XToM:
      memoryM_ = currentOperand();
      break;
    case K::XPlusM:
      try {
        memoryM_ = guarded([this] { return memoryM_ + currentOperand(); });
      } catch (const Fault&) {
        ERROR();
        return;
      }
      break;
    case K::MToX:
    case K::MXchX: {
      const long double m = memoryM_;
      if (key == K::MXchX) memoryM_ = currentOperand();
      // The old M is an operand like a recalled memory: the next operator reduces it.
      currentOperand() = m;
      OutVar(m);
      OutStack();
      showMemoryM();
      startNewNumber();
      resultShown_ = true;
      opJustPressed_ = false;
      return;
    }
    default:
      return;
  }
  showMemoryM();
  keepStoredOperand();
}

// A value stored away is still the operand of the pending operation: the next operator
// reduces with it, as after a function key.
void TForm1::keepStoredOperand() {
  startNewNumber();
  resultShown_ = true;
  opJustPressed_ = false;
}

}  // namespace kvtf
