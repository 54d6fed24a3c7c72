// Keyed arithmetic of the main window: number entry, the display, clearing, exchange,
// the operator stack with precedence and brackets, "=" and the shift states.
#include "calc/tform1.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "calc/calculator_windows.h"
#include "calc/display_format.h"
#include "calc/keyboard_map.h"
#include "calc/scientific.h"
#include "platform/guarded_call.h"

namespace kvtf {

using C = PanelControl;

TForm1::TForm1(Host& host) : host_(host) {
  // NewNum clears newNumber_, so it is set again to make the first digit start a fresh number.
  NewNum();
  newNumber_ = true;
  stack_.InitStack();
  registerWithEngine();
}

// ---------------------------------------------------------------- display

void TForm1::OutVar(long double v) {
  // Written as a negated <= so a NaN, which fails every comparison, also lands in ERROR.
  if (!(std::fabs(v) <= kMaxShown)) {
    ERROR();
    return;
  }
  // In the error state nothing more is shown, but an unshowable value still calls ERROR again
  // above.
  if (errorState_) return;
  shownText_ = format_display(v);
  // shownText_ is kept up to date even while the display is disabled.
  if (displayEnabled_) panel_.set(C::StV, shownText_);
}

void TForm1::ERROR() {
  NewNum();
  regX_ = 0;
  regY_ = 0;
  stack_.pendingOpName = "NOP";
  // allClear sets this back to false; until then idle() is false and the keys that check it do
  // nothing.
  errorState_ = true;
  panel_.set(C::StV, "ERROR");
}

void TForm1::TRLERROR() {
  errorState_ = true;
  panel_.set(C::StV, "TRANSLATION ERROR");
}

void TForm1::ShowVar() {
  if (errorState_) return;
  std::string text = entryText_;
  if (exponentMode_)
    text[text.size() - 3] = expSign_ != 1 ? '-' : '+';
  else if (mantSign_ == 1)
    text[0] = '-';
  panel_.set(C::StV, with_en_dashes(text));
}

// ---------------------------------------------------------------- number entry

void TForm1::setCurrentOperand(long double v) {
  currentOperand() = v;
  // The typed register and the top stack level are written together so a later reduction sees the
  // operand.
  stack_.top().value = v;
}

void TForm1::NewNum() {
  entryValue_ = 0;
  expValue_ = 0;
  mantSign_ = 0;
  expSign_ = 1;
  expText_ = "00";
  digitCount_ = 0;
  // NewNum leaves newNumber_ false; startNewNumber is NewNum plus setting it true.
  newNumber_ = false;
  pointPending_ = false;
  fractionMode_ = false;
  exponentMode_ = false;
}

void TForm1::startNewNumber() {
  NewNum();
  newNumber_ = true;
}

void TForm1::digitKey(int d) {
  if (!idle()) return;
  if (d == 0 && newNumber_) {
    // A typed 0 is an operand: it ends the pending "new number" like any digit.
    NewNum();
    setCurrentOperand(0);
    entryText_ = " 0.";
    insertPos_ = 3;
    panel_.set(C::StV, entryText_);
    opJustPressed_ = false;
    return;
  }
  // While nothing but zeros has been typed, further zeros before the point are dropped.
  if (d == 0 && !exponentMode_ && entryValue_ == 0 && !pointPending_ && !fractionMode_)
    return;  // no leading zeros
  if (exponentMode_)
    WEVar(d);
  else
    WMVar(d);
}

void TForm1::WMVar(int d) {
  if (newNumber_) NewNum();
  if (digitCount_ == 0 && !pointPending_ && !fractionMode_) {
    // With insertPos_ 2 the digit is inserted at index 1: typing 5 gives " 5." and insertPos_ 3,
    // then 7 gives " 57.".
    entryText_ = " .";  // " 0." without its zero; also drops a typed 0
    insertPos_ = 2;
  }
  if (pointPending_ && !fractionMode_) {
    // From " 0." with insertPos_ 3 this moves to 4, so the next digit lands after the point, as in
    // " 0.2".
    ++insertPos_;  // the digit goes after the point
    pointPending_ = false;
    fractionMode_ = true;
    if (std::fabs(entryValue_) < 1) ++digitCount_;  // the leading zero counts
  }
  // Past maxDigits_ digits a key is ignored, though the display is redrawn.
  if (digitCount_ < maxDigits_) {
    entryText_.insert(static_cast<size_t>(insertPos_ - 1), 1, static_cast<char>('0' + d));
    ++insertPos_;
    ++digitCount_;
    updateOperandFromEntry();
  }
  ShowVar();
  opJustPressed_ = false;
}

void TForm1::WEVar(int d) {
  // The exponent keeps two digits, dropping the oldest: "00" then 5 gives "05", then 3 gives "53",
  // then 7 gives "37".
  expText_ = expText_.substr(1) + static_cast<char>('0' + d);
  // Overwrites the sign and both digits at the end of the entry text.
  entryText_.replace(entryText_.size() - 3, 3, std::string(1, expSign_ != 1 ? '-' : '+') + expText_);
  ShowVar();
  expValue_ = std::stoi(expText_) * expSign_;
  updateOperandFromEntry();
  opJustPressed_ = false;
}

// The operand is read from the typed digits, so it is the extended value nearest to the
// decimal number on the display.
void TForm1::updateOperandFromEntry() {
  std::string mantissa;
  // The mantissa is the text after the sign slot up to the 'E'; the sign is applied separately
  // from mantSign_.
  for (char c : entryText_.substr(1)) {
    if (c == 'E') break;
    mantissa += c;
  }
  const long double magnitude = ToFloat(mantissa);
  entryValue_ = mantSign_ == 1 ? -magnitude : magnitude;
  long double v = entryValue_;
  if (exponentMode_) {
    // With an exponent, the whole decimal text is converted at once instead of scaling the
    // mantissa value.
    v = ToFloat(mantissa + "E" + std::to_string(expValue_));
    if (mantSign_ == 1) v = -v;
  }
  setCurrentOperand(v);
}

void TForm1::pointKey() {
  if (!idle()) return;
  if (newNumber_) {
    NewNum();
    entryText_ = " 0.";
    panel_.set(C::StV, entryText_);
    insertPos_ = 3;
    setCurrentOperand(0);
    opJustPressed_ = false;
  }
  // A point after "E" only starts a number when newNumber_ is set; otherwise it is ignored.
  if (exponentMode_) return;
  pointPending_ = true;
}

void TForm1::signKey() {
  if (!idle() || newNumber_) return;
  if (!exponentMode_ && digitCount_ == 0 && !pointPending_ && !fractionMode_ &&
      currentOperand() != 0) {
    // A recalled list element acting as the typed operand: no digits to re-read.
    setCurrentOperand(-currentOperand());
    OutVar(currentOperand());
    return;
  }
  if (exponentMode_) {
    // The exponent's sign flag, its value and its display character are flipped together to stay
    // consistent.
    expSign_ = -expSign_;
    expValue_ = -expValue_;
    entryText_[entryText_.size() - 3] = expSign_ != 1 ? '-' : '+';
  } else {
    mantSign_ ^= 1;
  }
  updateOperandFromEntry();
  ShowVar();
}

void TForm1::exponentKey() {
  // The exponent needs a number being typed and can be opened only once per number.
  if (!idle() || newNumber_ || exponentMode_) return;
  exponentMode_ = true;
  entryText_ += "E+00";
  if (mantSign_ == 1) entryText_[0] = '-';
  ShowVar();
  panel_.set(C::StFH, shiftState_);
}

// ---------------------------------------------------------------- clearing

void TForm1::clearEntry() {
  if (!idle()) return;
  // In formula-line mode, while the F list is browsed, CE removes the recalled formula instead of
  // clearing the entry.
  if (formulaLineMode() && fList().browsing()) {
    fRemoveRecalled();
    return;
  }
  setCurrentOperand(0);
  startNewNumber();
  entryText_ = " 0.";
  panel_.set(C::StV, entryText_);
  opJustPressed_ = false;
  removeRecalled();
}

void TForm1::allClear() {
  // A running task is abandoned first, since all clear is the one key accepted while it runs.
  if (workerBusy_) abandonTask();
  NewNum();
  setShift(" ");
  stack_.pendingOpName = "NOP";
  regX_ = 0;
  regY_ = 0;
  newNumber_ = true;
  entryTarget_ = 'x';
  entryText_ = " 0.";
  panel_.set(C::StV, entryText_, PanelColour::Aqua);
  stack_.bracketCount = 0;
  showBrackets();
  resultShown_ = false;
  opJustPressed_ = false;
  panel_.set(C::ST_ST, "  ");
  stack_.InitStack();
  replaceable_.reset();
  quadStep_ = '1';
  dmsStep_ = 'd';
  quadRoot1_ = quadRoot2_ = 0;
  // Told whether this all clear ends an error state, so it must run before errorState_ is cleared.
  closeListEntries(errorState_);
  errorState_ = false;
}

void TForm1::exchange() {
  if (!idle()) return;
  if (stack_.level > 1) {
    // With two or more levels, the values of the two top levels are swapped and the registers
    // mirror them.
    std::swap(stack_.below().value, stack_.top().value);
    regX_ = stack_.below().value;
    regY_ = stack_.top().value;
  } else {
    std::swap(regX_, regY_);
    // On the first level the registers swap and the top level takes whichever is now the typed
    // operand.
    stack_.top().value = currentOperand();
  }
  startNewNumber();
  OutVar(currentOperand());
}

// ---------------------------------------------------------------- operator stack

bool TForm1::incs() {
  if (stack_.level == OperatorStack::kLevels) {
    // With every level in use, another operator is an error.
    ERROR();  // no room for another level
    return false;
  }
  ++stack_.level;
  stack_.top() = StackLevel{};
  panel_.set(C::ST_ST, std::to_string(stack_.level));
  return true;
}

void TForm1::decs() {
  --stack_.level;
  // The first level is shown as blank.
  panel_.set(C::ST_ST, stack_.level == 1 ? "  " : std::to_string(stack_.level));
}

void TForm1::PushOp(int code, int prio) {
  StackLevel& l = stack_.top();
  l.value = currentOperand();
  l.op = code;
  l.prio = prio;
}

void TForm1::OutStack() { stack_.top().value = currentOperand(); }

bool TForm1::Equal() {
  const long double a = stack_.below().value;
  const long double b = stack_.top().value;
  const int code = stack_.top().op;
  // For kOpCnm both operands are also left in the registers; regY_ keeps b after the call.
  if (code == kOpCnm) {
    regX_ = a;
    regY_ = b;
  }
  try {
    regX_ = apply_op(code, a, b);
  } catch (const Fault&) {
    // On a fault the level is not popped and ERROR resets the registers.
    ERROR();
    return false;
  }
  stack_.top().op = 0;
  decs();
  return true;
}

// One reduction of the current level into the level below it.
void TForm1::reduceLevel() {
  if (!Equal()) return;
  stack_.top().value = regX_;
  // After decs the top is the former lower level, whose operator now becomes the pending one; the
  // first level has none.
  stack_.pendingOpName = stack_.level == 1 ? "NOP" : op_name(stack_.top().op);
}

void TForm1::afterReduction() {
  regY_ = 0;
  entryTarget_ = 'x';
  startNewNumber();
  entryValue_ = regX_;
  OutVar(regX_);
  resultShown_ = false;
  opJustPressed_ = false;
}

void TForm1::CalcOp() {
  // Reduces only when the level holds an operator; the closing steps run either way.
  if (stack_.top().op != 0) reduceLevel();
  if (errorState_) return;
  afterReduction();
}

void TForm1::operatorKey(int code, bool afterOperator) {
  lastKeyWasOperator_ = true;
  if (!idle()) return;
  if (afterOperator && opJustPressed_ && replaceable_) {
    // The new operator replaces the one just pressed as if it had never been pressed.
    static_cast<KeyedState&>(*this) = replaceable_->state;
    panel_.set(C::StV, replaceable_->stv);
    panel_.set(C::ST_ST, replaceable_->st_st);
    panel_.set(C::Stbr, replaceable_->stbr);
  }
  // Snapshot taken before this key changes anything, kept below if this operator may itself be
  // replaced.
  Replaceable before{*this, panel_.text(C::StV), panel_.text(C::ST_ST), panel_.text(C::Stbr)};

  const int prio = op_prio(code);
  // Pending work is reduced only when a number was typed after the pending operator, or a result
  // is shown.
  const bool reduce = (stack_.pendingOpName != "NOP" && !newNumber_) || resultShown_;
  if (reduce) {
    if (code == kOpLog && stack_.top().prio == 3) {
      equalsKey();
    } else {
      // Equal priority also reduces, so operators of one priority are worked left to right; an
      // open bracket on the level stops the loop.
      while (!errorState_ && stack_.top().op != 0 && stack_.top().prio >= prio &&
             stack_.top().brackets == 0)
        CalcOp();
    }
    if (errorState_) return;
  }
  // A level is added only for a fresh operator; a replacing operator reuses the one just pushed.
  if (!opJustPressed_ && !incs()) return;
  PushOp(code, prio);
  regY_ = stack_.top().value;  // the operand just entered
  startNewNumber();
  entryTarget_ = 'y';
  stack_.pendingOpName = op_name(code);
  opJustPressed_ = true;
  setShift(" ");

  replaceable_.reset();
  if (code == kOpPow || code == kOpRoot) {
    // The operand after x^y defaults to the first one and the next operator reduces.
    startNewNumber();
    resultShown_ = true;
    OutStack();
    opJustPressed_ = false;
  } else if (code == kOpLog) {
    startNewNumber();
    resultShown_ = true;
  } else {
    // Only the remaining operators can be replaced by the next operator key.
    replaceable_ = std::move(before);
  }
}

void TForm1::equalsKey() {
  while (!errorState_ && stack_.top().op != 0 && stack_.top().brackets == 0) reduceLevel();
  if (errorState_) return;
  afterReduction();
}

void TForm1::showBrackets() {
  panel_.set(C::Stbr, stack_.bracketCount == 0 ? "   " : "(" + std::to_string(stack_.bracketCount));
}

void TForm1::openBracket() {
  if (!idle() || stack_.bracketCount >= OperatorStack::kMaxBrackets) return;
  ++stack_.bracketCount;
  ++stack_.top().brackets;
  // bracketOpName is indexed by the new depth, so closing this bracket restores the operator
  // pending when it opened.
  stack_.bracketOpName[stack_.bracketCount] = stack_.pendingOpName;
  startNewNumber();
  stack_.pendingOpName = "NOP";
  entryTarget_ = 'x';
  entryText_ = " 0.";
  panel_.set(C::StV, entryText_);
  showBrackets();
  setCurrentOperand(0);
  opJustPressed_ = false;
}

void TForm1::closeBracket() {
  if (!idle() || stack_.bracketCount == 0) return;
  if (stack_.top().brackets > 0) {
    --stack_.top().brackets;  // nothing was pending inside
  } else {
    // Reduces until the level that opened the bracket is on top, then consumes one of its
    // brackets.
    while (!errorState_ && stack_.top().op != 0 && stack_.top().brackets == 0) {
      reduceLevel();
      if (!errorState_ && stack_.top().brackets > 0) {
        --stack_.top().brackets;
        break;
      }
    }
    if (errorState_) return;
  }
  afterReduction();
  if (errorState_) return;
  // The bracket's value then acts as a finished result: the next operator reduces and regY_ takes
  // it as the operand.
  newNumber_ = true;
  resultShown_ = true;
  regY_ = regX_;
  stack_.pendingOpName = stack_.bracketOpName[stack_.bracketCount];
  --stack_.bracketCount;
  showBrackets();
  // Shown here only when no operator was pending outside the bracket, since afterReduction already
  // showed regX_.
  if (stack_.pendingOpName == "NOP") OutVar(regX_);
  OutStack();
}

// ---------------------------------------------------------------- shift

void TForm1::setShift(std::string_view s) {
  shiftState_ = s;
  panel_.set(C::StFH, shiftState_, s == "H" ? PanelColour::Yellow : PanelColour::Red);
}

void TForm1::SetFH() {
  // Cycles " " to "F" to "H" and back to " ".
  setShift(shiftState_ == " " ? "F" : shiftState_ == "F" ? "H" : " ");
}

// ---------------------------------------------------------------- events

void TForm1::act(KeyId key) {
  // Reads and clears the flag, so only the key immediately before this one counts as an operator.
  const bool afterOperator = std::exchange(lastKeyWasOperator_, false);
  // Copied before dispatch, since the handlers may change the shift state.
  const std::string shift = shiftState_;
  using K = KeyId;
  if (workerBusy_ && key != K::AC) return;  // the worker reads the formulas, cells and lists
  if (formulaLineMode() && formulaLineKey(key, shift[0])) return;
  switch (key) {
    case K::AC: allClear(); return;
    case K::EF: functionModeKey(false); return;
    case K::Data: host_.open_window(window_name::kData); return;
    case K::Fx: evaluateFormula(0); return;
    case K::D0: case K::D1:
      // 0 and 1 are digits under every shift.
      digitKey(static_cast<int>(key) - static_cast<int>(K::D0));
      return;
    case K::D2: case K::D3: case K::D4: case K::D5:
    case K::D6: case K::D7: case K::D8: case K::D9:
      if (shift != "F")
        digitKey(static_cast<int>(key) - static_cast<int>(K::D0));
      else if (key == K::D7 || key == K::D8)
        evaluateFormula(key == K::D7 ? 1 : 2);  // f'(x) and f''(x)
      else
        taskKey(key);
      return;
    case K::Point: pointKey(); return;
    case K::Sign: signKey(); return;
    case K::Plus: case K::Minus: case K::Times: case K::Divide:
      // F with plus, minus or times starts a task; F with divide still divides.
      if (shift == "F" && key != K::Divide) {
        taskKey(key);
        return;
      }
      operatorKey(key == K::Plus    ? kOpAdd
                  : key == K::Minus ? kOpSub
                  : key == K::Times ? kOpMul
                                    : kOpDiv,
                  afterOperator);
      return;
    case K::Equals:
      if (!idle()) return;
      if (shift == "F") {
        if (!formulaText_.empty()) {
          evaluateFormula(0);
        } else {
          afterReduction();  // no user function: only the closing steps
          setShift(" ");
        }
        return;
      }
      equalsKey();
      return;
    case K::Open: openBracket(); return;
    case K::Close: closeBracket(); return;
    case K::Shift:
      if (idle()) SetFH();
      return;
    case K::CE: clearEntry(); return;
    case K::Xch: exchange(); return;
    case K::DMS:
      // Without shift this key is the exponent key.
      if (shift == " ")
        exponentKey();
      else
        functionKey(key, shift[0]);
      return;
    case K::XPowY:
      if (shift == "H") {
        functionKey(key, 'H');
        return;
      }
      // F turns x^y into the root operator.
      operatorKey(shift == "F" ? kOpRoot : kOpPow, afterOperator);
      return;
    case K::Log:
      if (shift == " ") {
        operatorKey(kOpLog, afterOperator);
      } else {
        functionKey(key, shift[0]);
      }
      return;
    case K::Percent:
      if (shift == " ") {
        operatorKey(kOpPercent, afterOperator);
      } else {
        functionKey(key, shift[0]);
      }
      return;
    case K::Quad:
      if (shift == "H") {
        operatorKey(kOpCnm, afterOperator);
      } else {
        functionKey(key, shift[0]);
      }
      return;
    case K::Sin: case K::Cos: case K::Tg: case K::Ctg: case K::Ln:
    case K::Sqrt: case K::Recip: case K::DRG: case K::Sigma:
      functionKey(key, shift[0]);
      return;
    case K::MemA: case K::MemB: case K::MemC: case K::MemD:
    case K::MemE: case K::MemF: case K::MemG:
      memoryKey(static_cast<int>(key) - static_cast<int>(K::MemA), shift[0]);
      return;
    case K::XToM: case K::MToX: case K::MXchX: case K::XPlusM:
    case K::XsE: case K::XsR: case K::XsX: case K::XsC:
    case K::YsE: case K::YsR: case K::YsX: case K::YsC: case K::XsYs:
      dataKey(key, shift[0]);
      return;
    case K::Int1: case K::Int2: case K::Int3: case K::IntN: case K::IntNF:
      integralKey(key, shift[0]);
      return;
    case K::Lse: windowKey(shift[0]); return;
    case K::Spline: splineKey(shift[0]); return;
    default:
      return;
  }
}

void TForm1::right_release(KeyId key) {
  if (workerBusy_) return;
  // A right release over a button marked right_arms_shift advances the shift as the shift key
  // does.
  if (key_info(key).right_arms_shift) SetFH();
}

std::optional<KeyId> TForm1::key_down(const KeyStroke& stroke) {
  // In formula-line mode, outside sigma mode, the keyboard edits the formula line; F1 still goes
  // to the keypad map.
  if (formulaLineMode() && sigmaMode_ == ' ' && stroke.key != Key::F1) return EFKeyInput(stroke);
  if (stroke.ctrl && stroke.key == Key::Char && (stroke.ch == 'c' || stroke.ch == 'v')) {
    stroke.ch == 'c' ? copy() : paste();
    return std::nullopt;
  }
  const KeyboardAction action = map_key(stroke, shiftState_);
  // A keyboard key may click several buttons, in order, as if each had been pressed.
  for (KeyId k : action.clicks) press(k);
  return action.shown;
}

void TForm1::key_up(const KeyStroke&) {}

void TForm1::on_t1(int hours, int minutes) {
  char hh[8], mm[8];
  std::snprintf(hh, sizeof hh, "%02d", hours);
  std::snprintf(mm, sizeof mm, "%02d", minutes);
  // The colon appears on each one-second tick; on_t2 blanks it again, so it blinks.
  panel_.set(C::StTime, ":");
  panel_.set(C::StHrs, hh);
  panel_.set(C::StMns, mm);
  if (workerBusy_) {
    // While a task runs, the worker's progress is read without ordering and shown as a percentage.
    const int percent = static_cast<int>(TMathLib::progress.load(std::memory_order_relaxed));
    panel_.set(C::STFunc, std::to_string(percent) + "%", PanelColour::Aqua);
  }
}

void TForm1::on_t2() { panel_.set(C::StTime, " "); }

}  // namespace kvtf
