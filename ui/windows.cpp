/*
 * Builds the calculator's secondary windows by name and opens them: the data and function dialogs
 * run modally, while help windows stay open alongside and delete themselves when closed.
 */
#include "ui/windows.h"

#include "calc/help_texts.h"
#include "ui/data_dialog.h"
#include "ui/help_window.h"

namespace kvtf {

std::unique_ptr<QDialog> make_window(std::string_view name, TForm1& form, Host& host, QWidget* parent) {
  if (name == "data") return std::make_unique<DataDialog>(form, host, parent);
  if (name == "function") return std::make_unique<FunctionDialog>(form, host, parent);
  if (name == "help-data") return std::make_unique<HelpWindow>(data_help_text(), parent);
  if (name == "help-function") return std::make_unique<HelpWindow>(function_help_text(), parent);
  return nullptr;
}

void open_window(std::string_view name, TForm1& form, Host& host, QWidget* parent) {
  std::unique_ptr<QDialog> window = make_window(name, form, host, parent);
  if (!window) return;
  if (name.starts_with("help-")) {
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Releasing hands ownership to Qt, which deletes the window on close; otherwise the unique_ptr
    // would destroy it on return.
    window.release()->show();
    return;
  }
  // Blocks until the dialog closes, then the unique_ptr deletes it.
  window->exec();
}

// Must list the same names make_window accepts.
const char* window_names() { return "data, function, help-data, help-function"; }

}  // namespace kvtf
