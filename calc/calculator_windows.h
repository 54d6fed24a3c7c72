// The names of the calculator's windows, as the host opens them (Host::open_window) and as
// `kvtf --window` names them.
#pragma once

#include <string_view>

namespace kvtf::window_name {

inline constexpr std::string_view kMatrix = "matrix";            // TFLSEinv
inline constexpr std::string_view kLinearSystem = "lse";         // TFLSE
inline constexpr std::string_view kMatrixHelp = "matrix-help";
inline constexpr std::string_view kLinearSystemHelp = "lse-help";
inline constexpr std::string_view kData = "data";          // TFdata
inline constexpr std::string_view kFunction = "function";  // TFuncPC
inline constexpr std::string_view kDataHelp = "data-help";
inline constexpr std::string_view kFunctionHelp = "function-help";
inline constexpr std::string_view kPlot = "plot";
inline constexpr std::string_view kHistory = "history";
inline constexpr std::string_view kKeyboardHelp = "keyboard-help";

}  // namespace kvtf::window_name
