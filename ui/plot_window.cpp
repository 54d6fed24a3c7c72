/*
 * PlotCanvas compiles private copies of f, f' and f'' and gives each shown curve a PlotSampler. A
 * zero-interval QTimer drives the samplers in bounded slices on the UI thread, and slicing pauses
 * while the calculator's worker is busy. Every change of range, size or shown curves goes through
 * restart, which throws the samples away and begins again. paintEvent draws the pieces gathered so
 * far, the Xs/Ys marks and the spline knots over a tick grid. The samplers and value() both read
 * and write the calculator's x cell, which the worker also writes. PlotWindow wraps the canvas
 * with toggles, buttons and a readout label.
 */
#include "ui/plot_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "calc/tform1.h"
#include "numeric/current_spline.h"
#include "engine/interface/quorvex_lib.h"
#include "engine/interface/utf16.h"
#include "platform/guarded_call.h"

namespace kvtf {
namespace {

// The most evaluations one sampler may do in a single timer tick; this bounds how long a tick
// holds the UI thread.
constexpr int kSliceEvaluations = 4000;
// While the worker runs, slice re-polls at this interval instead of spinning at zero.
constexpr int kBusyRetryMs = 200;

QString q(const std::string& s) { return QString::fromStdString(s); }

std::string colour_text(const QColor& c) { return c.name().toStdString(); }

}  // namespace

// Index 0 is f, 1 is f' and 2 is f''. show_derivative and slice rely on this order, and only f is
// shown at first.
PlotCanvas::PlotCanvas(TForm1& form, QWidget* parent)
    : QWidget(parent),
      form_(form),
      curves_{Curve{"f", QColor(0x1f, 0x77, 0xb4), true}, Curve{"f'", QColor(0xd6, 0x27, 0x28), false},
              Curve{"f''", QColor(0x2c, 0xa0, 0x2c), false}} {
  setObjectName(QStringLiteral("PlotCanvas"));
  // Tracking delivers mouseMoveEvent with no button held, which drives the crosshair and readout.
  setMouseTracking(true);
  setMinimumSize(320, 240);
  // paintEvent fills the whole rect with Base, so Qt need not erase the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // A zero interval means slice runs whenever the event loop is otherwise idle.
  slicer_.setInterval(0);
  connect(&slicer_, &QTimer::timeout, this, &PlotCanvas::slice);
  // follow compares these stored copies with the form to notice changes.
  pa_ = form_.parameter(0);
  pb_ = form_.parameter(1);
  view_.reset(pa_, pb_);
  formula_ = form_.formulaText();
  compile();
}

PlotCanvas::~PlotCanvas() { free_curves(); }

// The sampler is dropped before its handle is removed, since it calls through that handle. Zeroing
// the handle keeps a second free from removing it again, and it makes restart and curves() skip
// the curve.
void PlotCanvas::free_curves() {
  for (Curve& c : curves_) {
    c.sampler.reset();
    if (c.handle != 0) qxCommand(Command::Remove, static_cast<int32_t>(c.handle));
    c.handle = 0;
    c.pieces.clear();
  }
}

// f and its derivatives, compiled for the plot alone: the calculator may free or recompile
// its own at any key.
void PlotCanvas::compile() {
  free_curves();
  error_.clear();
  // With no formula every handle stays 0, so restart starts no sampler and only the message is
  // painted.
  if (formula_.empty()) {
    error_ = QStringLiteral("No formula: type one on the formula line (EF)");
  } else {
    const std::u16string text = engine::to_utf16(formula_);
    // The derivatives are compiled only when f compiled. A derivative whose handle stays 0 is
    // skipped everywhere without any message.
    qxCompile(text.c_str(), nullptr, &curves_[0].handle);
    if (curves_[0].handle == 0) error_ = QStringLiteral("TRANSLATION ERROR");
    for (int order = 1; order <= 2 && error_.isEmpty(); ++order)
      qxCompileDerivative(text.c_str(), order, &curves_[order].handle);
  }
  // restart runs on failure too, so the old pieces are cleared and the error is painted.
  restart();
}

// A formula change recompiles everything. A changed [PA, PB] throws away any zoom or pan and
// returns to the new range.
void PlotCanvas::follow() {
  if (form_.formulaText() != formula_) {
    formula_ = form_.formulaText();
    compile();
  }
  if (form_.parameter(0) != pa_ || form_.parameter(1) != pb_) {
    pa_ = form_.parameter(0);
    pb_ = form_.parameter(1);
    reset_range();
  }
}

void PlotCanvas::reset_range() {
  view_.reset(pa_, pb_);
  restart();
}

void PlotCanvas::show_derivative(int order, bool shown) {
  curves_[order].shown = shown;
  restart();
}

// Samplers work in device pixels: on a 2× screen an 800×600 canvas is sampled as 1600×1200.
void PlotCanvas::restart() {
  const qreal ratio = devicePixelRatioF();
  view_.set_size(width(), height());
  for (Curve& c : curves_) {
    c.sampler.reset();
    c.pieces.clear();
    if (!c.shown || c.handle == 0) continue;
    // The engine handle is called directly as the formula, and it reads x through the cell address
    // given here.
    c.sampler.emplace(reinterpret_cast<PlotSampler::Formula>(c.handle), &form_.cells().x, view_.x().lo,
                      view_.x().hi, static_cast<int>(width() * ratio), static_cast<int>(height() * ratio));
  }
  // The derivatives are measured in f's range once it is known, or in the user's.
  if (!view_.y_follows_curve())
    for (Curve& c : curves_)
      if (c.sampler) c.sampler->fix_y_range(view_.y().lo, view_.y().hi);
  // slice may have left the 200 ms busy interval in place.
  slicer_.setInterval(0);
  slicer_.start();
  update();
}

// One slice of every curve still sampling. The worker of a task writes the cells the
// formulas read, so nothing is sampled while it runs.
void PlotCanvas::slice() {
  // The timer keeps running at the slower interval. The pieces already gathered are still painted.
  if (form_.workerBusy()) {
    slicer_.setInterval(kBusyRetryMs);
    return;
  }
  slicer_.setInterval(0);
  bool working = false;
  Curve& f = curves_[0];
  for (size_t k = 0; k < curves_.size(); ++k) {
    Curve& c = curves_[k];
    if (!c.sampler || c.sampler->done()) continue;
    // The derivatives wait for f's range while it follows the curve.
    if (k > 0 && view_.y_follows_curve() && f.sampler && !f.sampler->refining()) {
      working = true;
      continue;
    }
    c.sampler->step(kSliceEvaluations);
    // Each tick, f's latest low and high become the view's y range. Only derivatives not yet
    // refining are fixed to it, so those already refining keep their range.
    if (k == 0 && view_.y_follows_curve() && c.sampler->refining()) {
      view_.set_curve_y(c.sampler->y_low(), c.sampler->y_high());
      for (size_t d = 1; d < curves_.size(); ++d)
        if (curves_[d].sampler && !curves_[d].sampler->refining())
          curves_[d].sampler->fix_y_range(view_.y().lo, view_.y().hi);
    }
    // Copied on every tick so the painting shows partial progress.
    c.pieces = c.sampler->pieces();
    working = working || !c.sampler->done();
  }
  // The timer stops only when no sampler has work left, and from then on sampling() is false.
  if (!working) slicer_.stop();
  update();
}

void PlotCanvas::complete() {
  // Without the busy break this loop would never end, because a busy slice returns without
  // stepping.
  while (sampling()) {
    if (form_.workerBusy()) break;
    slice();
  }
}

std::optional<long double> PlotCanvas::value(const Curve& c, long double x) const {
  // The worker writes the cells the formula reads, so no value is taken while it runs.
  if (c.handle == 0 || form_.workerBusy()) return std::nullopt;
  long double& cell = form_.cells().x;
  const long double saved = cell;
  // The shared x cell is borrowed and restored below, so the calculator's x is unchanged
  // afterwards.
  cell = x;
  std::optional<long double> v;
  try {
    const auto fn = reinterpret_cast<PlotSampler::Formula>(c.handle);
    v = guarded([fn] { return fn(); });
  } catch (const Fault&) {
  }
  cell = saved;
  // Faults and non-finite results both come back as no value.
  if (v && !std::isfinite(*v)) v.reset();
  return v;
}

// The Xs/Ys data as points when the lists pair up, else the points of Xs on f (what a scan
// leaves there: roots, extrema, poles).
std::vector<PlotPoint> PlotCanvas::marks() const {
  std::vector<PlotPoint> points;
  const auto xs = form_.xsList().values(), ys = form_.ysList().values();
  // Xs and Ys are paired only when Ys is non-empty and the two lists have the same length. With 3
  // Xs and 2 Ys, the Xs are placed on f instead.
  if (!ys.empty() && xs.size() == ys.size()) {
    for (size_t i = 0; i < xs.size(); ++i) points.push_back({xs[i], ys[i]});
    return points;
  }
  for (long double x : xs) {
    const auto y = value(curves_[0], x);
    // A point where f has no value is drawn at y = 0.
    points.push_back({x, y ? *y : 0.0L});
  }
  return points;
}

// The knots of the current spline with its values there.
std::vector<PlotPoint> PlotCanvas::spline_knots() const {
  std::vector<PlotPoint> knots;
  const TSplain* s = current_spline();
  // last < 0 means no pieces, and last + 1 knots are needed.
  if (!s || s->last < 0) return knots;
  for (int i = 0; i <= s->last; ++i) knots.push_back({s->knots[i], s->a0[i]});
  const int n = s->last;
  const long double h = s->knots[n + 1] - s->knots[n];
  // The end knot's value comes from Horner's rule on the last cubic. For example, a0=1, a1=2,
  // a2=a3=0 and h=0.5 give 1 + 0.5·2 = 2.
  knots.push_back({s->knots[n + 1], s->a0[n] + h * (s->a1[n] + h * (s->a2[n] + h * s->a3[n]))});
  return knots;
}

std::vector<PlotCurve> PlotCanvas::curves() const {
  std::vector<PlotCurve> out;
  for (const Curve& c : curves_)
    if (c.shown && c.handle != 0) out.push_back({c.name, colour_text(c.colour), c.pieces});
  return out;
}

// The SVG shares the view, curves and marks with the screen but has no spline knots.
std::string PlotCanvas::svg() const { return plot_svg(view_, curves(), marks()); }

QString PlotCanvas::readout_at(double px) const {
  const long double x = view_.from_px(px);
  QString text = QStringLiteral("x = ") + QString::number(static_cast<double>(x), 'g', 10);
  for (const Curve& c : curves_) {
    if (!c.shown || c.handle == 0) continue;
    // Each value is computed afresh at the exact x rather than read off the samples, and a dash
    // stands for no value.
    const auto v = value(c, x);
    text += QStringLiteral("    ") + QString::fromLatin1(c.name) + QStringLiteral(" = ") +
            (v ? QString::number(static_cast<double>(*v), 'g', 10) : QStringLiteral("—"));
  }
  return text;
}

void PlotCanvas::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPalette& pal = palette();
  p.fillRect(rect(), pal.color(QPalette::Base));
  const double w = width(), h = height();
  const QColor text = pal.color(QPalette::Text);
  QColor grid = text;
  grid.setAlphaF(0.12);
  QColor axis = text;
  axis.setAlphaF(0.5);

