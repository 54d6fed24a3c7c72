// Editing the formula line as far as the list and M keys need it: text appended at the
// insertion point, the point moved, a character deleted; LF shows the text before the point.
#include "calc/tform1.h"

namespace kvtf {

void TForm1::showFormulaLine() {
  panel_.set(PanelControl::LF, formulaText_.substr(0, static_cast<size_t>(formulaCursor_)));
}

void TForm1::AddFunction(std::string_view text) {
  formulaText_.insert(static_cast<size_t>(formulaCursor_), text);
  formulaCursor_ += static_cast<int>(text.size());
  showFormulaLine();
}

// The first character always stays shown.
void TForm1::ViewerL() {
  if (formulaCursor_ <= 1) return;
  --formulaCursor_;
  showFormulaLine();
}

void TForm1::ViewerR() {
  if (formulaCursor_ >= static_cast<int>(formulaText_.size())) return;
  ++formulaCursor_;
  showFormulaLine();
}

void TForm1::DelFuncSymbol() {
  if (formulaCursor_ <= 0) return;
  formulaText_.erase(static_cast<size_t>(formulaCursor_ - 1), 1);
  --formulaCursor_;
  showFormulaLine();
}

}  // namespace kvtf
