// A help window: a title and a read-only text with a Close button, shown modally.
#pragma once

#include <QDialog>
#include <memory>
#include <string>

namespace kvtf {

class HelpWindow : public QDialog {
  Q_OBJECT

 public:
  HelpWindow(const QString& name, const QString& title, const QString& text, QWidget* parent = nullptr);
};

// A help window over a plain text, kept as written in a fixed-width font so its tables
// line up; `show_help` shows one that deletes itself when closed.
std::unique_ptr<HelpWindow> plain_help_window(const std::string& text, QWidget* parent);
void show_help(const std::string& text, QWidget* parent);

// The help texts of the matrix windows (HTML).
QString matrix_calculator_help();
QString linear_system_help();

}  // namespace kvtf
