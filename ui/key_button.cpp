// Paints a key: the F meaning (red, left) and H meaning (yellow, right) on the body
// above the cap, the plain meaning on the cap; routes the right button to its own signal.
#include "ui/key_button.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/display_panel.h"

namespace kvtf {
namespace {

QString from_utf8(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

QColor cap_colour(CapKind kind) {
  switch (kind) {
    case CapKind::Digit: return QColor(0x5d, 0x63, 0x6b);
    case CapKind::Operator: return QColor(0x46, 0x4c, 0x55);
    case CapKind::Function: return QColor(0x36, 0x3a, 0x40);
    case CapKind::Memory: return QColor(0x2c, 0x40, 0x52);
    case CapKind::Control: return QColor(0x6b, 0x55, 0x1c);
    case CapKind::Clear: return QColor(0xa8, 0x44, 0x26);
  }
  return QColor(0x36, 0x3a, 0x40);
}

}  // namespace

KeyButton::KeyButton(const KeyInfo& key, CapKind cap, QWidget* parent)
    : QAbstractButton(parent),
      key_(key),
      cap_(cap),
      plain_(from_utf8(key.plain)),
      f_(from_utf8(key.f)),
      h_(from_utf8(key.h)) {
  setObjectName(QStringLiteral("SB") + from_utf8(key.name));
  setText(plain_);
  // Keys never take the focus: the keyboard belongs to the window, and Space must not
  // click whichever button was clicked last.
  setFocusPolicy(Qt::NoFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  QStringList tip{plain_};
  if (!f_.isEmpty()) tip << QStringLiteral("F: ") + f_;
  if (!h_.isEmpty()) tip << QStringLiteral("H: ") + h_;
  setToolTip(tip.join(QStringLiteral("   ")));
  cell_ = face_size();
}

QFont KeyButton::cap_font() const {
  QFont f = font();
  f.setPointSizeF(f.pointSizeF() * 1.1);
  f.setBold(true);
  return f;
}

QFont KeyButton::legend_font() const {
  QFont f = font();
  f.setPointSizeF(f.pointSizeF() * 0.8);
  f.setBold(true);
  return f;
}

QSize KeyButton::face_size() const {
  const QFontMetrics cap(cap_font());
  const QFontMetrics legend(legend_font());
  const int em = cap.height();
  int legends = legend.horizontalAdvance(f_) + legend.horizontalAdvance(h_);
  if (!f_.isEmpty() && !h_.isEmpty()) legends += legend.horizontalAdvance(QLatin1Char(' '));
  const int width = std::max({cap.horizontalAdvance(plain_) + em, legends + 4, em * 3});
  const int height = legend.height() + em * 3 / 2 + em / 3;
  return {width, height};
}

void KeyButton::set_cell_size(QSize size) {
  cell_ = size;
  updateGeometry();
}

void KeyButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QFont legend = legend_font();
  const int legend_height = QFontMetrics(legend).height();
  const QRectF cap = QRectF(rect()).adjusted(1.5, legend_height + 0.5, -1.5, -1.5);
  const qreal radius = QFontMetrics(cap_font()).height() / 5.0;  // the same on tall and wide caps

  QColor base = cap_colour(cap_);
  if (isDown()) base = base.darker(150);
  QLinearGradient shade(cap.topLeft(), cap.bottomLeft());
  shade.setColorAt(0, base.lighter(isDown() ? 100 : 125));
  shade.setColorAt(1, base);
  p.setPen(QPen(base.darker(170), 1));
  p.setBrush(shade);
  p.drawRoundedRect(cap, radius, radius);

  p.setFont(cap_font());
  p.setPen(isDown() ? QColor(0xc8, 0xc8, 0xc8) : QColor(Qt::white));
  p.drawText(cap.translated(0, isDown() ? 1 : 0), Qt::AlignCenter, plain_);

  const QRectF legends(2, 0, width() - 4, legend_height);
  p.setFont(legend);
  if (!f_.isEmpty()) {
    p.setPen(panel_colour(PanelColour::Red));
    p.drawText(legends, Qt::AlignLeft | Qt::AlignVCenter, f_);
  }
  if (!h_.isEmpty()) {
    p.setPen(panel_colour(PanelColour::Yellow));
    p.drawText(legends, Qt::AlignRight | Qt::AlignVCenter, h_);
  }
}

void KeyButton::mousePressEvent(QMouseEvent* event) {
  // Accept the right button here so its release comes back to this key.
  if (event->button() == Qt::RightButton) {
    event->accept();
    return;
  }
  QAbstractButton::mousePressEvent(event);
}

void KeyButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    event->accept();
    if (rect().contains(event->position().toPoint())) emit right_released();
    return;
  }
  QAbstractButton::mouseReleaseEvent(event);
}

}  // namespace kvtf
