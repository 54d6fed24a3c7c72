// The linear-system dialog "KVTFS2  ->  LSE  (AX=B)": the extended matrix, the roots, the
// determinant, the method radio buttons, the check boxes and the buttons of TFLSE. A click
// hands the text, caret and boxes to the model, presses its button and shows the model
// again; it computes nothing.
#pragma once

#include <QDialog>
#include <vector>

#include "calc/linear_system_window.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace kvtf {

class LinearSystemDialog : public QDialog {
  Q_OBJECT

 public:
  LinearSystemDialog(TFLSE& model, QWidget* parent = nullptr);

 private:
  void press(const TFLSE::Button& button);
  void show_model();

  TFLSE& model_;
  QPlainTextEdit* ma_ = nullptr;
  QPlainTextEdit* mr_ = nullptr;
  QLabel* l1_ = nullptr;
  QRadioButton* gauss_ = nullptr;
  QRadioButton* jordan_ = nullptr;
  QCheckBox* to_xs_ = nullptr;
  QCheckBox* to_ys_ = nullptr;
};

}  // namespace kvtf
