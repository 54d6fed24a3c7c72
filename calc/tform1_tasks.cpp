// The task keys and the task protocol on the calculator's side: everything a task
// needs is compiled and copied here on the UI thread, one worker runs it, and its result
// comes back as posted work that is applied here, or dropped when all clear abandoned it.
#include "calc/tform1.h"

#include <cmath>

#include "engine/interface/quorvex_lib.h"
#include "engine/interface/utf16.h"

namespace kvtf {

using C = PanelControl;

TForm1::~TForm1() {
  if (worker_) worker_->abandon();
  freeTaskHelpers();
}

// Integral keys: plain the integrals, H the sums and products; F has no meaning.
void TForm1::integralKey(KeyId key, char shift) {
  using K = KeyId;
  if (shift == 'F') return;
  const bool sums = shift == 'H';
  switch (key) {
    case K::Int1: CalcExMath(sums ? "SUM1" : "INTEGRAL1"); return;
    case K::Int2: CalcExMath(sums ? "SUM2" : "INTEGRAL2"); return;
    case K::Int3: CalcExMath(sums ? "SUM3" : "INTEGRAL3"); return;
    case K::IntN: CalcExMath(sums ? "SUMNF" : "INTEGRALN"); return;
    case K::IntNF: CalcExMath(sums ? "MULNF" : "INTEGRALNF"); return;
    default: return;
  }
}

namespace {

// The task keys under F: (count, valueFlag, derivatives) say what SetFunction compiles;
// a count of kListCount stands for the count of the function list.
constexpr int kListCount = -1;
struct TaskKey {
  KeyId key;
  std::string_view task;
  int count, valueFlag, derivatives;
};
constexpr TaskKey kTaskKeys[] = {
    {KeyId::D2, "DIFFEQ1", 1, 0, 0},
    {KeyId::D3, "DIFFEQN", 1, 0, 0},
    {KeyId::D4, "SCANROOTD_excess", 1, 0, 0},
    {KeyId::D5, "SCANROOTD_excessd", 1, 0, 1},
    {KeyId::D6, "SCANROOTD_conv", 1, 0, 3},
    {KeyId::D9, "SCANROOT", 1, 0, 2},
    {KeyId::Plus, "SCANROOTD", 1, 0, 3},
    {KeyId::Minus, "SCANROOTD_conc", 1, 0, 3},
    {KeyId::Times, "DIFFEQSYS1", kListCount, 1, 0},
};

Formula formula(uint32_t handle) { return reinterpret_cast<Formula>(static_cast<uintptr_t>(handle)); }

}  // namespace

// A key under F that starts a task (the digits 2..6 and 9, +, -, x).
void TForm1::taskKey(KeyId key) {
  for (const TaskKey& k : kTaskKeys) {
    if (k.key != key) continue;
    CalcExMath(k.task, k.count == kListCount ? fList_.count() : k.count, k.valueFlag, k.derivatives);
    return;
  }
  CalcExMath();
}

// x := the current operand, y := the other register; with a formula, compile what the
// task needs and start it. Without a formula (or a task) no task starts, but the key
// still acts: the shift returns and a new number begins.
void TForm1::CalcExMath(std::string_view task, int count, int valueFlag, int derivatives) {
  if (!idle()) return;
  cells_.x = currentOperand();
  cells_.y = entryTarget_ == 'y' ? regX_ : regY_;
  if (!task.empty() && !formulaText_.empty() && SetFunction(count, valueFlag, derivatives) &&
      compileTaskSlots(task)) {
    TaskInput input;
    input.name = std::string(task);
    switch (prepareTask(input)) {
      case Prepared::Ready: StartTask(std::move(input)); break;
      case Prepared::Error: ERROR(); break;
      case Prepared::TranslationError: break;  // ComplFunc has shown it
    }
  }
  setShift(" ");
  opJustPressed_ = false;
  startNewNumber();
  resultShown_ = true;
}

// The pole scans' own formulas: 1/(f) for key 4, 1/(f') for key 5, each with its first
// and second derivatives, recompiled when the formula changed.
bool TForm1::compileTaskSlots(std::string_view task) {
  if (task == "SCANROOTD_excess") return compileReciprocal(formulaText_, fInv_, staleInv_);
  if (task != "SCANROOTD_excessd") return true;
  if (!staleDInv_ && fDInv_[0] != 0) return true;
  std::u16string derivative;
  qxDerivativeText(engine::to_utf16(formulaText_).c_str(), 1, &derivative);
  int32_t code = 0;
  qxGetErrorCode(&code);
  if (code != 0 || derivative.empty()) {
    TRLERROR();
    return false;
  }
  staleDInv_ = true;
  return compileReciprocal(engine::to_utf8(derivative), fDInv_, staleDInv_);
}

// Compiles F[first] .. F[first+count-1] for the task alone (bounds, right-hand sides).
TForm1::Prepared TForm1::compileTaskFormulas(int first, int count, std::vector<Formula>& into) {
  for (int i = first; i < first + count; ++i) {
    uint32_t handle = 0;
    if (!ComplFunc(fList_[i], handle)) {
      freeTaskHelpers();
      return Prepared::TranslationError;
    }
    taskHelpers_.push_back(handle);
    into.push_back(formula(handle));
  }
  return Prepared::Ready;
}

// The task's inputs, read and compiled now, so that the worker never compiles and never
// reads the lists or registers the keys change.
TForm1::Prepared TForm1::prepareTask(TaskInput& in) {
  in.f = reinterpret_cast<Formula>(static_cast<uintptr_t>(fMain_));
  std::copy(std::begin(param_), std::end(param_), in.param.begin());
  in.cells = &cells_;
  const std::string& t = in.name;
  if (is_scan_task(t)) {
    if (t == "SCANROOT") {
      in.scanned = in.f, in.scanned_d1 = formula(fD1_), in.scanned_d2 = formula(fD2_);
    } else if (t == "SCANROOTD_excess") {
      in.scanned = formula(fInv_[0]), in.scanned_d1 = formula(fInv_[1]), in.scanned_d2 = formula(fInv_[2]);
      in.check = in.f;
    } else if (t == "SCANROOTD_excessd") {
      in.scanned = formula(fDInv_[0]), in.scanned_d1 = formula(fDInv_[1]), in.scanned_d2 = formula(fDInv_[2]);
      in.check = formula(fD1_);
    } else {  // the stationary points: the roots of f'
      in.scanned = formula(fD1_), in.scanned_d1 = formula(fD2_), in.scanned_d2 = formula(fD3_);
      in.curvature = formula(fD2_);
    }
    return Prepared::Ready;
  }
  if (t == "INTEGRALSPLAIN3") {
    in.xs.assign(xsList_.values().begin(), xsList_.values().end());
    in.ys.assign(ysList_.values().begin(), ysList_.values().end());
    return Prepared::Ready;
  }
  if (is_equation_task(t)) {
    // From Xs[0] to x; the order of y^(q) = f is the Ys count, a system has one equation
    // per entry of F. Every initial value must be there: no stale or absent cell is read.
    const int order = t == "DIFFEQ1" ? 1 : t == "DIFFEQN" ? ysList_.count() : fList_.count();
    if (xsList_.empty() || order < 1 || order > kMaxEquationOrder || ysList_.count() < order)
      return Prepared::Error;
    in.x0 = xsList_[0];
    in.x_end = cells_.x;
    in.initial.assign(ysList_.values().begin(), ysList_.values().begin() + order);
    // Only the entries that exist: F[0] .. F[p-1].
    if (t == "DIFFEQSYS1") return compileTaskFormulas(0, order, in.sides);
    return Prepared::Ready;
  }
  if (t == "INTEGRALN") {
    // Xs holds the lower bounds and Ys the upper ones of y1..yd.
    const int d = xsList_.count();
    if (d < 1 || d > kMaxDimensions) return Prepared::Error;
    in.lower.assign(xsList_.values().begin(), xsList_.values().end());
    in.upper.assign(ysList_.values().begin(), ysList_.values().end());
    return Prepared::Ready;
  }
  if (t == "INTEGRALNF" || t == "SUMNF" || t == "MULNF") {
    // F[1], F[2] bound the first variable, F[3], F[4] the second, ...
    const int d = (fList_.count() - 1) / 2;
    if (d < 1 || d > kMaxDimensions) return Prepared::Error;
    if (t != "INTEGRALNF") {
      std::vector<int32_t> numbers;
      for (int i = 1; i <= 2 * d; ++i) {
        const auto v = read_decimal(fList_[i]);
        if (!v) break;
        const auto index = truncated_index(*v);
        if (!index) return Prepared::Error;
        numbers.push_back(*index);
      }
      if (static_cast<int>(numbers.size()) == 2 * d) {
        for (int i = 0; i < d; ++i) {
          in.int_lower.push_back(numbers[2 * i]);
          in.int_upper.push_back(numbers[2 * i + 1]);
        }
        return Prepared::Ready;
      }
    }
    return compileTaskFormulas(1, 2 * d, in.bounds);
  }
  return Prepared::Ready;
}

void TForm1::StartTask(TaskInput input) {
  TMathLib::progress.store(0, std::memory_order_relaxed);
  workerBusy_ = true;
  taskTarget_ = entryTarget_;
  taskName_ = input.name;
  panel_.set(C::StV, "CALCULATION");
  const uint64_t generation = ++taskGeneration_;
  const std::weak_ptr<int> alive = alive_;
  worker_ = std::make_unique<TThFortFunc>(
      [this, generation, alive, input = std::move(input)](std::stop_token stop) {
        const TaskOutcome outcome = run_task(input, stop);
        host_.post_to_ui([this, generation, alive, outcome] {
          if (!alive.expired()) finishTask(outcome, generation);
        });
      });
}

// The completion, on the UI thread: the result or "ERROR", then the busy flag last.
void TForm1::finishTask(const TaskOutcome& outcome, uint64_t generation) {
  if (!workerBusy_ || generation != taskGeneration_) return;  // abandoned
  worker_->wait();
  worker_.reset();
  freeTaskHelpers();
  panel_.set_colour(C::StV, PanelColour::Aqua);
  if (outcome.kind == TaskOutcome::Kind::Failed) {
    tape_.clear();  // a failed task ends the sequence
    ERROR();
  } else if (outcome.kind != TaskOutcome::Kind::Stopped) {
    // The history tells the task and the formula; a list result says where it went.
    std::string entry = taskName_ + " of " + (formulaText_.empty() ? std::string("F") : formulaText_);
    if (outcome.kind == TaskOutcome::Kind::List) {
      // The list replaces Xs from element 0, the cursor at its start.
      storeDataList(false, outcome.list, 0);
      entry += ": " + std::to_string(xsList_.count()) + " to Xs";
    }
    const long double v = outcome.value;
    noteTaskResult(entry, v);
    cells_.x = v;
    if (taskTarget_ != 'x') {
      regY_ = v;
    } else {
      regX_ = v;
      entryTarget_ = 'x';
    }
    stack_.top().value = v;
    OutVar(v);
    OutStack();
  }
  workerBusy_ = false;
  panel_.set(C::STFunc, "  ");
}

// All clear during a task: the worker stops and is waited for before anything it reads
// is freed or changed; its completion, if already posted, finds a newer generation.
void TForm1::abandonTask() {
  if (worker_) worker_->abandon();
  worker_.reset();
  freeTaskHelpers();
  ++taskGeneration_;
  workerBusy_ = false;
  panel_.set(C::STFunc, "  ");
}

void TForm1::freeTaskHelpers() {
  for (uint32_t& h : taskHelpers_) FreeFunc(h);
  taskHelpers_.clear();
}

// A parameter register was stored: the display blinks black for 70 ms.
void TForm1::StartFlash() {
  panel_.set_colour(C::StV, PanelColour::Black);
  const std::weak_ptr<int> alive = alive_;
  host_.post_to_ui_after(70, [this, alive] {
    if (!alive.expired()) panel_.set_colour(C::StV, PanelColour::Aqua);
  });
}

}  // namespace kvtf
