// The calculator's other windows by name, as the Data key, the Help menu and
// `kvtf --screenshot --window NAME` open them: "data", "function", "help-data",
// "help-function".
#pragma once

#include <QDialog>
#include <memory>
#include <string_view>

#include "calc/tform1.h"
#include "platform/host.h"

namespace kvtf {

// The window, not yet shown; nothing for an unknown name.
std::unique_ptr<QDialog> make_window(std::string_view name, TForm1& form, Host& host, QWidget* parent);

// Opens the named window as the calculator does: the dialogs modally, a help window beside
// the window it explains.
void open_window(std::string_view name, TForm1& form, Host& host, QWidget* parent);

// The names make_window knows, for messages.
const char* window_names();

}  // namespace kvtf
