// The operations of the matrix calculator window: read the operand texts, check shapes,
// call the matrix routines, write the result text; any failure shows its message and
// leaves every text and label as it was.
#include "calc/matrix_calculator.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <new>
#include <stdexcept>

#include "calc/calculator_windows.h"
#include "calc/general_format.h"
#include "calc/masked_action.h"
#include "calc/matrix_messages.h"
#include "calc/matrix_text.h"
#include "calc/numeric_task.h"
#include "numeric/math_lib.h"

namespace kvtf {

namespace msg = matrix_message;

using T = TFLSEinv;

// press looks buttons up by caption in this order, and buttons() returns this same order. The
// control names are carried for whoever builds the window.
const std::array<TFLSEinv::Button, 18> TFLSEinv::kButtons{{
    {"AM", "A+B->C", &T::addAB},
    {"SM", "A-B->C", &T::subtractAB},
    {"Button9", "A+const*B->C", &T::addScaledAB},
    {"MM", "A*B->C", &T::multiplyAB},
    {"Button4", "LU(A)->B,C", &T::decomposeA},
    {"Button10", "LSE", &T::solveAB},
    {"Button7", "Inverse", &T::invert},
    {"Button6", "Transpose", &T::transpose},
    {"Button2", "* Const", &T::scale},
    {"Button8", "^ Const", &T::power},
    {"Button5", "Determinant", &T::determinant},
    {"Button3", "Trace", &T::trace},
    {"xchAB", "A<->B", &T::exchangeAB},
    {"xchAC", "A<->C", &T::exchangeAC},
    {"xchBC", "B<->C", &T::exchangeBC},
    {"Button1", "Copy C", &T::copyC},
    {"BC", "Close", &T::close},
    {"BH", "Help", &T::help},
}};

namespace {

// Only spaces and tabs are removed from the ends. A newline around the constant stays and is
// passed on to read_decimal.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

// This sets the same linear-method parameter that the method buttons of TFLSE set, here always to
// Gauss back-substitution.
TFLSEinv::TFLSEinv(Host& host) : host_(host) {
  TMathLib::SetParameter(MathParam::LinearMethod, MathParam::GaussBackSubstitution);
}

std::span<const TFLSEinv::Button> TFLSEinv::buttons() { return kButtons; }

// Faults masked and a result too large for the memory refused (run_masked).
bool TFLSEinv::press(std::string_view caption) {
  // The first button with an equal caption runs. A false result means no button has that caption
  // and nothing ran.
  for (const Button& b : kButtons) {
    if (b.caption == caption) {
      // The action runs through its member pointer inside run_masked. bad_alloc and length_error
      // end it with the memory message, and any box already written keeps its new text.
      run_masked([&] { (this->*b.action)(); }, [&] { fail(msg::kMemory); });
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------- operands

void TFLSEinv::fail(std::string_view message) {
  host_.error_beep();
  host_.message_box(kCaption, message);
}

// When the text can't be read, the message is already shown and nullopt is returned, so callers
// simply return.
std::optional<Matrix> TFLSEinv::read(MatrixBox box) {
  auto m = read_matrix(text(box));
  if (!m) fail(msg::kInput);
  return m;
}

// The constant box is trimmed of blanks and tabs before it is read. A failure shows the constant
// message.
std::optional<long double> TFLSEinv::readConstant() {
  const auto c = read_decimal(trimmed(constant_));
  if (!c) fail(msg::kConstant);
  return c;
}

// With the UI thread's faults masked, an overflow shows as infinities (or NaN from them).
bool TFLSEinv::finite(std::span<const long double> values) {
  // Checking stops at the first infinity or NaN, so one overflow gives exactly one message.
  for (long double v : values) {
    if (!std::isfinite(v)) {
      fail(msg::kOverflow);
      return false;
    }
  }
  return true;
}

// B is read only once A has been read, so a bad A gives one message and not two. Shapes are
// compared only after both are read.
std::optional<std::pair<Matrix, Matrix>> TFLSEinv::readSameShape() {
  auto a = read(MatrixBox::A);
  if (!a) return std::nullopt;
  auto b = read(MatrixBox::B);
  if (!b) return std::nullopt;
  if (!a->same_shape(*b)) {
    fail(msg::kDimensions);
    return std::nullopt;
  }
  return std::pair{std::move(*a), std::move(*b)};
}

// ---------------------------------------------------------------- A and B into C

void TFLSEinv::addAB() {
  const auto ab = readSameShape();
  if (!ab) return;
  // C is written only when every element is finite. On overflow it keeps its old text.
  const Matrix c = lib_.MatAdd(ab->first, ab->second);
  if (finite(c.elements())) setText(MatrixBox::C, matrix_text(c));
}

void TFLSEinv::subtractAB() {
  const auto ab = readSameShape();
  if (!ab) return;
  const Matrix c = lib_.MatSub(ab->first, ab->second);
  if (finite(c.elements())) setText(MatrixBox::C, matrix_text(c));
}

void TFLSEinv::addScaledAB() {
  const auto ab = readSameShape();
  if (!ab) return;
  // The constant is read after the shapes check, so a matrix fault is reported before a constant
  // fault.
  const auto k = readConstant();
  if (!k) return;
  const Matrix c = lib_.MatAddScaled(ab->first, ab->second, *k);
  if (finite(c.elements())) setText(MatrixBox::C, matrix_text(c));
}

void TFLSEinv::multiplyAB() {
  const auto a = read(MatrixBox::A);
  if (!a) return;
  const auto b = read(MatrixBox::B);
  if (!b) return;
  // An empty result from MatMul is reported as a dimension mismatch.
  const auto c = lib_.MatMul(*a, *b);
  if (!c) {
    fail(msg::kDimensions);
    return;
  }
  if (finite(c->elements())) setText(MatrixBox::C, matrix_text(*c));
}

void TFLSEinv::decomposeA() {
  const auto a = read(MatrixBox::A);
  if (!a) return;
  // An LU decomposition is done only for a square A.
  if (!a->square()) return fail(msg::kDimensions);
  const auto lu = lib_.MatLU(*a);
  if (!lu) return fail(msg::kSingular);
  // Both factors are checked before either box is written, so B and C change together or not at
  // all.
  if (!finite(lu->L.elements()) || !finite(lu->U.elements())) return;
  setText(MatrixBox::B, matrix_text(lu->L));
  setText(MatrixBox::C, matrix_text(lu->U));
  // L·U is then not A itself; say which rows it has exchanged.
  if (!lu->rowExchanges.empty()) host_.message_box(kCaption, msg::lu_exchanges(lu->rowExchanges));
}

void TFLSEinv::solveAB() {
  const auto a = read(MatrixBox::A);
  if (!a) return;
  const auto b = read(MatrixBox::B);
  if (!b) return;
  // A must be square, and B must have as many rows as A. Only B's first column is used as the
  // right side: a 3×2 B gives the right side B[0][0], B[1][0], B[2][0].
  if (!a->square() || a->rows() != b->rows()) return fail(msg::kDimensions);
  Vector rhs(static_cast<size_t>(b->rows()));
  for (int i = 0; i < b->rows(); ++i) rhs[static_cast<size_t>(i)] = (*b)[i][0];
  long double det = 0;
  const auto x = lib_.SolveLinear(*a, std::move(rhs), det);
  if (!x) return fail(msg::kSingular);
  if (!finite(*x)) return;
  setText(MatrixBox::C, column_text(*x));
}

// ---------------------------------------------------------------- the selected matrix

// op(matrix) gives the new matrix or nothing (having said why); only a result replaces the
// selected text.
template <class Op>
void TFLSEinv::replaceSelected(Op op) {
  // The operand is whichever box is selected, and the result replaces that same box, not C.
  const auto m = read(selected_);
  if (!m) return;
  const std::optional<Matrix> r = op(*m);
  // An empty result (with its message already shown) or a non-finite one leaves the selected text
  // as it was.
  if (r && finite(r->elements())) setText(selected_, matrix_text(*r));
}

void TFLSEinv::invert() {
  replaceSelected([this](const Matrix& m) -> std::optional<Matrix> {
    if (!m.square()) {
      fail(msg::kDimensions);
      return std::nullopt;
    }
    auto inverse = lib_.MatInverseOnly(m);
    if (!inverse) fail(msg::kSingular);
    return inverse;
  });
}

void TFLSEinv::transpose() {
  replaceSelected([this](const Matrix& m) -> std::optional<Matrix> { return lib_.MatTranspose(m); });
}

void TFLSEinv::scale() {
  const auto k = readConstant();
  if (!k) return;
  replaceSelected([this, k](const Matrix& m) -> std::optional<Matrix> { return lib_.MatScale(m, *k); });
}

// The degree is read before the matrix; a negative degree inverts first, (A^-1)^k, which
// equals (A^k)^-1 and stays in range where A^k alone would overflow.
void TFLSEinv::power() {
  const auto c = readConstant();
  if (!c) return;
  // The degree must be a whole number within the int32 range, so 2.5 or 3e10 is refused with the
  // integer-degree message before the matrix is read.
  if (*c != std::trunc(*c) || *c < INT32_MIN || *c > INT32_MAX) return fail(msg::kIntegerDegree);
  // int64_t is used so that negating INT32_MIN below does not overflow: -(-2147483648) is
  // 2147483648, which fits in uint32_t.
  const int64_t degree = static_cast<int64_t>(*c);
  replaceSelected([this, degree](const Matrix& m) -> std::optional<Matrix> {
    if (!m.square()) {
      fail(msg::kDimensions);
      return std::nullopt;
    }
    // For a degree of zero or more the matrix itself is raised to the power. A degree of 0 goes to
    // MatPower as 0.
    std::optional<Matrix> base = m;
    if (degree < 0) {
      base = lib_.MatInverseOnly(m);
      if (!base) {
        fail(msg::kSingular);
        return std::nullopt;
      }
    }
    // A degree of -3 inverts A and then raises the inverse to the power 3.
    return lib_.MatPower(*base, static_cast<uint32_t>(degree < 0 ? -degree : degree));
  });
}

void TFLSEinv::determinant() {
  const auto m = read(selected_);
  if (!m) return;
  if (!m->square()) return fail(msg::kDimensions);
  // The determinant goes to the label ld_, not to a matrix box. Overflow keeps the old label.
  const long double d = lib_.MatDeterminant(*m);
  if (!std::isfinite(d)) return fail(msg::kOverflow);
  ld_ = format_general(d);
}

void TFLSEinv::trace() {
  const auto m = read(selected_);
  if (!m) return;
  if (!m->square()) return fail(msg::kDimensions);
  // The trace goes to the label lt_, and an infinite or NaN trace keeps the old label.
  const long double t = lib_.MatTrace(*m);
  if (!std::isfinite(t)) return fail(msg::kOverflow);
  lt_ = format_general(t);
}

// ---------------------------------------------------------------- texts and the window

void TFLSEinv::exchange(MatrixBox a, MatrixBox b) { std::swap(boxes_[index(a)], boxes_[index(b)]); }
// Only the texts swap places. The selected box stays the same box.
void TFLSEinv::exchangeAB() { exchange(MatrixBox::A, MatrixBox::B); }
void TFLSEinv::exchangeAC() { exchange(MatrixBox::A, MatrixBox::C); }
void TFLSEinv::exchangeBC() { exchange(MatrixBox::B, MatrixBox::C); }

// C's text goes to the clipboard exactly as shown, without being read as a matrix first.
void TFLSEinv::copyC() { host_.set_clipboard_text(text(MatrixBox::C)); }
// This only sets the flag. Whoever owns the window does the closing.
void TFLSEinv::close() { closeRequested_ = true; }
void TFLSEinv::help() { host_.open_window(window_name::kMatrixHelp); }

}  // namespace kvtf
