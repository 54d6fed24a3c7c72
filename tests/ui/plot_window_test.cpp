// The plot window over the calculator: the curve drawn where the model puts it, the wheel
// zooming about the cursor, a drag panning, a double click back to [PA, PB], and a new
// formula followed at once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWheelEvent>
#include <cmath>

#include "calc/key_arguments.h"
#include "calc/tform1.h"
#include "ui/main_window.h"
#include "ui/plot_window.h"
#include "ui/qt_host.h"

namespace kvtf {
namespace {

void keys(TForm1& form, std::initializer_list<const char*> names) {
  for (const char* n : names) ASSERT_TRUE(apply_key_argument(form, n)) << n;
}

// Whether the curve's colour is drawn within two pixels of the point.
bool drawn_near(const QImage& image, QPointF at, QColor colour) {
  for (int dx = -2; dx <= 2; ++dx)
    for (int dy = -2; dy <= 2; ++dy) {
      const QPoint p(static_cast<int>(at.x()) + dx, static_cast<int>(at.y()) + dy);
      if (!image.rect().contains(p)) continue;
      const QColor c = image.pixelColor(p);
      if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
              std::abs(c.blue() - colour.blue()) < 90)
        return true;
    }
  return false;
}

TEST(PlotWindow, DrawsTheModelAndFollowsZoomPanAndTheFormula) {
  QtHost host;
  TForm1 form(host);
  MainWindow main(form);
  keys(form, {"kbd:F1", "type:sin(x)", "kbd:Enter", "0", "shift", "A", "1", "0", "shift", "B"});
  PlotWindow window(form);
  window.resize(820, 640);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  PlotCanvas& canvas = *window.canvas();
  canvas.complete();
  EXPECT_EQ(canvas.view().x().lo, 0);
  EXPECT_EQ(canvas.view().x().hi, 10);
  ASSERT_EQ(canvas.curves().size(), 1u);
  ASSERT_EQ(canvas.curves()[0].pieces.size(), 1u);

  const QImage image = canvas.grab().toImage().scaled(canvas.size());
  const QColor blue(0x1f, 0x77, 0xb4);
  for (double x : {0.5, 1.5, 3.0, 4.7, 6.0, 8.2, 9.5}) {
    const QPointF at(canvas.view().to_px(x), canvas.view().to_py(std::sin(x)));
    EXPECT_TRUE(drawn_near(image, at, blue)) << "no curve at x = " << x;
  }

  // The wheel zooms about the cursor: the x under it stays.
  const QPointF cursor(200, 300);
  const long double under = canvas.view().from_px(cursor.x());
  QWheelEvent wheel(cursor, canvas.mapToGlobal(cursor), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(&canvas, &wheel);
  EXPECT_NEAR(static_cast<double>(canvas.view().x().span()), 8, 1e-9);
  EXPECT_NEAR(static_cast<double>(canvas.view().from_px(cursor.x())), static_cast<double>(under), 1e-9);

  // A drag to the right shows what lay to the left.
  const long double lo = canvas.view().x().lo;
  QTest::mousePress(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
  QTest::mouseMove(&canvas, QPoint(400, 300));
  QTest::mouseRelease(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(400, 300));
  EXPECT_LT(canvas.view().x().lo, lo);

  QTest::mouseDClick(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
  EXPECT_EQ(canvas.view().x().lo, 0);
  EXPECT_EQ(canvas.view().x().hi, 10);

  // A new formula and range reach the plot as the main window renders.
  keys(form, {"kbd:F1", "kbd:Backspace", "kbd:Backspace", "kbd:Backspace", "kbd:Backspace", "kbd:Backspace",
              "kbd:Backspace", "type:1/(x-1)", "kbd:Enter", "2", "shift", "B"});
  canvas.follow();
  canvas.complete();
  EXPECT_EQ(canvas.view().x().hi, 2);
  EXPECT_GE(canvas.curves()[0].pieces.size(), 2u);
  EXPECT_TRUE(canvas.readout_at(10).startsWith("x = "));
}

}  // namespace
}  // namespace kvtf
