// One table from window names to the dialogs that show them.
#include "ui/calculator_windows.h"

#include <array>

#include "calc/calculator_windows.h"
#include "calc/help_texts.h"
#include "calc/keyboard_help.h"
#include "calc/tform1.h"
#include "ui/data_dialog.h"
#include "ui/help_window.h"
#include "ui/history_window.h"
#include "ui/linear_system_dialog.h"
#include "ui/matrix_calculator_dialog.h"
#include "ui/plot_window.h"

namespace kvtf {
namespace {

// The lambdas below capture nothing, so each converts to this plain function pointer and the whole
// table can be one constant array.
struct WindowRow {
  std::string_view name;
  std::unique_ptr<QDialog> (*make)(TForm1& form, QWidget* parent);
};

// The order of the rows is the order calculator_window_names reports.
const std::array kWindows{
    WindowRow{window_name::kMatrix,
              [](TForm1& form, QWidget* parent) -> std::unique_ptr<QDialog> {
                // The matrix and linear system dialogs need their model open in form; without it
                // the caller gets nullptr, just as for an unknown name.
                if (!form.matrixCalculator()) return nullptr;
                return std::make_unique<MatrixCalculatorDialog>(*form.matrixCalculator(), parent);
              }},
    WindowRow{window_name::kLinearSystem,
              [](TForm1& form, QWidget* parent) -> std::unique_ptr<QDialog> {
                if (!form.linearSystemWindow()) return nullptr;
                return std::make_unique<LinearSystemDialog>(*form.linearSystemWindow(), parent);
              }},
    WindowRow{window_name::kMatrixHelp,
              [](TForm1&, QWidget* parent) -> std::unique_ptr<QDialog> {
                return std::make_unique<HelpWindow>(QStringLiteral("HelpMatrixCalc"),
                                                    QStringLiteral("Help: matrix calculations"),
                                                    matrix_calculator_help(), parent);
              }},
    WindowRow{window_name::kLinearSystemHelp,
              [](TForm1&, QWidget* parent) -> std::unique_ptr<QDialog> {
                return std::make_unique<HelpWindow>(QStringLiteral("HelpLSE"),
                                                    QStringLiteral("Help: systems of linear equations"),
                                                    linear_system_help(), parent);
              }},
    WindowRow{window_name::kData,
              [](TForm1& form, QWidget* parent) -> std::unique_ptr<QDialog> {
                return std::make_unique<DataDialog>(form, form.host(), parent);
              }},
    WindowRow{window_name::kFunction,
              [](TForm1& form, QWidget* parent) -> std::unique_ptr<QDialog> {
                return std::make_unique<FunctionDialog>(form, form.host(), parent);
              }},
    WindowRow{window_name::kDataHelp,
              [](TForm1&, QWidget* parent) -> std::unique_ptr<QDialog> {
                return plain_help_window(data_help_text(), parent);
              }},
    WindowRow{window_name::kFunctionHelp,
              [](TForm1&, QWidget* parent) -> std::unique_ptr<QDialog> {
                return plain_help_window(function_help_text(), parent);
              }},
    WindowRow{window_name::kPlot,
              [](TForm1& form, QWidget* parent) -> std::unique_ptr<QDialog> {
                auto plot = std::make_unique<PlotWindow>(form, parent);
                plot->canvas()->complete();  // a picture taken at once shows the whole curve
                return plot;
              }},
    WindowRow{window_name::kHistory,
              [](TForm1& form, QWidget* parent) -> std::unique_ptr<QDialog> {
                return std::make_unique<HistoryWindow>(form, parent);
              }},
    WindowRow{window_name::kKeyboardHelp,
              [](TForm1&, QWidget* parent) -> std::unique_ptr<QDialog> {
                return plain_help_window(keyboard_help_text(), parent);
              }},
};

// Built once, at static initialisation, from kWindows, so the names always follow the table and
// the span handed out stays valid for the program's whole run.
const std::array kNames = [] {
  std::array<std::string_view, kWindows.size()> names{};
  for (size_t i = 0; i < kWindows.size(); ++i) names[i] = kWindows[i].name;
  return names;
}();

}  // namespace

std::span<const std::string_view> calculator_window_names() { return kNames; }

// A linear search by name; the first matching row wins, so a row repeating an earlier name could
// never be reached. An unknown name falls through to nullptr.
std::unique_ptr<QDialog> make_calculator_window(TForm1& form, std::string_view name, QWidget* parent) {
  for (const WindowRow& w : kWindows)
    if (w.name == name) return w.make(form, parent);
  return nullptr;
}

}  // namespace kvtf
