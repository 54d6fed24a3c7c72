// Stopping: a token stopped before the call ends every method within its first panel or
// step with ETaskStopped and the cells put back; a stop requested from another thread ends
// a long triple integral the same way.
#include <functional>
#include <span>
#include <stop_token>
#include <thread>

#include "tests/numeric/numeric_fixture.h"

namespace kvtf::numeric_testing {
namespace {

using L = long double;

struct Method {
  const char* name;
  std::function<L(TMathLib&, Formula)> run;
};

TEST_F(NumericTest, AStoppedTokenEndsEveryMethodAndPutsTheCellsBack) {
  Cells& c = cells();
  const Compiled f("tally(qx+qy+qz+qn+qk+qm+qv1+qv2+qj1+qj2)"), zero("0"), big("1000");
  const L lower[] = {0, 0};
  const L upper[] = {1, 1};
  const int32_t first[] = {1, 1};
  const int32_t last[] = {1000, 1000};
  const Formula bounds[] = {zero, big, zero, big};
  const Method methods[] = {
      {"Integrate1", [&](TMathLib& m, Formula g) { return m.Integrate1(g, &c.qx, 0, 1); }},
      {"Integrate2", [&](TMathLib& m, Formula g) { return m.Integrate2(g, &c.qx, &c.qy, 0, 1, 0, 1); }},
      {"Integrate3",
       [&](TMathLib& m, Formula g) { return m.Integrate3(g, &c.qx, &c.qy, &c.qz, 0, 1, 0, 1, 0, 1); }},
      {"IntegrateN", [&](TMathLib& m, Formula g) { return m.IntegrateN(lower, g, std::span(c.qv, 2), upper); }},
      {"IntegrateNF", [&](TMathLib& m, Formula g) { return m.IntegrateNF(bounds, g, std::span(c.qv, 2)); }},
      {"Sum1", [&](TMathLib& m, Formula g) { return m.Sum1(g, &c.qn, 1, 1000); }},
      {"Sum2", [&](TMathLib& m, Formula g) { return m.Sum2(g, &c.qn, &c.qk, 1, 1000, 1, 1000); }},
      {"Sum3",
       [&](TMathLib& m, Formula g) { return m.Sum3(g, &c.qn, &c.qk, &c.qm, 1, 1000, 1, 1000, 1, 1000); }},
      {"SumN", [&](TMathLib& m, Formula g) { return m.SumN(first, g, std::span(c.qj, 2), last); }},
      {"ProductN", [&](TMathLib& m, Formula g) { return m.ProductN(first, g, std::span(c.qj, 2), last); }},
      {"SumNF", [&](TMathLib& m, Formula g) { return m.SumNF(bounds, g, std::span(c.qj, 2)); }},
      {"ProductNF", [&](TMathLib& m, Formula g) { return m.ProductNF(bounds, g, std::span(c.qj, 2)); }},
  };
  std::stop_source source;
  source.request_stop();
  const std::string before = cell_bits();
  for (const Method& m : methods) {
    TMathLib stopped(source.get_token());
    evaluations = 0;
    EXPECT_THROW(guarded([&] { return m.run(stopped, f); }), ETaskStopped) << m.name;
    EXPECT_GE(evaluations.load(), 1) << m.name;
    EXPECT_LE(evaluations.load(), 15) << m.name;
    EXPECT_EQ(cell_bits(), before) << m.name;
  }
}

// The triple integral with the default 100 panels is 3.4e9 evaluations; the stop ends it
// within the panel that runs when the stop arrives.
TEST_F(NumericTest, AStopFromAnotherThreadEndsALongTripleIntegral) {
  Cells& c = cells();
  const Compiled f("tally(sin(qx)*qy+qz)");
  const std::string before = cell_bits();
  std::stop_source source;
  bool stopped = false;
  std::thread worker([&] {
    TMathLib lib(source.get_token());
    try {
      guarded([&] { return lib.Integrate3(f, &c.qx, &c.qy, &c.qz, 0, 1, 0, 1, 0, 1); });
    } catch (const ETaskStopped&) {
      stopped = true;
    }
  });
  while (evaluations.load() < 1000) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  source.request_stop();
  const int64_t at_request = evaluations.load();
  worker.join();
  EXPECT_TRUE(stopped);
  // One panel of 15 in flight, and a count read a moment late.
  EXPECT_LE(evaluations.load() - at_request, 30);
  EXPECT_EQ(cell_bits(), before);
}

}  // namespace
}  // namespace kvtf::numeric_testing
