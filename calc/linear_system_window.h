// The linear-system window "KVTFS2  ->  LSE  (AX=B)" without a toolkit: the extended
// matrix [A | b] as text, the method and the two check boxes go in; "Solve" writes the
// roots (one per line) and the determinant, or shows a message; the roots of the last
// successful solve are kept by the calculator (they outlive the window) and go to Xs and
// Ys when the window closes (TForm1 does that).
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "matrix/matrix_lib.h"
#include "platform/host.h"

namespace kvtf {

class TFLSE {
 public:
  static constexpr std::string_view kCaption = "KVTFS2  ->  LSE  (AX=B)";
  enum class Method { Gauss, Jordan };

  // Selects Gauss (parameter 106 <- 105), as the "GAUSS" button starts selected.
  // `keptRoots`: the roots of the last successful solve, held by the calculator.
  TFLSE(Host& host, std::vector<long double>& keptRoots);

  const std::string& MA() const { return ma_; }  // the extended matrix
  void setMA(std::string text);
  // The insertion point in MA, in bytes; "Paste A" inserts there.
  size_t caret() const { return caret_; }
  void setCaret(size_t offset) { caret_ = std::min(offset, ma_.size()); }
  const std::string& MR() const { return mr_; }  // the roots
  const std::string& L1() const { return l1_; }  // the determinant
  Method method() const { return method_; }
  bool rootsToXs() const { return toXs_; }  // CBX
  bool rootsToYs() const { return toYs_; }  // CBY
  void setRootsToXs(bool on) { toXs_ = on; }
  void setRootsToYs(bool on) { toYs_ = on; }
  bool closeRequested() const { return closeRequested_; }

  struct Button {
    std::string_view control;
    std::string_view caption;
    void (TFLSE::*action)();
  };
  static std::span<const Button> buttons();
  // The button with this caption; false when the window has none.
  bool press(std::string_view caption);

 private:
  static const std::array<Button, 6> kButtons;

  // The buttons, pressed through press().
  void selectGauss();   // "GAUSS": parameter 106 <- 105
  void selectJordan();  // "JORDAN": parameter 106 <- 104
  void solve();         // "Solve"
  void pasteA();        // "Paste A"
  void help();          // "Help"
  void close();         // "Close"

  void fail(std::string_view message);

  Host& host_;
  TMatrixLib lib_;
  std::vector<long double>& kept_;
  std::string ma_, mr_, l1_;
  size_t caret_ = 0;
  Method method_ = Method::Gauss;
  bool toXs_ = false, toYs_ = false;
  bool closeRequested_ = false;
};

}  // namespace kvtf
