// The numerical tasks on the worker thread. In: a TaskInput prepared on the UI thread; out:
// the value or the list, or why there is none.
//
// Steps: a library object (defaults), the offers of PE and PG, the task's own checks
// (panel count, index bounds), then the method inside one guarded call (the scans and the
// spline integral run outside it and guard their evaluations themselves). The cells are
// saved first and put back after a fault or a stop: a fault leaves the method without
// unwinding, so the method cannot restore them itself then.
#include "calc/numeric_task.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <stdexcept>

#include "platform/guarded_call.h"

namespace kvtf {
namespace {

enum P { PA, PB, PC, PD, PE, PF, PG };

// What the tasks move: the scalars and the consecutive y1..y99 and n1..n99 cells.
struct SavedCells {
  long double x, y, z, t;
  int32_t n, k, m;
  Extended10 ys[99];
  int32_t ns[99];
};

SavedCells save(const FormulaCells& c) {
  SavedCells s{c.x, c.y, c.z, c.t, c.n, c.k, c.m, {}, {}};
  std::memcpy(s.ys, c.ys, sizeof s.ys);
  std::memcpy(s.ns, c.ns, sizeof s.ns);
  return s;
}

void restore(FormulaCells& c, const SavedCells& s) {
  c.x = s.x, c.y = s.y, c.z = s.z, c.t = s.t;
  c.n = s.n, c.k = s.k, c.m = s.m;
  std::memcpy(c.ys, s.ys, sizeof s.ys);
  std::memcpy(c.ns, s.ns, sizeof s.ns);
}

bool is_integral(std::string_view name) { return name.rfind("INTEGRAL", 0) == 0; }

// A spline integral of at most this magnitude is exactly 0.
constexpr long double kSplineIntegralZero = 1e-10L;

}  // namespace

bool is_equation_task(std::string_view name) {
  return name == "DIFFEQ1" || name == "DIFFEQN" || name == "DIFFEQSYS1";
}

namespace {

// The method of the task; nothing for an unknown name (result 0). Throws on a bad bound.
// A system's end values go to `ends`.
long double dispatch(TMathLib& lib, const TaskInput& in, bool& known, std::span<long double> ends) {
  FormulaCells& c = *in.cells;
  const auto& p = in.param;
  const std::string& t = in.name;
  auto index = [](long double v) {
    const auto i = truncated_index(v);
    if (!i) throw std::domain_error("bound");
    return *i;
  };
  known = true;
  if (t == "INTEGRAL1") return lib.Integrate1(in.f, &c.x, p[PA], p[PB]);
  if (t == "INTEGRAL2") return lib.Integrate2(in.f, &c.x, &c.y, p[PA], p[PB], p[PC], p[PD]);
  if (t == "INTEGRAL3")
    return lib.Integrate3(in.f, &c.x, &c.y, &c.z, p[PA], p[PB], p[PC], p[PD], p[PF], p[PG]);
  if (t == "SUM1") return lib.Sum1(in.f, &c.n, index(p[PA]), index(p[PB]));
  if (t == "SUM2") return lib.Sum2(in.f, &c.n, &c.k, index(p[PA]), index(p[PB]), index(p[PC]), index(p[PD]));
  if (t == "SUM3")
    return lib.Sum3(in.f, &c.n, &c.k, &c.m, index(p[PA]), index(p[PB]), index(p[PC]), index(p[PD]),
                    index(p[PF]), index(p[PG]));
  if (t == "INTEGRALN") {
    const size_t d = in.lower.size();
    return lib.IntegrateN(in.lower, in.f, std::span<Extended10>(c.ys, d), in.upper);
  }
  if (t == "INTEGRALNF") {
    const size_t d = in.bounds.size() / 2;
    c.ys[0] = Extended10(c.x);  // the first variable starts where x is
    return lib.IntegrateNF(in.bounds, in.f, std::span<Extended10>(c.ys, d));
  }
  if (t == "SUMNF" || t == "MULNF") {
    const bool sum = t == "SUMNF";
    if (!in.bounds.empty()) {
      const std::span<int32_t> cells(c.ns, in.bounds.size() / 2);
      return sum ? lib.SumNF(in.bounds, in.f, cells) : lib.ProductNF(in.bounds, in.f, cells);
    }
    const std::span<int32_t> cells(c.ns, in.int_lower.size());
    return sum ? lib.SumN(in.int_lower, in.f, cells, in.int_upper)
               : lib.ProductN(in.int_lower, in.f, cells, in.int_upper);
  }
  if (t == "DIFFEQ1") return lib.SolveODE1(in.f, &c.x, &c.y, in.x_end, in.initial.at(0), in.x0);
  if (t == "DIFFEQN") {
    // y, then y1 .. y(q-1) for y' .. y^(q-1).
    const size_t q = in.initial.size();
    const std::span<Extended10> derivatives(c.ys, q == 0 ? 0 : q - 1);
    return lib.SolveODEN(in.f, &c.x, &c.y, derivatives, in.x_end, in.x0, in.initial);
  }
  if (t == "DIFFEQSYS1") {
    const size_t p = in.sides.size();
    if (p > ends.size()) throw std::length_error("equation count");
    lib.SolveODESystem(in.sides, &c.x, std::span<Extended10>(c.ys, p), ends.first(p), in.x_end, in.x0,
                       in.initial);
    return 0;
  }
  known = false;
  return 0;
}

}  // namespace

std::optional<int32_t> truncated_index(long double v) {
  if (!std::isfinite(v)) return std::nullopt;
  const long double t = std::trunc(v);
  if (t < INT32_MIN || t > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(t);
}

TaskOutcome run_task(const TaskInput& in, std::stop_token stop) {
  TMathLib lib(stop);
  const auto& p = in.param;
  TMathLib::SetParameter(MathParam::Panels, p[PE]);
  TMathLib::SetParameter(MathParam::RootAccuracy, p[PE]);
  TMathLib::SetParameter(MathParam::EquationStep, p[PE]);
  TMathLib::SetParameter(MathParam::RootMerging, p[PG]);
  const bool whole_pe = p[PE] >= 1 && p[PE] == std::trunc(p[PE]);
  if ((in.name == "INTEGRALN" || in.name == "INTEGRALNF") && !whole_pe)
    TMathLib::SetParameter(MathParam::Panels, 30);
  if (is_integral(in.name) && TMathLib::Parameter(MathParam::Panels) > kMaxPanels)
    return TaskOutcome::of(TaskOutcome::Kind::Failed);

  const SavedCells saved = save(*in.cells);
  TaskOutcome out;
  try {
    if (is_scan_task(in.name)) {
      out = run_scan_task(lib, in);
    } else if (in.name == "INTEGRALSPLAIN3") {
      // Builds a spline of its own (outside any guard) and guards its evaluations.
      out.value = lib.SplineIntegral(in.ys, in.xs, kSplineIntegralZero, p[PB], p[PA]);
    } else {
      bool known = false;
      long double ends[kMaxEquationOrder];
      out.value = guarded([&] { return dispatch(lib, in, known, ends); });
      if (in.name == "DIFFEQSYS1") {
        out.kind = TaskOutcome::Kind::List;
        out.list.assign(ends, ends + in.sides.size());
      }
    }
  } catch (const ETaskStopped&) {
    out = TaskOutcome::of(TaskOutcome::Kind::Stopped);
  } catch (...) {
    out = TaskOutcome::of(TaskOutcome::Kind::Failed);
  }
  restore(*in.cells, saved);
  return out;
}

}  // namespace kvtf
