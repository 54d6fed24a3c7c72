// What a key leaves in the history: the keys since the last result are kept in readable
// form, and a result at the top level (no operator pending, no bracket open) becomes a
// history line; so does every value of the formula. Also the values that come back: from
// the history, and through the clipboard (Ctrl+C, Ctrl+V); and the formula's compile errors.
#include <cmath>

#include "calc/display_format.h"
#include "calc/number_text.h"
#include "calc/tform1.h"

namespace kvtf {

namespace {

using K = KeyId;

// The display text as a number text: blanks and line ends around it trimmed, "-" for the
// en dash (and for U+2212, which other programs write), no trailing point.
std::string plain_number_text(std::string_view shown) {
  constexpr std::string_view kAround = " \t\r\n";
  const size_t first = shown.find_first_not_of(kAround);
  if (first == std::string_view::npos) return {};
  shown = shown.substr(first, shown.find_last_not_of(kAround) + 1 - first);
  constexpr std::string_view kMinus = "\u2212";
  std::string out;
  for (size_t i = 0; i < shown.size(); ++i) {
    if (shown.compare(i, kEnDash.size(), kEnDash) == 0 || shown.compare(i, kMinus.size(), kMinus) == 0) {
      out += '-';
      i += kEnDash.size() - 1;  // both are three bytes
    } else {
      out += shown[i];
    }
  }
  if (const size_t point = out.find('.');
      point != std::string::npos && (point + 1 == out.size() || out[point + 1] == 'E'))
    out.erase(point, 1);
  return out;
}

// The keys that type a number under this shift.
bool entry_key(KeyId key, std::string_view shift) {
  if (key >= K::D0 && key <= K::D9) return key <= K::D1 || shift != "F";
  return key == K::Point || key == K::Sign || (key == K::DMS && shift == " ");
}

// The keys whose meaning under this shift gives a value of the operand (not a mode, a
// step of a longer input, or a store).
bool function_key(KeyId key, std::string_view shift) {
  switch (key) {
    case K::Sin: case K::Cos: case K::Tg: case K::Ctg: case K::Ln: case K::Sqrt: case K::Recip:
      return true;
    case K::Log: return shift == "F";
    case K::XPowY: case K::Percent: case K::DMS: return shift == "H";
    default: return false;
  }
}

// The order of the derivative the key evaluates, or -1 when it does not evaluate the formula.
int formula_order(KeyId key, std::string_view shift) {
  if (key == K::Fx || (key == K::Equals && shift == "F")) return 0;
  if (shift == "F" && key == K::D7) return 1;
  if (shift == "F" && key == K::D8) return 2;
  return -1;
}

bool binary_operator(KeyId key, std::string_view shift) {
  switch (key) {
    case K::Plus: case K::Minus: case K::Times: return shift != "F";
    case K::Divide: return true;
    case K::XPowY: return shift != "H";
    case K::Log: case K::Percent: return shift == " ";
    case K::Quad: return shift == "H";
    default: return false;
  }
}

std::string meaning(KeyId key, std::string_view shift) {
  const KeyInfo& info = key_info(key);
  const std::string_view m = shift == "F" ? info.f : shift == "H" ? info.h : info.plain;
  return std::string(m.empty() ? info.plain : m);
}

}  // namespace

bool TForm1::topLevel() const {
  return stack_.level == 1 && stack_.bracketCount == 0 && stack_.pendingOpName == "NOP";
}

TForm1::BeforeKey TForm1::beforeKey() const {
  return {idle(), formulaLineMode(), newNumber_, topLevel(),
          lastKeyWasOperator_ && opJustPressed_ && replaceable_.has_value(), shiftState_};
}

void TForm1::press(KeyId key) {
  const BeforeKey before = beforeKey();
  act(key);
  noteKey(key, before);
}

void TForm1::noteKey(KeyId key, const BeforeKey& b) {
  if (key == K::AC) {
    tape_.clear();
    return;
  }
  if (!b.idle || b.formulaMode || formulaLineMode()) return;  // ignored, or formula text
  if (workerBusy_) return;  // the task's result comes later (noteTaskResult)
  if (errorState_) {
    tape_.clear();  // an error ends the sequence
    return;
  }
  switch (key) {
    case K::Shift: case K::EF: case K::Data: case K::Lse: case K::Sigma: return;
    case K::CE: tape_.drop_number(); return;
    default: break;
  }
  if (entry_key(key, b.shift)) {
    if (b.newNumber && (key == K::Sign || key == K::DMS)) return;  // acts on typed numbers only
    // A number typed with nothing pending begins a new sequence.
    if (b.newNumber && b.topLevel && key != K::Sign) tape_.clear();
    tape_.typing(plain_number_text(panel_.text(PanelControl::StV)));
    return;
  }
  if (key == K::Equals && b.shift == " " && b.topLevel) return;  // nothing pending: nothing done
  const std::string m = meaning(key, b.shift);
  const int order = formula_order(key, b.shift);
  if (order >= 0 && !formulaText_.empty()) {
    static constexpr std::string_view kPrimes[] = {"", "'", "''"};
    const std::string f = order == 0 ? formulaText_ : "(" + formulaText_ + ")" + std::string(kPrimes[order]);
    history_.add({f + " (x = " + history_value_text(cells_.x) + ")", currentOperand()});
  }
  const bool result = (key == K::Equals && b.shift == " " && !b.topLevel) || function_key(key, b.shift) ||
                      (order >= 0 && !formulaText_.empty());
  if (result && topLevel()) {
    tape_.key(m);
    if (order < 0) history_.add({tape_.text(), currentOperand()});
    tape_.carry(history_value_text(currentOperand()));
    return;
  }
  tape_.key(m, b.replacing && binary_operator(key, b.shift));
}

void TForm1::noteTaskResult(const std::string& text, long double value) {
  history_.add({text, value});
  if (topLevel()) tape_.clear();
  tape_.typing(history_value_text(value));
  tape_.end_number();
}

// ---------------------------------------------------------------- values back in

bool TForm1::enterNumber(long double v) {
  if (!idle() || formulaLineMode() || !(std::fabs(v) <= kMaxShown)) return false;
  if (topLevel()) tape_.clear();
  tape_.typing(history_value_text(v));
  tape_.end_number();
  currentOperand() = v;
  OutVar(v);
  OutStack();
  afterRecall();
  replaceable_.reset();
  lastKeyWasOperator_ = false;
  return true;
}

void TForm1::copy() {
  if (formulaLineMode()) {
    host_.set_clipboard_text(formulaText_);
    return;
  }
  if (errorState_ || workerBusy_) return;  // "ERROR", "CALCULATION": no value to copy
  const std::string text = plain_number_text(panel_.text(PanelControl::StV));
  if (read_decimal(text)) host_.set_clipboard_text(text);
}

void TForm1::paste() {
  if (formulaLineMode()) {
    InsertFuncClp();
    return;
  }
  const auto clip = host_.clipboard_text();
  const auto v = clip ? read_decimal(plain_number_text(*clip)) : std::nullopt;
  if (!v || !enterNumber(*v)) host_.error_beep();
}

// ---------------------------------------------------------------- compile errors

void TForm1::noteFormulaError(const std::string& text) {
  formulaError_ = last_formula_error(text);
  formulaLineAtError_ = formulaText_;
  // A text that is not the formula line (a bound from F) has no place on the line to mark.
  if (text != formulaText_) formulaError_->start = -1;
}

std::optional<FormulaError> TForm1::formulaError() const {
  if (!formulaError_ || formulaLineAtError_ != formulaText_) return std::nullopt;
  return formulaError_;
}

}  // namespace kvtf
