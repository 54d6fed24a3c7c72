// The operations of the linear-system window: the method buttons set the solver's
// parameter, "Solve" reads [A | b] and writes the roots and the determinant, "Paste A"
// inserts the clipboard's text at the caret.
//
// A failed solve (unreadable text, singular matrix, roots out of range) leaves the roots box and
// the determinant label empty and keeps no roots, so that what closing copies into Xs and
// Ys is always what the window shows.
#include "calc/linear_system_window.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <stdexcept>

#include "calc/calculator_windows.h"
#include "calc/general_format.h"
#include "calc/masked_action.h"
#include "calc/matrix_messages.h"
#include "calc/matrix_text.h"
#include "numeric/math_lib.h"

namespace kvtf {

namespace msg = matrix_message;

const std::array<TFLSE::Button, 6> TFLSE::kButtons{{
    {"RBG", "GAUSS", &TFLSE::selectGauss},
    {"RBJ", "JORDAN", &TFLSE::selectJordan},
    {"BS", "Solve", &TFLSE::solve},
    {"Button1", "Paste A", &TFLSE::pasteA},
    {"BH", "Help", &TFLSE::help},
    {"BC", "Close", &TFLSE::close},
}};

TFLSE::TFLSE(Host& host, std::vector<long double>& keptRoots) : host_(host), kept_(keptRoots) {
  selectGauss();
}

std::span<const TFLSE::Button> TFLSE::buttons() { return kButtons; }

// Faults masked and a system too large for the memory refused (run_masked).
bool TFLSE::press(std::string_view caption) {
  for (const Button& b : kButtons) {
    if (b.caption == caption) {
      run_masked([&] { (this->*b.action)(); }, [&] { fail(msg::kMemory); });
      return true;
    }
  }
  return false;
}

void TFLSE::setMA(std::string text) {
  ma_ = std::move(text);
  caret_ = std::min(caret_, ma_.size());
}

void TFLSE::fail(std::string_view message) {
  host_.error_beep();
  host_.message_box(kCaption, message);
}

void TFLSE::selectGauss() {
  method_ = Method::Gauss;
  TMathLib::SetParameter(MathParam::LinearMethod, MathParam::GaussBackSubstitution);
}

void TFLSE::selectJordan() {
  method_ = Method::Jordan;
  TMathLib::SetParameter(MathParam::LinearMethod, MathParam::GaussJordan);
}

void TFLSE::solve() {
  mr_.clear();
  l1_.clear();
  kept_.clear();
  auto system = read_linear_system(ma_);
  if (!system) return fail(msg::kInput);
  long double det = 0;
  const auto x = lib_.SolveLinear(std::move(system->a), std::move(system->b), det);
  if (!x) return fail(msg::kSingular);
  if (!std::all_of(x->begin(), x->end(), [](long double v) { return std::isfinite(v); }))
    return fail(msg::kOverflow);
  mr_ = column_text(*x);
  // A determinant beyond the extended range shows as INF; the roots are good all the same.
  l1_ = format_general(det);
  kept_ = *x;
}

void TFLSE::pasteA() {
  const auto clip = host_.clipboard_text();
  if (!clip) return;
  std::string text;
  for (size_t i = 0; i < clip->size(); ++i) {
    if ((*clip)[i] == '\r' && i + 1 < clip->size() && (*clip)[i + 1] == '\n') continue;
    text += (*clip)[i];
  }
  ma_.insert(caret_, text);
  caret_ += text.size();
}

void TFLSE::help() { host_.open_window(window_name::kLinearSystemHelp); }
void TFLSE::close() { closeRequested_ = true; }

}  // namespace kvtf
