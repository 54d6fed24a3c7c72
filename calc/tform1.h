// The main window's logic without a toolkit: keys and timer ticks go in, the panel's
// texts and colours come out. Registers, number entry, the display, the operator stack
// with brackets and "=", the shift states, memories, the data lists and their statistics.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calc/browsed_list.h"
#include "calc/formula_cells.h"
#include "calc/formula_error.h"
#include "calc/history.h"
#include "calc/key_tape.h"
#include "calc/key_id.h"
#include "calc/keyboard.h"
#include "calc/operator_stack.h"
#include "calc/numeric_task.h"
#include "calc/panel.h"
#include "numeric/task_thread.h"
#include "platform/host.h"

namespace kvtf {

class TFLSEinv;
class TFLSE;
struct SessionState;

// What a binary operator key may undo when the next key replaces it: the registers,
// the number entry and the operator stack.
struct KeyedState {
  long double regX_ = 0, regY_ = 0;
  char entryTarget_ = 'x';     // the current operand: 'x' or 'y'
  long double entryValue_ = 0; // signed value of the typed mantissa
  int mantSign_ = 0;           // 1 for a negative mantissa
  int expSign_ = 1;
  int expValue_ = 0;
  std::string expText_ = "00";
  std::string entryText_ = " 0.";  // sign slot, digits, point, exponent; '-' for the dash
  int digitCount_ = 0;
  int insertPos_ = 2;  // 1-based place in entryText_ of the next digit
  static constexpr int maxDigits_ = 15;

  bool newNumber_ = true;
  bool pointPending_ = false;
  bool fractionMode_ = false;
  bool exponentMode_ = false;
  bool resultShown_ = false;
  bool opJustPressed_ = false;

  OperatorStack stack_;
};

class TForm1 : private KeyedState {
 public:
  explicit TForm1(Host& host);
  // Abandons a running task and waits for its worker.
  ~TForm1();
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  // Events of the window.
  void press(KeyId key);          // left click on a keypad button
  void right_release(KeyId key);  // right button released over a keypad button
  // A keyboard key went down: clicks the buttons it stands for and returns the button
  // to show pressed until the key goes up, if any.
  std::optional<KeyId> key_down(const KeyStroke& stroke);
  void key_up(const KeyStroke& stroke);
  void on_t1(int hours, int minutes);  // the one-second timer; the caller then starts T2
  void on_t2();                        // the 100 ms one-shot

  const Panel& panel() const { return panel_; }

  // State, for the views, kvtf-cli and tests.
  long double regX() const { return regX_; }
  long double regY() const { return regY_; }
  char entryTarget() const { return entryTarget_; }
  bool errorState() const { return errorState_; }
  // A numerical task runs: every key but all clear does nothing until it is delivered.
  bool workerBusy() const { return workerBusy_; }
  std::string_view shiftState() const { return shiftState_; }
  std::string_view angleMode() const { return angleMode_; }
  std::string_view pendingOpName() const { return stack_.pendingOpName; }
  int stackLevel() const { return stack_.level; }
  int bracketCount() const { return stack_.bracketCount; }
  const std::string& shownText() const { return shownText_; }
  long double memory(int index) const { return cells_.memory[index]; }  // A = 0 .. G = 6
  long double memoryM() const { return memoryM_; }
  long double parameter(int index) const { return param_[index]; }      // PA = 0 .. PG = 6
  char sigmaMode() const { return sigmaMode_; }
  const BrowsedList<long double>& xsList() const { return xsList_; }
  const BrowsedList<long double>& ysList() const { return ysList_; }
  const BrowsedList<std::string>& fList() const { return fList_; }
  const std::string& formulaText() const { return formulaText_; }
  bool formulaMode() const { return formulaMode_ == "EF"; }
  // The cells compiled formulas read: memories A..G and the engine copies of Xs and Ys.
  FormulaCells& cells() { return cells_; }
  const FormulaCells& cells() const { return cells_; }

  // Opens the calculator's window `name` ("matrix", "lse") modally through the host, as
  // its key does, and applies what its closing does; false for a name it has no window of.
  bool openWindow(std::string_view name);
  // The host, for the windows' views that report through it.
  Host& host() { return host_; }
  // The window open now, for its view; nullptr when it is not open.
  TFLSEinv* matrixCalculator() const { return matrixWindow_; }
  TFLSE* linearSystemWindow() const { return lseWindow_; }
  // The roots of the last successful solve of the linear-system window.
  const std::vector<long double>& keptRoots() const { return keptRoots_; }

