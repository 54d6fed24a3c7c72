// The plot: sampler throughput (points evaluated per second, refinement included) for a
// short and a transcendental formula at 800 x 600 pixels, and the time to paint a curve of
// 100 000 points into an 800 x 600 picture with QPainter, as the plot window paints it.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <string>

#include "bench/calculator_setting.h"
#include "calc/plot_sampler.h"
#include "calc/plot_view.h"
#include "engine/interface/quorvex_lib.h"
#include "engine/interface/utf16.h"

namespace {

using namespace kvtf;

// The formula is compiled once per benchmark. Each iteration builds a fresh sampler over 800 x 600
// pixels and steps it to the end, and its evaluation count is added to points.
void BM_Sample(benchmark::State& state, const char* formula, long double lo, long double hi) {
  uint32_t handle = 0;
  qxCompile(engine::to_utf16(formula).c_str(), nullptr, &handle);
  if (handle == 0) {
    state.SkipWithError("does not compile");
    return;
  }
  int64_t points = 0;
  for (auto _ : state) {
    PlotSampler s(reinterpret_cast<PlotSampler::Formula>(handle), &calculator_cells().x, lo, hi, 800, 600);
    // step does work in slices of up to 1 << 20 and returns false once sampling is done, so this
    // empty loop drains it.
    while (s.step(1 << 20)) {
    }
    points += s.evaluations();
    benchmark::DoNotOptimize(s.pieces());
  }
  // kIsRate divides the total by the elapsed time. The second counter is the average number of
  // points per iteration.
  state.counters["points/s"] = benchmark::Counter(static_cast<double>(points), benchmark::Counter::kIsRate);
  state.counters["points"] = benchmark::Counter(static_cast<double>(points) / state.iterations());
  // The compiled formula is removed once the runs are done.
  qxCommand(Command::Remove, static_cast<int32_t>(handle));
}
BENCHMARK_CAPTURE(BM_Sample, short_x2, "x*x+1", -10, 10)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Sample, sin_exp, "sin(x)*exp(-x/5)", 0, 50)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Sample, tan_poles, "tan(x)", -10, 10)->Unit(benchmark::kMicrosecond);

void BM_Paint100k(benchmark::State& state) {
  QPolygonF line;
  // The 100 000 points across 800 pixels give 125 per column, and a sine of amplitude 250 around
  // 300 stays between 50 and 550.
  for (int i = 0; i < 100'000; ++i) {
    const double x = i * 800.0 / 100'000;
    line << QPointF(x, 300 + 250 * std::sin(x / 20));
  }
  QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    // The picture is cleared each iteration, so every paint starts from the same picture.
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x1f, 0x77, 0xb4), 1.6));
    p.drawPolyline(line);
  }
}
BENCHMARK(BM_Paint100k)->Unit(benchmark::kMillisecond);

// As the plot window paints them: the points reduced to the extremes of each pixel column.
void BM_Paint100kColumns(benchmark::State& state) {
  std::vector<PlotPoint> piece;
  for (int i = 0; i < 100'000; ++i) {
    // This is the same curve as BM_Paint100k, held as PlotPoint with a long double x.
    const long double x = i * 800.0L / 100'000;
    piece.push_back({x, 300 + 250 * std::sin(static_cast<double>(x) / 20)});
  }
  PlotView view;
  view.set_size(800, 600);
  // The view's x range 0..800 matches the data, so to_px maps the points across the 800-pixel
  // width.
  view.reset(0, 800);
  QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x1f, 0x77, 0xb4), 1.6));
    QPolygonF line;
    // The reduction to column extremes runs inside the timed loop, so its cost is counted, and y
    // is flipped as 600 - y.
    for (const PlotPoint& pt : column_extremes(piece, view)) line << QPointF(view.to_px(pt.x), 600 - static_cast<double>(pt.y));
    p.drawPolyline(line);
  }
}
BENCHMARK(BM_Paint100kColumns)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The offscreen platform is set before QGuiApplication is constructed, so the benchmark runs
  // without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  use_calculator_setting();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
