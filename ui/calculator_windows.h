// The dialogs of the calculator's windows by name (calc/calculator_windows.h): what the
// Qt host shows for Host::open_window and what `kvtf --window` renders.
#pragma once

#include <QDialog>
#include <memory>
#include <span>
#include <string_view>

namespace kvtf {

class TForm1;

// Every name a dialog exists for.
std::span<const std::string_view> calculator_window_names();

// The dialog of `name`, made for one showing, over the open model of that window; nullptr
// for an unknown name, or when the window's model is not open in `form`.
std::unique_ptr<QDialog> make_calculator_window(TForm1& form, std::string_view name, QWidget* parent);

}  // namespace kvtf
