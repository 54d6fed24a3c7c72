// The data window "KVTFS2  ->  Data (F, Xs, Ys)" and the function window "Define function":
// Qt views of TFdata and TFuncPC. They copy the texts into the model on Save and show the
// model's texts; the models do the reading and storing.
#pragma once

#include <QDialog>
#include <array>
#include <memory>

#include "calc/data_window.h"
#include "calc/function_window.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace kvtf {

class DataDialog : public QDialog {
  Q_OBJECT

 public:
  DataDialog(TForm1& form, Host& host, QWidget* parent = nullptr);

  QPlainTextEdit* memo(TFdata::Memo memo) const { return memos_[static_cast<int>(memo)]; }
  QLineEdit* parameter(int index) const { return parameters_[index]; }
  QLabel* position(TFdata::Memo memo) const { return labels_[static_cast<int>(memo)]; }

 public slots:
  void save();
  void help();
  void defineFunction();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void showCaret(TFdata::Memo memo);

  TForm1& form_;
  Host& host_;
  TFdata model_;
  std::array<QPlainTextEdit*, 3> memos_{};
  std::array<QLabel*, 3> labels_{};
  std::array<QLineEdit*, 7> parameters_{};
};

class FunctionDialog : public QDialog {
  Q_OBJECT

 public:
  FunctionDialog(TForm1& form, Host& host, QWidget* parent = nullptr);

  QPlainTextEdit* text() const { return text_; }

 public slots:
  void save();
  void help();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  TFuncPC model_;
  QPlainTextEdit* text_;
};

}  // namespace kvtf
