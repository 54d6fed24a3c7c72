// The plot window: f over [PA, PB] (or the range the user zoomed to), f' and f'' on request,
// the Xs/Ys data and the points of Xs on the curve (roots, extrema and poles after a scan),
// with zoom, pan, a box zoom, reset, a crosshair readout, copy and export. It compiles its
// own copies of the formula, samples in slices on the UI thread and never while a task runs.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <array>
#include <optional>
#include <string>

#include "calc/plot_sampler.h"
#include "calc/plot_view.h"

class QCheckBox;
class QLabel;

namespace kvtf {

class TForm1;

class PlotCanvas : public QWidget {
  Q_OBJECT

 public:
  explicit PlotCanvas(TForm1& form, QWidget* parent = nullptr);
  ~PlotCanvas() override;

  // The formula or [PA, PB] changed: compile again, or go back to the new range.
  void follow();
  void reset_range();
  void show_derivative(int order, bool shown);  // order 1 or 2
  // Samples to the end at once (for pictures taken right after opening).
  void complete();
  bool sampling() const { return slicer_.isActive(); }

  const PlotView& view() const { return view_; }
  PlotView& view() { return view_; }
  // The curves as drawn: f first, then the derivatives shown.
  std::vector<PlotCurve> curves() const;
  std::string svg() const;
  // What the crosshair shows at canvas x `px`.
  QString readout_at(double px) const;

 signals:
  void readout(const QString& text);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  struct Curve {
    const char* name;
    QColor colour;
    bool shown;
    uint32_t handle = 0;
    std::optional<PlotSampler> sampler;
    PlotPieces pieces;
  };

  void compile();
  void free_curves();
  void restart();
  void slice();
  std::optional<long double> value(const Curve& c, long double x) const;
  std::vector<PlotPoint> marks() const;
  std::vector<PlotPoint> spline_knots() const;

  TForm1& form_;
  PlotView view_;
  std::array<Curve, 3> curves_;
  std::string formula_;
  long double pa_ = 0, pb_ = 0;
  QString error_;
  QTimer slicer_;
  enum class Drag { None, Pan, Box } drag_ = Drag::None;
  QPointF drag_start_, drag_now_;
  std::optional<double> cursor_x_;
};

class PlotWindow : public QDialog {
  Q_OBJECT

 public:
  explicit PlotWindow(TForm1& form, QWidget* parent = nullptr);
  PlotCanvas* canvas() const { return canvas_; }

 public slots:
  void copy_picture();
  void export_picture();

 private:
  PlotCanvas* canvas_;
  QLabel* readout_;
};

}  // namespace kvtf
