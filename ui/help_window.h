// A help window: a title and a read-only text with a Close button, shown modally.
#pragma once

#include <QDialog>

namespace kvtf {

class HelpWindow : public QDialog {
  Q_OBJECT

 public:
  HelpWindow(const QString& name, const QString& title, const QString& text, QWidget* parent = nullptr);
};

// The help texts of the matrix windows (HTML).
QString matrix_calculator_help();
QString linear_system_help();

}  // namespace kvtf