  p.setFont(font());
  const QFontMetrics metrics(font());
  // There is about one x tick per 90 px and at least two: a 900 px wide canvas asks for 10. The y
  // axis uses one per 60 px.
  for (const PlotTick& t : plot_ticks(view_.x(), std::max(2, width() / 90))) {
    const double x = view_.to_px(t.value);
    // A tick exactly at zero is drawn as the axis, in the stronger colour.
    p.setPen(QPen(t.value == 0 ? axis : grid, 1));
    p.drawLine(QPointF(x, 0), QPointF(x, h));
    p.setPen(text);
    p.drawText(QPointF(x + 3, h - 4), q(t.label));
  }
  for (const PlotTick& t : plot_ticks(view_.y(), std::max(2, height() / 60))) {
    const double y = view_.to_py(t.value);
    p.setPen(QPen(t.value == 0 ? axis : grid, 1));
    p.drawLine(QPointF(0, y), QPointF(w, y));
    p.setPen(text);
    p.drawText(QPointF(3, y - 3), q(t.label));
  }

  p.setRenderHint(QPainter::Antialiasing);
  // Points far outside are held a few canvases away: the painter then draws the part seen.
  auto at = [&](const PlotPoint& pt) {
    // For example, with w = 400 a point at x = 10⁹ px is held at 2000 and one at −10⁹ at −1600.
    return QPointF(std::clamp(view_.to_px(pt.x), -4 * w, 5 * w), std::clamp(view_.to_py(pt.y), -4 * h, 5 * h));
  };
  for (const Curve& c : curves_) {
    if (!c.shown) continue;
    p.setPen(QPen(c.colour, 1.6));
    for (const auto& piece : c.pieces) {
      // A polyline needs at least two points.
      if (piece.size() < 2) continue;
      QPolygonF line;
      for (const PlotPoint& pt : column_extremes(piece, view_)) line << at(pt);
      p.drawPolyline(line);
    }
  }
  p.setPen(QPen(text, 1));
  p.setBrush(text);
  // marks() is rebuilt on every paint, so with unpaired lists each Xs entry is evaluated again.
  for (const PlotPoint& pt : marks()) p.drawEllipse(at(pt), 3, 3);
  p.setBrush(Qt::NoBrush);
  const QColor knot(0x94, 0x67, 0xbd);
  p.setPen(QPen(knot, 1.5));
  for (const PlotPoint& pt : spline_knots()) p.drawRect(QRectF(at(pt) - QPointF(3, 3), QSizeF(6, 6)));

