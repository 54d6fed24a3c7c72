// The left block of keys in sigma mode: each key computes one statistic of the lists into
// the current operand, or sorts Xs in place. Keys go in; the display and Xs come out.
#include "calc/statistics.h"
#include "calc/tform1.h"
#include "platform/guarded_call.h"

namespace kvtf {
namespace {

using List = std::span<const long double>;

struct StatisticRow {
  KeyId key;
  // Xs, Ys and the parameter registers PA..PG in, the statistic out.
  long double (*compute)(List xs, List ys, const long double* params);
};

const StatisticRow kStatistics[] = {
    {KeyId::XToM, [](List xs, List, const long double*) { return MaxXs(xs); }},
    {KeyId::MToX, [](List xs, List, const long double*) { return MinXs(xs); }},
    {KeyId::XsE, [](List xs, List, const long double*) { return Aver(xs); }},
    {KeyId::XsR, [](List xs, List, const long double*) { return MulXs(xs); }},
    {KeyId::XsX, [](List xs, List, const long double* p) { return NumXs(xs, p[0], p[1]); }},
    {KeyId::XsC, [](List xs, List ys, const long double*) { return CorXY(xs, ys); }},
    {KeyId::YsE, [](List xs, List, const long double*) { return SumS(xs); }},
    {KeyId::YsR, [](List xs, List, const long double*) { return Qsum(xs); }},
    {KeyId::YsX, [](List xs, List, const long double*) { return SigN(xs); }},
    {KeyId::YsC, [](List xs, List, const long double*) { return SigN1(xs); }},
};

}  // namespace

void TForm1::statisticKey(KeyId key) {
  if (key == KeyId::MXchX || key == KeyId::XPlusM) {
    // The sorts leave the display alone; the recalled element has moved, so browsing ends.
    key == KeyId::MXchX ? SortMinXs(xsList_.values()) : SortMaxXs(xsList_.values());
    xsList_.end_browsing();
    CopyToRSD();
    return;
  }
  for (const StatisticRow& row : kStatistics) {
    if (row.key != key) continue;
    long double r;
    try {
      r = row.compute(xsList_.values(), ysList_.values(), param_);
    } catch (const Fault&) {
      ERROR();
      return;
    }
    currentOperand() = r;
    OutVar(r);
    startNewNumber();
    resultShown_ = true;
    opJustPressed_ = false;
    OutStack();
    return;
  }
}

}  // namespace kvtf
