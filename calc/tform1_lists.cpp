// The left block of keys (M, Xs, Ys, XsYs), dispatched by sigma and formula-line mode; the
// Xs and Ys lists (enter, recall, exchange, clear, removal by clear entry, XsYs) and the F
// list of formula texts. Keys go in; the lists, their indicators and engine copies come out.
#include <string>

#include "calc/tform1.h"

namespace kvtf {

using C = PanelControl;

namespace {

std::string numbered(std::string_view prefix, int n) { return std::string(prefix) + std::to_string(n); }

// The engine sees an empty list as one element holding 0. The array keeps its block
// while the count stays, and the variable's cell always gets the current pointer.
void copy_to_engine(std::span<const long double> values, LengthPrefixedArray<Extended10>& array,
                    Extended10*& data) {
  array.resize(values.empty() ? 1 : values.size());
  if (values.empty()) array[0] = 0.0L;
  for (size_t i = 0; i < values.size(); ++i) array[i] = values[i];
  data = array.data();
}

}  // namespace

void TForm1::dataKey(KeyId key, char shift) {
  if (!idle()) return;
  if (formulaLineMode() && formulaLineDataKey(key)) return;
  using K = KeyId;
  if (key == K::XsYs) return XsYs(shift);
  if (sigmaMode_ == 's') return statisticKey(key);
  switch (key) {
    case K::XToM: case K::MToX: case K::MXchX: case K::XPlusM: return mKey(key);
    case K::XsE: return listEnter(false);
    case K::XsR: return listRecall(false);
    case K::XsX: return listExchange(false);
    case K::XsC: return listClear(false);
    case K::YsE: return listEnter(true);
    case K::YsR: return listRecall(true);
    case K::YsX: return listExchange(true);
    case K::YsC: return listClear(true);
    default: return;
  }
}

// The keys that edit the formula line or the F list instead; false for the keys that act
// as outside formula-line mode.
bool TForm1::formulaLineDataKey(KeyId key) {
  const bool sigma = sigmaMode_ == 's';
  auto append = [this](std::string_view text) {
    AddFunction(text);
    setShift(" ");
    return true;
  };
  using K = KeyId;
  switch (key) {
    case K::XToM: ViewerL(); return true;
    case K::MToX: ViewerR(); return true;
    case K::MXchX: DelFuncSymbol(); return true;
    case K::XPlusM: return append("Xs[]");
    case K::XsYs: return append("Ys[]");
    default: break;
  }
  if (sigma) {
    switch (key) {
      case K::XsE: return append("avr(Xs)");
      case K::YsE: return append("sum(Xs)");
      case K::YsR: return append("sumq(Xs)");
      case K::YsX: return true;  // no effect
      default: return false;     // the other statistics are computed as outside
    }
  }
  switch (key) {
    case K::XsE: fEnter(); return true;
    case K::XsR: fRecall(); return true;
    case K::XsX: fExchange(); return true;
    case K::XsC: fClear(); return true;
    default: return false;  // the Ys keys act as outside
  }
}

// ---------------------------------------------------------------- Xs and Ys

void TForm1::showListIndicator(bool ys, int number) {
  panel_.set(ys ? C::StSy : C::StS, numbered(ys ? "Ys:" : "Xs:", number));
}

// The counts, or blanks for an empty list.
void TForm1::showListCounts() {
  for (bool ys : {false, true}) {
    if (dataList(ys).empty())
      panel_.set(ys ? C::StSy : C::StS, "   ");
    else
      showListIndicator(ys, dataList(ys).count());
  }
}

void TForm1::CopyToRSD() { copy_to_engine(xsList_.values(), cells_.xs_list, cells_.xs_data); }
void TForm1::CopyToRSyD() { copy_to_engine(ysList_.values(), cells_.ys_list, cells_.ys_data); }
void TForm1::copyList(bool ys) { ys ? CopyToRSyD() : CopyToRSD(); }

void TForm1::listEnter(bool ys) {
  showListIndicator(ys, dataList(ys).enter(currentOperand()));
  keepStoredOperand();
  copyList(ys);
}

void TForm1::listRecall(bool ys) {
  const auto index = dataList(ys).recall();
  if (!index) return;
  const long double v = dataList(ys)[*index];
  currentOperand() = v;
  OutVar(v);
  OutStack();
  showListIndicator(ys, *index);
  afterRecall();
}

// After an operator the recalled value counts as a typed operand, so the next operator
// reduces it; digits typed now begin a fresh number.
void TForm1::afterRecall() {
  NewNum();
  entryText_ = " 0.";
  insertPos_ = 3;
  newNumber_ = stack_.pendingOpName == "NOP";
  opJustPressed_ = false;
}

void TForm1::listExchange(bool ys) {
  const auto old = dataList(ys).exchange(currentOperand());
  if (!old) return;
  setCurrentOperand(*old);
  OutVar(*old);
  copyList(ys);
  startNewNumber();
  // The element taken out is an operand like a recalled one.
  resultShown_ = true;
  opJustPressed_ = false;
}

void TForm1::listClear(bool ys) {
  dataList(ys).clear();
  panel_.set(ys ? C::StSy : C::StS, "  ");
  copyList(ys);
}

// Clear entry after a recall: the recalled Xs and Ys elements leave their lists.
bool TForm1::removeRecalled() {
  bool removed = false;
  for (bool ys : {false, true}) {
    auto& list = dataList(ys);
    if (!list.remove_recalled()) continue;
    removed = true;
    if (list.empty())
      panel_.set(ys ? C::StSy : C::StS, "   ");
    else
      showListIndicator(ys, list.count());
    copyList(ys);
  }
  return removed;
}

void TForm1::XsYs(char shift) {
  if (shift == 'F') {
    setShift(" ");
    tabulateFormula();
    return;
  }
  xsList_.swap(ysList_);
  xsList_.end_browsing();
  ysList_.end_browsing();
  showListCounts();
  CopyToRSD();
  CopyToRSyD();
}

// ---------------------------------------------------------------- F, the formula texts

void TForm1::fEnter() {
  if (formulaText_.empty()) return;
  panel_.set(C::StFS, numbered("F", fList_.enter(formulaText_)));
}

void TForm1::fRecall() {
  const auto index = fList_.recall();
  if (!index) return;
  formulaText_ = fList_[*index];
  formulaCursor_ = static_cast<int>(formulaText_.size());
  showFormulaLine();
  panel_.set(C::StFS, numbered("F", *index));
}

void TForm1::fExchange() {
  const auto old = fList_.exchange(formulaText_);
  if (!old) return;
  formulaText_ = *old;
  formulaCursor_ = static_cast<int>(formulaText_.size());
  showFormulaLine();
}

void TForm1::fClear() {
  fList_.clear();
  panel_.set(C::StFS, "  ");
}

// Clear entry after a recall in formula-line mode. F[0] mirrors the formula text, so the
// formula text follows the new first element.
void TForm1::fRemoveRecalled() {
  fList_.remove_recalled();
  formulaText_ = fList_.empty() ? std::string() : fList_[0];
  formulaCursor_ = static_cast<int>(formulaText_.size());
  showFormulaLine();
  panel_.set(C::StFS, fList_.empty() ? "  " : numbered("F", fList_.count()));
}

// All clear: browsing ends everywhere; the indicators of the current mode show the counts.
void TForm1::closeListEntries(bool wasError) {
  xsList_.end_browsing();
  ysList_.end_browsing();
  fList_.end_browsing();
  if (!formulaLineMode()) {
    showListCounts();
    return;
  }
  panel_.set(C::StFS, fList_.empty() ? "  " : numbered("F", fList_.count() - 1));
  if (!wasError) {
    formulaText_.clear();
    formulaCursor_ = 0;
  }
  showFormulaLine();
}

}  // namespace kvtf
