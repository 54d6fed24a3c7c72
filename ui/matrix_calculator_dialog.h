// The matrix calculator dialog "KVTFS -> Matrix calculations": three text boxes, the
// selected-matrix radio buttons, the constant, the determinant and trace labels and the
// buttons of TFLSEinv. A click hands the texts to the model, presses its button and shows
// the model's texts again; it computes nothing.
#pragma once

#include <QDialog>

#include "calc/matrix_calculator.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace kvtf {

class MatrixCalculatorDialog : public QDialog {
  Q_OBJECT

 public:
  MatrixCalculatorDialog(TFLSEinv& model, QWidget* parent = nullptr);

  QPlainTextEdit* box(MatrixBox b) const { return boxes_[static_cast<size_t>(b)]; }
  QPushButton* button(std::string_view caption) const;

 private:
  void press(const TFLSEinv::Button& button);
  void show_model();

  TFLSEinv& model_;
  QPlainTextEdit* boxes_[3] = {};
  QRadioButton* radios_[3] = {};
  QLineEdit* constant_ = nullptr;
  QLabel* ld_ = nullptr;
  QLabel* lt_ = nullptr;
  std::vector<QPushButton*> buttons_;
};

}  // namespace kvtf
