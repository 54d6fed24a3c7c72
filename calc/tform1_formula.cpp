// Function mode: the formula line edited with the keypad and the keyboard, compiled into
// fMain when the mode is left, and evaluated on the registers by f(x), "=" under F.
#include "calc/display_format.h"
#include "calc/engine_setup.h"
#include "calc/formula_functions.h"
#include "calc/tform1.h"
#include "engine/codegen/compiled_function.h"
#include "engine/interface/quorvex_lib.h"
#include "engine/interface/utf16.h"
#include "platform/guarded_call.h"

namespace kvtf {

using C = PanelControl;

namespace {

std::u16string utf16(const std::string& text) { return engine::to_utf16(text); }

// The formula texts of the numerical keys: the variables their tasks use.
std::string_view variable_text(KeyId key, char shift) {
  using K = KeyId;
  switch (key) {
    case K::Int1: return "n";
    case K::Int2: return "k";
    case K::Int3: return "m";
    case K::IntN: return "y";
    case K::IntNF: return "z";
    case K::Spline: return shift == 'F' ? "splain(x)" : shift == ' ' ? "y\"" : "";
    case K::Lse: return "y'";
    case K::Fx: return "x";
    default: return "";
  }
}

}  // namespace

void TForm1::registerWithEngine() { set_up_calculator_engine(cells_); }

// ---------------------------------------------------------------- the mode key

void TForm1::functionModeKey(bool forced) {
  if (!forced && !idle()) return;
  if (!formulaLineMode()) {
    formulaMode_ = "EF";
    panel_.set(C::STFunc, formulaMode_, PanelColour::LightBlue);
    panel_.set(C::StFx, "f(x)");
    showFormulaLine();
    panel_.set(C::StFS, fList_.empty() ? "  " : "F" + std::to_string(fList_.count()));
    return;
  }
  formulaMode_ = "  ";
  formulaCursor_ = static_cast<int>(formulaText_.size());
  panel_.set(C::LF, formulaText_);
  panel_.set(C::STFunc, "  ");
  formulaChanged();
  if (formulaText_.empty()) panel_.set(C::StFx, "    ");
  if (!SetFunction(1)) {
    // Back to the formula line, so that the text can be corrected.
    functionModeKey(true);
  }
}

// The formula text is new: F[0] follows it and every compiled slot is stale.
void TForm1::formulaChanged() {
  fList_.set_first(formulaText_, !formulaText_.empty());
  panel_.set(C::StFS, fList_.empty() ? "  " : "F" + std::to_string(fList_.count() - 1));
  staleMain_ = staleD1_ = staleD2_ = staleD3_ = staleInv_ = staleDInv_ = true;
}

// What a task or key needs compiled: derivatives 1..3 the symbolic derivatives of that
// many orders (when stale or empty), then with valueFlag 0 and count > 0 the formula into
// fMain. With valueFlag 1 the function list itself is the input and its task compiles the
// entries it has. "TRANSLATION ERROR" on the first failure.
bool TForm1::SetFunction(int count, int valueFlag, int derivatives) {
  uint32_t* slots[] = {&fD1_, &fD2_, &fD3_};
  bool* stale[] = {&staleD1_, &staleD2_, &staleD3_};
  for (int order = 1; order <= derivatives && order <= 3; ++order) {
    if (!compileSlot(*slots[order - 1], *stale[order - 1], formulaText_, order)) return false;
  }
  if (valueFlag == 0 && count > 0) {
    if (!ComplFunc(formulaText_, fMain_)) return false;
  }
  return true;
}

// `text` (order 0) or its symbolic derivative of `order` into `slot`, when the slot is
// stale or empty; "TRANSLATION ERROR" when it does not compile.
bool TForm1::compileSlot(uint32_t& slot, bool& stale, const std::string& text, int order) {
  if (!stale && slot != 0) return true;
  FreeFunc(slot);
  uint32_t handle = 0;
  const std::u16string t = utf16(text);
  if (order == 0)
    qxCompile(t.c_str(), nullptr, &handle);
  else
    qxCompileDerivative(t.c_str(), order, &handle);
  if (handle == 0) {
    noteFormulaError(text);
    TRLERROR();
    return false;
  }
  slot = handle;
  stale = false;
  return true;
}

// "1/(" + text + ")" and its first and second derivatives into the three slots, when they
// are stale or empty.
bool TForm1::compileReciprocal(const std::string& text, uint32_t (&slots)[3], bool& stale) {
  if (!stale && slots[0] != 0 && slots[1] != 0 && slots[2] != 0) return true;
  const std::string reciprocal = "1/(" + text + ")";
  for (int order = 0; order < 3; ++order) {
    bool recompile = true;
    if (!compileSlot(slots[order], recompile, reciprocal, order)) return false;
  }
  stale = false;
  return true;
}

bool TForm1::ComplFunc(const std::string& text, uint32_t& slot) {
  if (&slot == &fMain_) staleMain_ = false;
  FreeFunc(slot);
  if (text.empty()) return true;
  uint32_t handle = 0;
  qxCompile(utf16(text).c_str(), nullptr, &handle);
  if (handle == 0) {
    noteFormulaError(text);
    TRLERROR();
    return false;
  }
  if (&slot == &fMain_) formulaError_.reset();
  slot = handle;
  return true;
}

void TForm1::FreeFunc(uint32_t& slot) {
  if (slot != 0) qxCommand(Command::Remove, static_cast<int32_t>(slot));
  slot = 0;
}

// ---------------------------------------------------------------- evaluation

// f (order 0) or its symbolic derivative of order 1 or 2 at the current operand.
void TForm1::evaluateFormula(int order) {
  if (!idle() || formulaText_.empty()) return;
  uint32_t& slot = order == 0 ? fMain_ : order == 1 ? fD1_ : fD2_;
  bool& stale = order == 0 ? staleMain_ : order == 1 ? staleD1_ : staleD2_;
  if (!compileSlot(slot, stale, formulaText_, order)) return;
  // x := the operand, y := the other register.
  cells_.x = currentOperand();
  cells_.y = entryTarget_ == 'y' ? regX_ : regY_;
  const auto f = reinterpret_cast<engine::CompiledFormula>(slot);
  try {
    const long double v = guarded([f] { return f(); });
    currentOperand() = v;
    OutVar(v);
  } catch (const Fault&) {
    ERROR();
  }
  afterFunction();
}

// Ys[i] := f(Xs[i]) for every element of Xs; the engine variable x is restored after.
void TForm1::tabulateFormula() {
  if (xsList_.empty() || formulaText_.empty()) return;
  if ((staleMain_ || fMain_ == 0) && !SetFunction(1)) return;
  const auto f = reinterpret_cast<engine::CompiledFormula>(fMain_);
  const long double saved = cells_.x;
  ysList_.clear();
  try {
    for (long double v : xsList_.values()) {
      cells_.x = v;
      ysList_.enter(guarded([f] { return f(); }));
    }
  } catch (const Fault&) {
    cells_.x = saved;
    CopyToRSyD();
    ERROR();
    return;
  }
  cells_.x = saved;
  ysList_.end_browsing();
  CopyToRSyD();
  showListIndicator(true, ysList_.count());
}

// ---------------------------------------------------------------- the keypad in the mode

// The keys in formula-line mode: most append their formula text; false for the keys that
// act as outside the mode.
bool TForm1::formulaLineKey(KeyId key, char shift) {
  using K = KeyId;
  auto append = [this](std::string_view text) {
    if (!idle()) return true;
    AddFunction(text);
    setShift(" ");
    return true;
  };
  switch (key) {
    case K::AC: case K::CE: case K::EF: case K::Shift: case K::Sigma: case K::Data:
      return false;
    case K::D0: case K::D1: case K::D2: case K::D3: case K::D4:
    case K::D5: case K::D6: case K::D7: case K::D8: case K::D9:
      return append(std::string(1, static_cast<char>('0' + static_cast<int>(key) - static_cast<int>(K::D0))));
    case K::Point: return append(".");
    case K::Plus: return append("+");
    case K::Minus: return append("-");
    case K::Times: return append("*");
    case K::Divide: return append("/");
    case K::Open: return append("(");
    case K::Close: return append(")");
    case K::MemA: case K::MemB: case K::MemC: case K::MemD:
    case K::MemE: case K::MemF: case K::MemG:
      return append(std::string(1, static_cast<char>('A' + static_cast<int>(key) - static_cast<int>(K::MemA))));
    case K::XToM: case K::MToX: case K::MXchX: case K::XPlusM:
    case K::XsE: case K::XsR: case K::XsX: case K::XsC:
    case K::YsE: case K::YsR: case K::YsX: case K::YsC: case K::XsYs:
      return false;  // the list keys know their formula-line meanings
    default: break;
  }
  const KeyInfo& info = key_info(key);
  std::string_view text = shift == 'F' ? info.formula_f : shift == 'H' ? info.formula_h : info.formula;
  if (text.empty()) text = variable_text(key, shift);
  if (text.empty()) return true;  // a key without a formula text does nothing here
  return append(text);
}

// Pastes the clipboard's first line as the formula.
void TForm1::InsertFuncClp() {
  if (!formulaLineMode()) return;
  const auto text = host_.clipboard_text();
  if (!text) return;
  const size_t cr = text->find_first_of("\r\n");
  formulaText_ = cr == std::string::npos ? *text : text->substr(0, cr);
  formulaCursor_ = static_cast<int>(formulaText_.size());
  showFormulaLine();
}

// ---------------------------------------------------------------- the keyboard in the mode

// The keyboard while the formula line is edited (sigma off); nothing when the key has
// no meaning there.
std::optional<KeyId> TForm1::EFKeyInput(const KeyStroke& s) {
  using K = KeyId;
  auto click = [this](K k) -> std::optional<KeyId> {
    press(k);
    return k;
  };
  switch (s.key) {
    case Key::ShiftKey: case Key::CtrlKey: case Key::AltKey: return std::nullopt;
    case Key::Backspace: return click(K::MXchX);
    case Key::Left: return click(K::MToX);
    case Key::Right: return click(K::XToM);
    case Key::Esc: return click(K::AC);
    case Key::Delete: return click(K::CE);
    case Key::Enter: return click(K::EF);
    case Key::Insert: InsertFuncClp(); return std::nullopt;
    case Key::F1: return click(K::EF);
    case Key::F2: return click(K::Shift);
    case Key::F3: return click(K::Sigma);
    case Key::F4: return click(K::DRG);
    case Key::Space: break;
    case Key::Char: break;
  }
  const char c = s.key == Key::Space ? ' ' : s.ch;
  if (s.ctrl) {
    if (c == 'v') InsertFuncClp();
    if (c == 'c') copy();
    return std::nullopt;
  }
  if (s.keypad) {
    if (c >= '0' && c <= '9') return click(static_cast<K>(static_cast<int>(K::D0) + (c - '0')));
    switch (c) {
      case '.': return click(K::Point);
      case '*': return click(K::Times);
      case '-': return click(K::Minus);
      case '/': return click(K::Divide);
      case '+': return click(K::Plus);
    }
  }
  if (s.shift) {
    switch (c) {
      case '9': return click(K::Open);
      case '0': return click(K::Close);
      case '8': return click(K::Times);
      case '6': return click(K::XPowY);
      case '1':
        setShift("H");
        return click(K::Recip);  // appends "!"
      case '\'': return click(K::Spline);
      case '[': AddFunction("{"); setShift(" "); return std::nullopt;
      case ']': AddFunction("}"); setShift(" "); return std::nullopt;
    }
  }
  if (c >= '0' && c <= '9') return click(static_cast<K>(static_cast<int>(K::D0) + (c - '0')));
  switch (c) {
    case '.': return click(K::Point);
    case '-': return click(K::Minus);
    case '/': return click(K::Divide);
    case '=': return click(K::Plus);  // "=" appends "+"
    case '\'': return click(K::Lse);
    case '\\': AddFunction("|"); setShift(" "); return std::nullopt;
    default: break;
  }
  if (!idle()) return std::nullopt;
  AddFunction(std::string(1, c));  // letters arrive in lower case
  setShift(" ");
  return std::nullopt;
}

}  // namespace kvtf
