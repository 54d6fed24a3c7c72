// The scientific keys of the main window: functions of the current operand in the
// three angle modes, the angle-mode key, sexagesimal input and display, the quadratic
// equation and the sigma toggle.
#include <cmath>
#include <cstdio>

#include "calc/display_format.h"
#include "calc/scientific.h"
#include "calc/tform1.h"
#include "platform/guarded_call.h"

namespace kvtf {

using C = PanelControl;

// A function key that acted: the result becomes the operand of the current level.
void TForm1::afterFunction() {
  // The shift returns and the result stays the operand, so the next operator reduces it; OutStack
  // runs last so the stack display shows the new operand.
  setShift(" ");
  startNewNumber();
  resultShown_ = true;
  opJustPressed_ = false;
  OutStack();
}

template <class F>
void TForm1::unaryKey(F f) {
  // On a Fault the operand keeps its old value and ERROR shows, but afterFunction still runs, so
  // the shift is cleared either way.
  try {
    const long double v = f(currentOperand());
    currentOperand() = v;
    OutVar(v);
  } catch (const Fault&) {
    ERROR();
  }
  afterFunction();
}

void TForm1::functionKey(KeyId key, char shift) {
  if (!idle()) return;
  const AngleMode m = angle_mode(angleMode_);
  // A blank shift applies the first function with the angle mode, F applies the second with it,
  // and any other shift applies the third, which takes no angle mode.
  auto trig = [&](auto plain, auto f, auto h) {
    if (shift == ' ')
      unaryKey([&](long double x) { return plain(x, m); });
    else if (shift == 'F')
      unaryKey([&](long double x) { return f(x, m); });
    else
      unaryKey(h);
  };
  using K = KeyId;
  switch (key) {
    case K::Sin: return trig(sinus, ArcSinus, sh);
    case K::Cos: return trig(cosinus, ArcCosinus, ch);
    case K::Tg: return trig(Tang, ArcTang, th);
    case K::Ctg: return trig(CTang, ArcCTang, cth);
    case K::Ln:
      if (shift == ' ') return unaryKey(Lne);
      if (shift == 'F') return unaryKey(exponent);
      break;
    case K::Log:
      if (shift == 'F') return unaryKey(lg);
      break;
    case K::XPowY:
      if (shift == 'H') return unaryKey(arcsh);
      break;
    case K::Sqrt:
      return unaryKey(shift == ' ' ? Qroot : shift == 'F' ? Quad : arcch);
    case K::Recip:
      // Under F the key ignores the operand and puts kPi in its place.
      if (shift == 'F') return unaryKey([](long double) { return kPi; });
      return unaryKey(shift == ' ' ? reciprocal : factorial);
    case K::Percent:
      if (shift == 'F') return dmsDisplay();
      if (shift == 'H') return unaryKey(arccth);
      break;
    case K::DMS:
      if (shift == 'F') return dmsInput();
      if (shift == 'H') return unaryKey(arcth);
      break;
    case K::Quad:
      if (shift == ' ') return Eq2();
      if (shift == 'F') return QR12();
      break;
    case K::DRG: return angleModeKey();
    case K::Sigma: return sigmaKey();
    default: break;
  }
  startNewNumber();  // a key without this meaning only ends the number being typed
}

void TForm1::angleModeKey() {
  const AngleMode m = angle_mode(angleMode_);
  long double v;
  try {
    // The conversion runs before the mode changes, so a fault leaves both the mode and the operand
    // as they were.
    v = convert_to_next(currentOperand(), m);
  } catch (const Fault&) {
    ERROR();
    return;
  }
  angleMode_ = angle_name(next_angle_mode(m));
  panel_.set(C::Stdrg, angleMode_);
  setCurrentOperand(v);
  OutVar(v);
  startNewNumber();
  opJustPressed_ = false;
}

void TForm1::dmsInput() {
  const long double v = currentOperand();
  try {
    long double degrees;
    // Three presses build one angle. For 12, 30, 36: the first gives 12, the second 12 + 30/60 =
    // 12.5, and the third 12.5 + 36/3600 = 12.51 and resets to 'd'. Each step converts the degrees
    // so far into the angle mode.
    if (dmsStep_ == 'd') {
      dmsAccum_ = v;
      dmsStep_ = 'm';
      degrees = v;
    } else if (dmsStep_ == 'm') {
      dmsAccum_ = guarded([&] { return dmsAccum_ + v / 60; });
      dmsStep_ = 's';
      degrees = dmsAccum_;
    } else {
      degrees = guarded([&] { return dmsAccum_ + v / 3600; });
      dmsStep_ = 'd';
    }
    const long double r = ToDRG(degrees, angle_mode(angleMode_));
    currentOperand() = r;
    OutVar(r);
  } catch (const Fault&) {
    ERROR();
  }
  afterFunction();
}

namespace {

// %.0Lf prints the whole value with no fractional digits before with_en_dashes is applied.
std::string whole_text(long double w) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0Lf", w);
  return with_en_dashes(buf);
}

}  // namespace