  // What the data and function windows store (data_window.h, function_window.h).
  // The F list from the window: F[0] becomes the formula, compiled at once.
  void storeFormulaList(const std::vector<std::string>& texts);
  // Xs or Ys anew (at most 1000 elements): the cursor on `cursor` (the last element when
  // none is given), the count shown, the engine copy renewed.
  void storeDataList(bool ys, std::span<const long double> values, std::optional<int> cursor = std::nullopt);
  void storeParameter(int index, long double value) { param_[index] = value; }
  // The definition list of the function window; its functions were registered anew, so
  // the formula and its derivatives are compiled again.
  const std::vector<std::string>& definitions() const { return definitions_; }
  void storeDefinitions(std::vector<std::string> entries);

  // The results and what produced them (tform1_history.cpp).
  const History& history() const { return history_; }
  // A value into the display as a typed number: the operand of the next operator, or
  // replaced by the next digit. Refused (false) in the error state, while a task runs, in
  // formula-line mode and for a value the display cannot show.
  bool enterNumber(long double v);
  // Ctrl+C: the displayed value as plain text with "." (the formula in formula-line mode).
  void copy();
  // Ctrl+V: a number from the clipboard into the display (the error beep when it holds
  // none); in formula-line mode the clipboard's first line becomes the formula.
  void paste();

  // The engine's message for the last formula that did not compile, while the formula line
  // still holds the text it had then; nothing otherwise.
  std::optional<FormulaError> formulaError() const;

  // The remembered session (tform1_session.cpp): everything the user entered, and back
  // into a calculator just made. Restoring returns what could not be taken back (a
  // definition that no longer registers); that text is kept all the same.
  SessionState sessionState() const;
  std::vector<std::string> restoreSession(const SessionState& state);

  // Display operations.
  void OutVar(long double v);
  void ERROR();
  void TRLERROR();

 private:
  // A key, and what it leaves in the history.
  void act(KeyId key);
  struct BeforeKey {
    bool idle, formulaMode, newNumber, topLevel, replacing;
    std::string shift;
  };
  BeforeKey beforeKey() const;
  void noteKey(KeyId key, const BeforeKey& before);
  bool topLevel() const;
  void noteFormulaError(const std::string& text);
  // A task's result: a history line of its own, and the value as the operand on the tape.
  void noteTaskResult(const std::string& text, long double value);

  // Number entry.
  long double& currentOperand() { return entryTarget_ == 'y' ? regY_ : regX_; }
  void setCurrentOperand(long double v);
  void NewNum();
  void startNewNumber();
  void digitKey(int d);
  void WMVar(int d);
  void WEVar(int d);
  void ShowVar();
  void updateOperandFromEntry();
  void pointKey();
  void signKey();
  void exponentKey();

  // Clearing and exchange.
  void clearEntry();
  void allClear();
  void exchange();

  // Operator stack.
  void operatorKey(int code, bool afterOperator);
  bool incs();
  void decs();
  void PushOp(int code, int prio);
  void OutStack();
  bool Equal();
  void CalcOp();
  void afterReduction();
  void reduceLevel();
  void equalsKey();
  void openBracket();
  void closeBracket();
  void showBrackets();

  // Scientific keys.
  void functionKey(KeyId key, char shift);
  template <class F>
  void unaryKey(F f);
  void afterFunction();
  void angleModeKey();
  void dmsInput();
  void dmsDisplay();
  void Eq2();
  void QR12();
  void sigmaKey();

  // Memories and parameter registers.
  void memoryKey(int index, char shift);
  void showMemory(int index);
  void keepStoredOperand();

  // The left block: the M keys, the Xs, Ys and F lists, XsYs; statistics in sigma mode.
  void dataKey(KeyId key, char shift);
  bool formulaLineDataKey(KeyId key);
  void mKey(KeyId key);
  void showMemoryM();
  void afterRecall();
  BrowsedList<long double>& dataList(bool ys) { return ys ? ysList_ : xsList_; }
  void listEnter(bool ys);
  void listRecall(bool ys);
  void listExchange(bool ys);
  void listClear(bool ys);
  bool removeRecalled();
  void showListIndicator(bool ys, int number);
  void showListCounts();
  void copyList(bool ys);
  void CopyToRSD();
  void CopyToRSyD();
  void XsYs(char shift);
  void fEnter();
  void fRecall();
  void fExchange();
  void fClear();
  void fRemoveRecalled();
  void closeListEntries(bool wasError);
  void statisticKey(KeyId key);

  // The formula line, as far as the list keys edit it.
  void AddFunction(std::string_view text);
  void ViewerL();
  void ViewerR();
  void DelFuncSymbol();
  void showFormulaLine();
  bool formulaLineMode() const { return formulaMode_ == "EF"; }

