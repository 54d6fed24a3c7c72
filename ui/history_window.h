// The history window: every result with what produced it, newest last. Enter or a double
// click puts the chosen value back into the display as a typed number and closes the
// window; Ctrl+C or "Copy" copies the chosen lines, "Copy all" every line.
#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;

namespace kvtf {

class TForm1;

class HistoryWindow : public QDialog {
  Q_OBJECT

 public:
  static constexpr const char* kTitle = "History";

  HistoryWindow(TForm1& form, QWidget* parent = nullptr);

  QListWidget* list() const { return list_; }

  // The value of `row` into the calculator's display; the window closes when it was taken.
  void use(int row);
  void copy_chosen();
  void copy_all();

 private:
  TForm1& form_;
  QListWidget* list_;
  QPushButton* use_button_;
};

}  // namespace kvtf
