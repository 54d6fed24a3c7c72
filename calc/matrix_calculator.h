// The matrix calculator window "KVTFS -> Matrix calculations" without a toolkit: the texts
// of the boxes A, B, C, the constant and the selected matrix go in; button presses change
// the texts, the determinant and trace labels, and raise message boxes through the host.
//
// Every operation reads its operands fresh from the texts and changes nothing unless it
// succeeds: an unreadable matrix, a shape that does not fit, a constant that is no number,
// a singular matrix or an overflow only shows its message (with the error beep).
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "matrix/matrix_lib.h"
#include "platform/host.h"

namespace kvtf {

enum class MatrixBox { A, B, C };

class TFLSEinv {
 public:
  static constexpr std::string_view kCaption = "KVTFS -> Matrix calculations";

  // Selects Gauss elimination for "LSE" (parameter 106 <- 105).
  explicit TFLSEinv(Host& host);

  const std::string& text(MatrixBox box) const { return boxes_[index(box)]; }
  void setText(MatrixBox box, std::string text) { boxes_[index(box)] = std::move(text); }
  const std::string& constant() const { return constant_; }  // E_C
  void setConstant(std::string text) { constant_ = std::move(text); }
  MatrixBox selected() const { return selected_; }            // RB_A, RB_B, RB_C
  void select(MatrixBox box) { selected_ = box; }
  const std::string& LD() const { return ld_; }  // the determinant
  const std::string& LT() const { return lt_; }  // the trace
  // "Close" was pressed: the view closes the window.
  bool closeRequested() const { return closeRequested_; }

  struct Button {
    std::string_view control;  // "MM", "Button7", ...
    std::string_view caption;  // "A*B->C", "Inverse", ...
    void (TFLSEinv::*action)();
  };
  static std::span<const Button> buttons();
  // The button with this caption; false when the window has none.
  bool press(std::string_view caption);

 private:
  static const std::array<Button, 18> kButtons;

  // The buttons, pressed through press().
  void addAB();          // "A+B->C"
  void subtractAB();     // "A-B->C"
  void addScaledAB();    // "A+const*B->C"
  void multiplyAB();     // "A*B->C"
  void decomposeA();     // "LU(A)->B,C"
  void solveAB();        // "LSE": A·x = first column of B, x into C
  void invert();         // "Inverse" of the selected matrix
  void transpose();      // "Transpose"
  void scale();          // "* Const"
  void power();          // "^ Const"
  void determinant();    // "Determinant" into LD
  void trace();          // "Trace" into LT
  void exchangeAB();     // "A<->B"
  void exchangeAC();     // "A<->C"
  void exchangeBC();     // "B<->C"
  void copyC();          // "Copy C": C's text to the clipboard
  void close();          // "Close"
  void help();           // "Help": the help window, modally

  static size_t index(MatrixBox b) { return static_cast<size_t>(b); }
  void fail(std::string_view message);
  std::optional<Matrix> read(MatrixBox box);
  std::optional<long double> readConstant();
  bool finite(std::span<const long double> values);
  std::optional<std::pair<Matrix, Matrix>> readSameShape();
  void exchange(MatrixBox a, MatrixBox b);
  template <class Op>
  void replaceSelected(Op op);

  Host& host_;
  TMatrixLib lib_;
  std::string boxes_[3];
  std::string constant_;
  MatrixBox selected_ = MatrixBox::A;
  std::string ld_, lt_;
  bool closeRequested_ = false;
};

}  // namespace kvtf
