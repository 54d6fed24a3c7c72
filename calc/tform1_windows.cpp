// The linear-system key and the windows it opens: plain the linear-system window, F the
// matrix calculator (the shift returns to " " after it), H nothing. Each window is made
// for one opening and shown modally by the host; closing the linear-system window copies
// the kept roots into Ys and Xs as its check boxes say.
#include <algorithm>

#include "calc/calculator_windows.h"
#include "calc/linear_system_window.h"
#include "calc/matrix_calculator.h"
#include "calc/matrix_messages.h"
#include "calc/tform1.h"

namespace kvtf {

using C = PanelControl;

void TForm1::windowKey(char shift) {
  if (!idle()) return;
  if (shift == ' ') {
    openLinearSystem();
  } else if (shift == 'F') {
    openMatrixCalculator();
    setShift(" ");
  }
}

bool TForm1::openWindow(std::string_view name) {
  if (name == window_name::kMatrix) {
    openMatrixCalculator();
    return true;
  }
  if (name == window_name::kLinearSystem) {
    openLinearSystem();
    return true;
  }
  return false;
}

void TForm1::openMatrixCalculator() {
  TFLSEinv window(host_);
  matrixWindow_ = &window;
  host_.open_window(window_name::kMatrix);
  matrixWindow_ = nullptr;
}

void TForm1::openLinearSystem() {
  TFLSE window(host_, keptRoots_);
  lseWindow_ = &window;
  host_.open_window(window_name::kLinearSystem);
  lseWindow_ = nullptr;
  copyKeptRoots(window);
}

// The lists hold 1000 elements: more roots are cut, and the user is told.
void TForm1::copyKeptRoots(const TFLSE& window) {
  if (keptRoots_.empty() || (!window.rootsToXs() && !window.rootsToYs())) return;
  const std::span<const long double> roots(keptRoots_.data(),
                                           std::min<size_t>(keptRoots_.size(), BrowsedList<long double>::kCapacity));
  if (window.rootsToYs()) storeDataList(true, roots);
  if (window.rootsToXs()) storeDataList(false, roots);
  if (roots.size() < keptRoots_.size()) host_.message_box(TFLSE::kCaption, matrix_message::kRootsCut);
}

}  // namespace kvtf
