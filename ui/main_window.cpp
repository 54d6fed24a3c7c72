// Builds the window (display panel over keypad), forwards every event to TForm1 and
// renders the panel after each call; keyboard keys also show their button pressed.
#include "ui/main_window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTime>
#include <QVBoxLayout>
#include <algorithm>

#include "calc/tform1.h"
#include "ui/calculator_windows.h"
#include "ui/display_panel.h"
#include "ui/key_button.h"
#include "ui/key_translation.h"
#include "ui/keypad.h"
#include "ui/plot_window.h"

namespace kvtf {
namespace {

constexpr int kT1Ms = 1000;
constexpr int kT2Ms = 100;

}  // namespace

MainWindow::MainWindow(TForm1& model, QWidget* parent)
    : QMainWindow(parent), model_(model) {
  setWindowTitle(QStringLiteral("Calculator"));
  setObjectName(QStringLiteral("TForm1"));

  // The body takes the palette's window colour: light or dark as the system is.
  auto* body = new QWidget(this);
  body->setObjectName(QStringLiteral("Body"));
  body->setAutoFillBackground(true);

  panel_ = new DisplayPanel(body);
  keypad_ = new Keypad(body);

  auto* column = new QVBoxLayout(body);
  const int margin = QFontMetrics(font()).height() / 2;
  column->setContentsMargins(margin, margin, margin, margin);
  column->setSpacing(margin);
  column->addWidget(panel_);
  column->addWidget(keypad_, 1);
  setCentralWidget(body);
  // The size the fonts ask for (so it follows the screen's scale) is the least; a larger
  // or maximised window draws the keys and the display larger.
  base_size_ = body->sizeHint();
  body->setMinimumSize(base_size_);

  menus_ = add_main_menus(*this, model_);
  status_line_ = new QLabel(this);
  status_line_->setObjectName(QStringLiteral("StatusLine"));
  status_line_->setTextFormat(Qt::PlainText);
  status_line_->setAccessibleName(QStringLiteral("Status"));
  statusBar()->addWidget(status_line_, 1);

  connect(keypad_, &Keypad::pressed, this, &MainWindow::press);
  connect(keypad_, &Keypad::right_released, this, &MainWindow::right_release);

  setFocusPolicy(Qt::StrongFocus);
  // The window, not the first key in the Tab order, has the keyboard when it opens.
  setFocus();
  t1_.setInterval(kT1Ms);
  connect(&t1_, &QTimer::timeout, this, &MainWindow::fire_t1);
  t2_.setSingleShot(true);
  t2_.setInterval(kT2Ms);
  connect(&t2_, &QTimer::timeout, this, &MainWindow::fire_t2);
  t1_.start();

  render();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  const QSize now = centralWidget()->size();
  panel_->set_scale(std::min(qreal(now.width()) / base_size_.width(), qreal(now.height()) / base_size_.height()));
}

KeyButton* MainWindow::button(KeyId id) const { return keypad_->button(id); }

QLabel* MainWindow::label(PanelControl control) const { return panel_->label(control); }

void MainWindow::render() {
  const std::optional<FormulaError> error = model_.formulaError();
  if (error && error->start >= 0)
    panel_->set_formula_mark(error->start, error->length);
  else
    panel_->set_formula_mark(-1, 0);
  panel_->render(model_.panel());
  if (plot_) plot_->canvas()->follow();
  if (error) notice_.clear();  // the notice has been read by now
  const QString status = error ? QString::fromStdString(error->message) : notice_;
  if (status_line_->text() != status) status_line_->setText(status);
}

void MainWindow::open_plot() {
  if (!plot_) {
    plot_ = new PlotWindow(model_, this);
    plot_->setAttribute(Qt::WA_DeleteOnClose);
  }
  plot_->show();
  plot_->raise();
  plot_->activateWindow();
}

void MainWindow::show_notice(const QString& text) {
  notice_ = text;
  render();
}

void MainWindow::press(KeyId id) {
  model_.press(id);
  render();
}

void MainWindow::right_release(KeyId id) {
  model_.right_release(id);
  render();
}

void MainWindow::open_window(std::string_view name) {
  QWidget* over = QApplication::activeModalWidget();
  const std::unique_ptr<QDialog> dialog = make_calculator_window(model_, name, over ? over : this);
  if (dialog) dialog->exec();
  render();
}

void MainWindow::fire_t1() {
  const QTime now = QTime::currentTime();
  model_.on_t1(now.hour(), now.minute());
  render();
  t2_.start();
}

void MainWindow::fire_t2() {
  model_.on_t2();
  render();
}

// Auto-repeated presses count as presses, as each repeat clicks the key again.
void MainWindow::keyPressEvent(QKeyEvent* event) {
  const std::optional<KeyStroke> stroke = translate_key(event->key(), event->modifiers());
  if (!stroke) {
    QMainWindow::keyPressEvent(event);
    return;
  }
  event->accept();
  const std::optional<KeyId> shown = model_.key_down(*stroke);
  if (shown) {
    auto same = [&](const Held& h) { return same_key(h.stroke, *stroke); };
    auto it = std::find_if(held_.begin(), held_.end(), same);
    if (it != held_.end() && it->button != *shown) keypad_->button(it->button)->setDown(false);
    if (it == held_.end()) held_.push_back({*stroke, *shown});
    else *it = {*stroke, *shown};
    keypad_->button(*shown)->setDown(true);
  }
  render();
}

// The release of an auto-repeated key is not the key coming up; the last one is.
void MainWindow::keyReleaseEvent(QKeyEvent* event) {
  if (event->isAutoRepeat()) {
    event->accept();
    return;
  }
  const std::optional<KeyStroke> stroke = translate_key(event->key(), event->modifiers());
  if (!stroke) {
    QMainWindow::keyReleaseEvent(event);
    return;
  }
  event->accept();
  auto same = [&](const Held& h) { return same_key(h.stroke, *stroke); };
  auto it = std::find_if(held_.begin(), held_.end(), same);
  if (it != held_.end()) {
    keypad_->button(it->button)->setDown(false);
    held_.erase(it);
  }
  model_.key_up(*stroke);
  render();
}

// Keys that go up while another window has the keyboard never send their release.
void MainWindow::focusOutEvent(QFocusEvent* event) {
  release_held_keys();
  QMainWindow::focusOutEvent(event);
}

void MainWindow::release_held_keys() {
  if (held_.empty()) return;
  const std::vector<Held> held = std::move(held_);
  held_.clear();
  for (const Held& h : held) {
    keypad_->button(h.button)->setDown(false);
    model_.key_up(h.stroke);
  }
  render();
}

}  // namespace kvtf