  // The legend.
  double ly = metrics.height();
  for (const Curve& c : curves_) {
    if (!c.shown || c.handle == 0) continue;
    const QString name = QString::fromLatin1(c.name) + QStringLiteral("(x)");
    // The legend is right-aligned: a 24 px line, a 6 px gap, then the name, with its right edge 10
    // px from the border.
    const double lx = w - metrics.horizontalAdvance(name) - 40;
    p.setPen(QPen(c.colour, 2));
    p.drawLine(QPointF(lx, ly - metrics.ascent() / 3.0), QPointF(lx + 24, ly - metrics.ascent() / 3.0));
    p.setPen(text);
    p.drawText(QPointF(lx + 30, ly), name);
    ly += metrics.height();
  }
  if (!error_.isEmpty()) {
    p.setPen(text);
    p.drawText(rect(), Qt::AlignCenter, error_);
  }

  if (drag_ == Drag::Box) {
    p.setPen(QPen(text, 1, Qt::DashLine));
    p.drawRect(QRectF(drag_start_, drag_now_).normalized());
  }
  // The crosshair is hidden during a pan or box drag.
  if (cursor_x_ && drag_ == Drag::None) {
    p.setPen(QPen(axis, 1, Qt::DotLine));
    p.drawLine(QPointF(*cursor_x_, 0), QPointF(*cursor_x_, h));
  }
}

