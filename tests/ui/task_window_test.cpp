// A numerical task started from the real window: the display says "CALCULATION", the clock
// shows the progress, the window keeps painting while the worker runs, and all clear
// brings it back at once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>

#include "calc/tform1.h"
#include "ui/key_button.h"
#include "ui/main_window.h"
#include "ui/qt_host.h"

namespace kvtf {
namespace {

// Counts the paint events one widget receives.
class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

TEST(TaskWindow, ShowsCalculationAndProgressAndKeepsPainting) {
  QtHost host;
  TForm1 model(host);
  MainWindow window(model);
  QObject::connect(&host, &QtHost::ui_work_done, &window, &MainWindow::render);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  auto click = [&](const char* name) {
    auto* b = window.findChild<KeyButton*>(QString("SB") + name);
    ASSERT_TRUE(b) << name;
    QTest::mouseClick(b, Qt::LeftButton);
  };
  auto text = [&](const char* name) { return window.findChild<QLabel*>(name)->text().toStdString(); };

  // f = sin(x)*cos(y)*exp(z) typed on the keyboard, bounds 0..1 for x, y, z: minutes of work.
  QTest::keyClick(&window, Qt::Key_F1);
  QTest::keyClicks(&window, "sin(x)*cos(y)*exp(z)");
  QTest::keyClick(&window, Qt::Key_Return);
  for (const char* k : {"0", "shift", "A", "1", "shift", "B", "0", "shift", "C", "1", "shift", "D",
                        "0", "shift", "F", "1", "shift", "G", "int3"})
    click(k);
  ASSERT_TRUE(model.workerBusy());
  EXPECT_EQ(text("StV"), "CALCULATION");

  PaintCounter counter;
  window.findChild<QLabel*>("StTime")->installEventFilter(&counter);
  QTest::qWait(2300);  // two ticks of the clock, whose colon blinks
  EXPECT_GE(counter.paints, 2);
  const std::string progress = text("STFunc");
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), '%');

  click("AC");
  EXPECT_FALSE(model.workerBusy());
  EXPECT_EQ(text("StV"), " 0.");
  QTest::qWait(200);
  EXPECT_EQ(text("StV"), " 0.");
  EXPECT_EQ(text("STFunc"), "  ");
}

}  // namespace
}  // namespace kvtf
