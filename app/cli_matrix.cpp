// `kvtf-cli matrix [--a TEXT] [--b TEXT] [--c TEXT] [--const TEXT] [--select A|B|C] BUTTON...`
// presses the matrix calculator's buttons by caption and prints `message: TEXT` for every
// message box in order, then `== A ==`, `== B ==`, `== C ==` each followed by that box's
// lines, then `LD: TEXT` and `LT: TEXT`.
// `kvtf-cli lse [--jordan] TEXT` puts TEXT into the extended-matrix box, chooses the method,
// presses "Solve", and prints the messages, `== roots ==` with the roots box's lines and
// `determinant: TEXT`.
// A wrong argument prints what is wrong (exit 1) before any button is pressed.
#include "app/cli_matrix.h"

#include <cstdio>
#include <optional>

#include "app/stdio_host.h"
#include "calc/linear_system_window.h"
#include "calc/matrix_calculator.h"
#include "calc/matrix_text.h"

namespace kvtf {
namespace {

void print_box(const char* title, const std::string& text) {
  std::printf("== %s ==\n", title);
  for (std::string_view line : text_lines(text)) std::printf("%.*s\n", static_cast<int>(line.size()), line.data());
}

int fail(const std::string& what) {
  std::fprintf(stderr, "kvtf-cli: %s\n", what.c_str());
  return 1;
}

bool known_button(std::string_view caption) {
  for (const TFLSEinv::Button& b : TFLSEinv::buttons())
    if (b.caption == caption) return true;
  return false;
}

}  // namespace

int run_matrix(const std::vector<std::string>& args) {
  std::string texts[3], constant;
  MatrixBox selected = MatrixBox::A;
  std::vector<std::string> buttons;
  size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--") {
      ++i;
      break;
    }
    if (a.rfind("--", 0) != 0) break;
    if (i + 1 == args.size()) return fail("matrix: " + a + " needs a value");
    const std::string& value = args[++i];
    if (a == "--a") texts[0] = value;
    else if (a == "--b") texts[1] = value;
    else if (a == "--c") texts[2] = value;
    else if (a == "--const") constant = value;
    else if (a == "--select") {
      if (value != "A" && value != "B" && value != "C") return fail("matrix: --select takes A, B or C, not '" + value + "'");
      selected = static_cast<MatrixBox>(value[0] - 'A');
    } else {
      return fail("matrix: unknown option '" + a + "'");
    }
  }
  for (; i < args.size(); ++i) {
    if (!known_button(args[i])) return fail("matrix: no button '" + args[i] + "'");
    buttons.push_back(args[i]);
  }

  StdioHost host;
  TFLSEinv window(host);
  window.setText(MatrixBox::A, texts[0]);
  window.setText(MatrixBox::B, texts[1]);
  window.setText(MatrixBox::C, texts[2]);
  window.setConstant(constant);
  window.select(selected);
  for (const std::string& b : buttons) window.press(b);
  print_box("A", window.text(MatrixBox::A));
  print_box("B", window.text(MatrixBox::B));
  print_box("C", window.text(MatrixBox::C));
  std::printf("LD: %s\nLT: %s\n", window.LD().c_str(), window.LT().c_str());
  return 0;
}

int run_lse(const std::vector<std::string>& args) {
  if (args.empty()) return fail("lse: usage: kvtf-cli lse [--jordan] TEXT");
  bool jordan = false;
  for (size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == "--jordan") jordan = true;
    else if (args[i] != "--") return fail("lse: unknown option '" + args[i] + "'");
  }
  StdioHost host;
  std::vector<long double> kept;
  TFLSE window(host, kept);
  if (jordan) window.press("JORDAN");
  window.setMA(args.back());
  window.press("Solve");
  print_box("roots", window.MR());
  std::printf("determinant: %s\n", window.L1().c_str());
  return 0;
}

}  // namespace kvtf
