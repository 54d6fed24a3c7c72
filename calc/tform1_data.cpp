// What the data and function windows store into the calculator: the F list and the
// formula line, the Xs and Ys lists with their indicators and engine copies, and the
// definition list, after which the formula is compiled again.
#include <string>

#include "calc/tform1.h"

namespace kvtf {

using C = PanelControl;

void TForm1::storeFormulaList(const std::vector<std::string>& texts) {
  fList_.assign(texts);
  formulaText_ = fList_.empty() ? std::string() : fList_[0];
  formulaCursor_ = static_cast<int>(formulaText_.size());
  staleMain_ = staleD1_ = staleD2_ = staleD3_ = true;
  if (fList_.empty()) {
    FreeFunc(fMain_);
    panel_.set(C::StFx, "");
    panel_.set(C::LF, "");
    panel_.set(C::StFS, "  ");
    return;
  }
  panel_.set(C::StFS, "F" + std::to_string(fList_.count()));
  panel_.set(C::StFx, "f(x)");
  panel_.set(C::LF, formulaText_);
  SetFunction(1);
}

void TForm1::storeDataList(bool ys, std::span<const long double> values, std::optional<int> cursor) {
  dataList(ys).assign(values, cursor);
  if (dataList(ys).empty())
    panel_.set(ys ? C::StSy : C::StS, "  ");
  else
    showListIndicator(ys, dataList(ys).count());
  copyList(ys);
}

void TForm1::storeDefinitions(std::vector<std::string> entries) {
  definitions_ = std::move(entries);
  // Formulas compiled before keep the bodies they call; the formula line's take the new ones.
  staleMain_ = staleD1_ = staleD2_ = staleD3_ = true;
  if (!formulaText_.empty()) SetFunction(1);
}

}  // namespace kvtf