void TForm1::dmsDisplay() {
  long double d;
  try {
    d = ToDeg(currentOperand(), angle_mode(angleMode_));
  } catch (const Fault&) {
    ERROR();
    afterFunction();
    return;
  }
  // trunc works toward zero, so every part keeps the sign: -12.51 gives D = -12, minutes -30.6, M
  // = -30 and S about -36.
  long double D = std::trunc(d);
  const long double minutes = (d - D) * 60;
  long double M = std::trunc(minutes);
  long double S = (minutes - M) * 60;
  // Seconds that round to 60 on the display carry into the minutes.
  if (std::fabs(ToFloat(format_display(S))) >= 60) {
    S = 0;
    M += d < 0 ? -1 : 1;
    if (std::fabs(M) >= 60) {
      M = 0;
      D += d < 0 ? -1 : 1;
    }
  }
  // With the display off, OutVar only formats S, and shownText_ then supplies the seconds text for
  // the combined line.
  displayEnabled_ = false;
  OutVar(S);
  displayEnabled_ = true;
  // If OutVar set the error state, ERROR stays on the display instead of the combined text.
  if (!errorState_)
    panel_.set(C::StV, whole_text(D) + "\u00ba  " + whole_text(M) + "'  " + shownText_ + "\"");
  setShift(" ");
  startNewNumber();
  resultShown_ = true;
  opJustPressed_ = false;
}

void TForm1::Eq2() {
  // An empty A counts as 1 and is stored back. With A = 0, B = -3 and C = 2: d = Qroot(9 - 8) = 1,
  // so the roots are (3 + 1)/2 = 2 and (3 - 1)/2 = 1.
  if (cells_.memory[0] == 0) {
    cells_.memory[0] = 1;
    showMemory(0);
  }
  const long double a = cells_.memory[0], b = cells_.memory[1], c = cells_.memory[2];
  try {
    const long double d = Qroot(guarded([&] { return b * b - 4 * a * c; }));
    quadRoot1_ = guarded([&] { return (-b + d) / (2 * a); });
    quadRoot2_ = guarded([&] { return (-b - d) / (2 * a); });
    quadStep_ = '1';
    panel_.set(C::StV, " 0.");
  } catch (const Fault&) {
    ERROR();
  }
  setShift(" ");
  startNewNumber();
  opJustPressed_ = false;
}

void TForm1::QR12() {
  // Each press alternates between the roots, starting with the first after Eq2.
  const long double root = quadStep_ == '1' ? quadRoot1_ : quadRoot2_;
  quadStep_ = quadStep_ == '1' ? '2' : '1';
  currentOperand() = root;
  OutVar(root);
  afterFunction();
}

void TForm1::sigmaKey() {
  // 's' is the value that dataKey tests to send the left block to the statistics.
  sigmaMode_ = sigmaMode_ == ' ' ? 's' : ' ';
  panel_.set(C::Stsig, std::string(1, sigmaMode_));
}

}  // namespace kvtf