void PlotCanvas::resizeEvent(QResizeEvent*) { restart(); }

void PlotCanvas::wheelEvent(QWheelEvent* event) {
  // One wheel notch is 120, so the factor is 1.25 and one notch back gives 0.8. A trackpad's 60
  // gives about 1.118. The zoom is anchored at the pointer.
  const double steps = event->angleDelta().y() / 120.0;
  if (steps == 0) return;
  view_.zoom(std::pow(1.25, steps), event->position().x(), event->position().y());
  restart();
}

// Left drag pans; right drag, or Shift and left drag, zooms to a box.
void PlotCanvas::mousePressEvent(QMouseEvent* event) {
  // Both points start at the press so the first pan delta is measured from it. The middle button
  // sets Drag::None.
  drag_start_ = drag_now_ = event->position();
  const bool box = event->button() == Qt::RightButton ||
                   (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ShiftModifier));
  drag_ = box ? Drag::Box : event->button() == Qt::LeftButton ? Drag::Pan : Drag::None;
}

void PlotCanvas::mouseMoveEvent(QMouseEvent* event) {
  const QPointF at = event->position();
  if (drag_ == Drag::Pan) {
    // Deltas are taken from the previous move, and drag_now_ advances so they never add up twice.
    // Every move restarts sampling.
    view_.pan(at.x() - drag_now_.x(), at.y() - drag_now_.y());
    drag_now_ = at;
    restart();
  } else if (drag_ == Drag::Box) {
    drag_now_ = at;
    update();
  }
  // The readout follows the pointer during drags too.
  cursor_x_ = at.x();
  emit readout(readout_at(at.x()));
  update();
}