  // Numerical tasks. CalcExMath without a task acts as a task key whose work comes later;
  // count, valueFlag and derivatives say what SetFunction compiles for the task.
  void CalcExMath(std::string_view task = {}, int count = 1, int valueFlag = 0, int derivatives = 0);
  void integralKey(KeyId key, char shift);
  void taskKey(KeyId key);
  void splineKey(char shift);
  bool sampleFormula(std::vector<long double>& xs, std::vector<long double>& ys);
  void useSpline(std::unique_ptr<TSplain> spline);
  bool compileTaskSlots(std::string_view task);
  enum class Prepared { Ready, Error, TranslationError };
  Prepared prepareTask(TaskInput& input);
  Prepared compileTaskFormulas(int first, int count, std::vector<Formula>& into);
  void StartTask(TaskInput input);
  void finishTask(const TaskOutcome& outcome, uint64_t generation);
  void abandonTask();
  void freeTaskHelpers();
  void StartFlash();

  // Function mode and the compiled formula.
  void registerWithEngine();
  void functionModeKey(bool forced);
  bool SetFunction(int count, int valueFlag = 0, int derivatives = 0);
  bool compileSlot(uint32_t& slot, bool& stale, const std::string& text, int order);
  bool compileReciprocal(const std::string& text, uint32_t (&slots)[3], bool& stale);
  void formulaChanged();
  bool ComplFunc(const std::string& text, uint32_t& slot);
  void FreeFunc(uint32_t& slot);
  void evaluateFormula(int order);
  void tabulateFormula();
  bool formulaLineKey(KeyId key, char shift);
  void InsertFuncClp();
  std::optional<KeyId> EFKeyInput(const KeyStroke& stroke);

  // The windows of the linear-system key.
  void windowKey(char shift);
  void openMatrixCalculator();
  void openLinearSystem();
  void copyKeptRoots(const TFLSE& window);

  // Shift.
  void SetFH();
  void setShift(std::string_view s);

  bool idle() const { return !errorState_ && !workerBusy_; }

  Host& host_;
  Panel panel_;

  bool errorState_ = false;
  bool workerBusy_ = false;
  bool displayEnabled_ = true;
  std::string shownText_;
  std::string shiftState_ = " ";
  std::string angleMode_ = "rad";
  char sigmaMode_ = ' ';
  char dmsStep_ = 'd';
  long double dmsAccum_ = 0;
  long double quadRoot1_ = 0, quadRoot2_ = 0;
  char quadStep_ = '1';
  FormulaCells cells_;           // memories A..G and the engine copies of the lists
  long double param_[7] = {};    // PA..PG
  long double memoryM_ = 0;
  BrowsedList<long double> xsList_, ysList_;
  BrowsedList<std::string> fList_;  // F[0] mirrors the formula text
  std::string formulaMode_ = "  ";  // "EF" while the formula line is edited
  std::string formulaText_;
  std::vector<std::string> definitions_;  // the function window's lines as last saved
  int formulaCursor_ = 0;           // characters of formulaText_ before the insertion point
  uint32_t fMain_ = 0;              // compiled formula of the formula line; 0 when none
  uint32_t fD1_ = 0, fD2_ = 0, fD3_ = 0;
  bool staleMain_ = true, staleD1_ = true, staleD2_ = true, staleD3_ = true;
  // 1/(f) and 1/(f') with their first and second derivatives: the pole scans' formulas.
  uint32_t fInv_[3] = {}, fDInv_[3] = {};
  bool staleInv_ = true, staleDInv_ = true;

  // The running task: its worker, the functions compiled for it alone (bounds), the
  // operand its result goes to, and a count that tells a current completion from one of
  // an abandoned task.
  std::unique_ptr<TThFortFunc> worker_;
  std::vector<uint32_t> taskHelpers_;
  char taskTarget_ = 'x';
  std::string taskName_;
  uint64_t taskGeneration_ = 0;
  // The open matrix windows (locals of openWindow) and the roots the linear-system window
  // keeps between openings.
  TFLSEinv* matrixWindow_ = nullptr;
  TFLSE* lseWindow_ = nullptr;
  std::vector<long double> keptRoots_;

  // Posted work holds a weak reference: work that arrives after the window is gone is dropped.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);

  // The state before the last binary operator key, kept while the next key may replace
  // that operator.
  struct Replaceable {
    KeyedState state;
    std::string stv, st_st, stbr;
  };
  std::optional<Replaceable> replaceable_;
  bool lastKeyWasOperator_ = false;

  History history_;
  KeyTape tape_;  // the keys since the last result
  // The last compile failure and the formula line at that moment.
  std::optional<FormulaError> formulaError_;
  std::string formulaLineAtError_;
};

}  // namespace kvtf
