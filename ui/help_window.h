// A read-only text window titled "Help", in a fixed-width font so the tables line up.
#pragma once

#include <QDialog>
#include <string>

namespace kvtf {

class HelpWindow : public QDialog {
  Q_OBJECT

 public:
  HelpWindow(const std::string& text, QWidget* parent = nullptr);
};

// Shows a help window for `text` that closes itself (not modal, so the window it explains
// stays usable).
void show_help(const std::string& text, QWidget* parent);

}  // namespace kvtf