void PlotCanvas::mouseReleaseEvent(QMouseEvent* event) {
  if (drag_ == Drag::Box) {
    const QPointF end = event->position();
    // The box runs from the press point to the release point.
    view_.zoom_box(drag_start_.x(), drag_start_.y(), end.x(), end.y());
    restart();
  }
  drag_ = Drag::None;
  update();
}

// Double click returns to [PA, PB], exactly like the Reset button.
void PlotCanvas::mouseDoubleClickEvent(QMouseEvent*) { reset_range(); }

void PlotCanvas::leaveEvent(QEvent*) {
  cursor_x_.reset();
  update();
}

PlotWindow::PlotWindow(TForm1& form, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Plot"));
  setObjectName(QStringLiteral("Plot"));
  canvas_ = new PlotCanvas(form, this);
  readout_ = new QLabel(QStringLiteral(" "), this);
  readout_->setObjectName(QStringLiteral("Readout"));
  readout_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // The label shows whatever the canvas reports for the pointer.
  connect(canvas_, &PlotCanvas::readout, readout_, &QLabel::setText);

  auto* d1 = new QCheckBox(QStringLiteral("f′"), this);
  auto* d2 = new QCheckBox(QStringLiteral("f″"), this);
  d1->setObjectName(QStringLiteral("ShowD1"));
  d2->setObjectName(QStringLiteral("ShowD2"));
  connect(d1, &QCheckBox::toggled, this, [this](bool on) { canvas_->show_derivative(1, on); });
  connect(d2, &QCheckBox::toggled, this, [this](bool on) { canvas_->show_derivative(2, on); });
  auto* reset = new QPushButton(QStringLiteral("Reset to [a, b]"), this);
  auto* copy = new QPushButton(QStringLiteral("Copy"), this);
  auto* save = new QPushButton(QStringLiteral("Export…"), this);
  reset->setObjectName(QStringLiteral("Reset"));
  // Without this, Enter in the dialog would press one of these buttons.
  reset->setAutoDefault(false);
  copy->setAutoDefault(false);
  save->setAutoDefault(false);
  connect(reset, &QPushButton::clicked, canvas_, &PlotCanvas::reset_range);
  connect(copy, &QPushButton::clicked, this, &PlotWindow::copy_picture);
  connect(save, &QPushButton::clicked, this, &PlotWindow::export_picture);

  auto* bar = new QHBoxLayout;
  bar->addWidget(d1);
  bar->addWidget(d2);
  bar->addStretch(1);
  bar->addWidget(reset);
  bar->addWidget(copy);
  bar->addWidget(save);
  auto* page = new QVBoxLayout(this);
  page->addLayout(bar);
  page->addWidget(canvas_, 1);
  page->addWidget(readout_);
  readout_->setToolTip(QStringLiteral("Wheel: zoom. Drag: pan. Right drag or Shift+drag: zoom to a box. "
                                      "Double click: back to [a, b]."));
  canvas_->setToolTip(readout_->toolTip());
  const int em = fontMetrics().height();
  // The size is measured in font line heights: a 16 px line gives 800×576.
  resize(50 * em, 36 * em);
}

// grab renders the canvas as it stands, including curves that are still sampling.
void PlotWindow::copy_picture() { QApplication::clipboard()->setImage(canvas_->grab().toImage()); }

void PlotWindow::export_picture() {
  QString filter;
  const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Export the plot"), QStringLiteral("plot.png"),
                                                    QStringLiteral("PNG image (*.png);;SVG drawing (*.svg)"), &filter);
  if (file.isEmpty()) return;
  // Either a name ending in .svg or the SVG filter selects SVG output.
  if (file.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive) || filter.startsWith(QStringLiteral("SVG"))) {
    QFile out(file);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) out.write(QByteArray::fromStdString(canvas_->svg()));
    return;
  }
  // Every other name is written as PNG, whatever its extension.
  canvas_->grab().save(file, "PNG");
}

}  // namespace kvtf
